#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/seams/Exception.h"
#include "platform/seams/RegistryHive.h"

// <windows.h> defines these as macros of handle values. Whichever of the two headers comes first,
// `SetRootKey(HKEY_LOCAL_MACHINE)` means the same key: the handle form is taken by its value.
#ifndef HKEY_LOCAL_MACHINE
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
inline constexpr RegistryRoot HKEY_USERS = RegistryRoot::Users;
inline constexpr RegistryRoot HKEY_CURRENT_CONFIG = RegistryRoot::CurrentConfig;
#endif

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// A write refused because another program held the registry for longer than a write waits.
class ERegistryBusy : public ERegistryException {
 public:
  using ERegistryException::ERegistryException;
};

// A value as WriteString and WriteInteger store it: REG_SZ with its NUL, REG_DWORD of 4 bytes.
RegistryValue TextData(std::string_view text);
RegistryValue IntegerData(std::int32_t number);

// A value as ReadString and ReadInteger give it (and fail for it), `name` being its name.
std::string TextOf(std::string_view name, const std::optional<RegistryValue>& value);
std::int32_t IntegerOf(std::string_view name, const std::optional<RegistryValue>& value);

// The registry accessor: one current key at a time, below a root key.
// Destroying it closes the key that is still open.
class TRegistry {
 public:
  explicit TRegistry(RegistryHive& hive);
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  TRegistry(TRegistry&&) = default;
  ~TRegistry();

  RegistryRoot RootKey() const { return root_; }
  // Changing the root closes the current key.
  void SetRootKey(RegistryRoot root);
  template <class Handle>
  requires std::is_pointer_v<Handle>
  void SetRootKey(Handle root) {
    // A predefined handle's low 32 bits are its RegistryRoot value (Windows sign-extends them).
    SetRootKey(static_cast<RegistryRoot>(
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(root))));
  }

  // A path with a leading backslash counts from the root; one without, from the current key
  // when one is open. On failure the accessor is left as it was.
  bool OpenKey(std::string_view path, bool canCreate);
  void CloseKey();
  bool HasCurrentKey() const { return key_ != nullptr; }
  // The current key's path below the root, without a leading backslash.
  const std::string& CurrentPath() const { return currentPath_; }

  std::string ReadString(std::string_view name) const;
  std::int32_t ReadInteger(std::string_view name) const;
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, std::int32_t value);
  // The value as the key holds it (nothing when missing or no key is open), and writing one
  // back as it was; false when no key is open or the write is refused.
  std::optional<RegistryValue> GetData(std::string_view name) const;
  bool PutData(std::string_view name, const RegistryValue& value);
  // The values of the current key named in `names`, in that order, read as one whole: no write
  // of another launcher lands between two of them. All missing when no key is open or it has
  // gone meanwhile.
  std::vector<std::optional<RegistryValue>> ReadValues(const std::vector<std::string>& names) const;
  // Stores `values` in the key at `path` (counted as OpenKey counts it) as one whole, the key
  // made first when it is missing and `canCreate`; the current key stays as it is. When the
  // registry refuses, nothing is written and this fails as WriteString does, with the name of
  // the value refused (the first when the key cannot be opened or made).
  void WriteValues(std::string_view path, bool canCreate, const std::vector<NamedValue>& values);

 private:
  std::string FullPath(std::string_view path) const;
  // Fails a refused write of `name`: as the registry says, or with ERegistryBusy when another
  // program held the registry.
  [[noreturn]] void FailWrite(std::string_view name) const;

  RegistryHive& hive_;
  RegistryRoot root_ = RegistryRoot::CurrentUser;
  std::unique_ptr<RegistryKey> key_;
  std::string currentPath_;
};
