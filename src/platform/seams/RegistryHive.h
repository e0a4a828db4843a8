#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The predefined root keys, with their Windows handle values.
enum class RegistryRoot : std::uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
  CurrentConfig = 0x80000005u,
};

// Registry value types, numbered as Windows numbers them.
namespace RegType {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Sz = 1;
inline constexpr std::uint32_t ExpandSz = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t DwordBigEndian = 5;
inline constexpr std::uint32_t Link = 6;
inline constexpr std::uint32_t MultiSz = 7;
inline constexpr std::uint32_t Qword = 11;
}  // namespace RegType

// A value as the registry holds it: its type and its raw bytes, NUL terminators included.
struct RegistryValue {
  std::uint32_t type = RegType::None;
  std::string data;

  bool operator==(const RegistryValue&) const = default;
};

// One value of a write that stores several at once.
struct NamedValue {
  std::string name;
  RegistryValue value;
};

// How a write waits while another launcher (or another program) holds the registry:
// `keepAnswering` (when set) is called about every 50 ms meanwhile, and after `limit` the write
// gives up and is refused.
struct RegistryWait {
  std::function<void()> keepAnswering;
  std::chrono::milliseconds limit{5000};
};

// One open key. Closing it is destroying it.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // The value, or nothing when the key has no value of that name (names ignore letter case).
  virtual std::optional<RegistryValue> QueryValue(std::string_view name) const = 0;
  // Creates or replaces the value; false when the registry refuses the write.
  virtual bool SetValue(std::string_view name, const RegistryValue& value) = 0;
};

// A registry as the program reaches it: keys opened with full access.
class RegistryHive {
 public:
  virtual ~RegistryHive() = default;
  // Opens `path` (backslash-separated, no leading backslash, empty for the root itself) below
  // `root` with full access. With `create`, missing keys along the path are made. Null when the
  // key is missing (without `create`), cannot be made, or refuses full access.
  virtual std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                               bool create) = 0;
  // Stores `values`, in order, in the key at `path` as one whole: afterwards the key holds every
  // one of them, or the write was refused and the registry is as it was. With `create` the key,
  // and any missing key above it, is made by the same write. Gives the position of the value
  // that was refused (0 when the key could not be opened or made), nothing when all are stored.
  // This default stores them one by one and, after a refusal, puts back the values it replaced
  // (a value that was missing stays written); a crash in between leaves part of the write.
  virtual std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path,
                                                 bool create,
                                                 const std::vector<NamedValue>& values);
  // The values named in `names`, in that order, from the key at `path`, all as one state of the
  // registry holds them: no write of another launcher lands between two of them. Each is nothing
  // when the key has no such value; the whole is nothing when the key does not open as OpenKey
  // (without `create`) opens it. This default reads them one by one through OpenKey, so a write
  // by another process may land in between.
  using ValueSet = std::vector<std::optional<RegistryValue>>;
  virtual std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                             const std::vector<std::string>& names);
  // After a refused write: when it was refused because another program held the registry for
  // longer than the write waits, who that is as far as the system tells ("process 1234
  // (name)", or "" when it does not say); nothing when the write was refused for another reason
  // or not refused at all.
  virtual std::optional<std::string> HeldBy() const { return std::nullopt; }
  // Called again and again while a write waits for another program (a registry whose writes
  // never wait ignores it), so that the windows keep answering meanwhile; empty: nothing. It may
  // raise (EAbort) to give the wait up: the write is then not made, and the failure goes on to
  // the writer.
  virtual void WhileWaiting(std::function<void()> keepAnswering) { (void)keepAnswering; }
};
