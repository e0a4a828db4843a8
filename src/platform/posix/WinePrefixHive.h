#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/RegFileLock.h"
#include "platform/posix/RegFileRead.h"
#include "platform/posix/WineRegText.h"
#include "platform/posix/WineRun.h"
#include "platform/seams/RegistryHive.h"

// HKEY_LOCAL_MACHINE of a Wine prefix, in its system.reg, as a 32-bit Windows program sees it:
// below Software\Wow6432Node in a 64-bit prefix (#arch=win64), as it is in a 32-bit one (Software
// \Classes is shared by both views and is not redirected). Names and texts are the ANSI form
// (Windows-1252) that such a program reads and writes; the file keeps them in Unicode.
//
// The file is the user's own and is never lost or half written:
// - with no wineserver running, a write holds Wine's server lock (WineServerLock) so that no
//   server starts meanwhile, rewrites only the key written (every other byte of the file stays),
//   stamps it as Wine does, writes a new file beside it with its mode, puts it on disk, reads it
//   back and checks it, renames it over the old one and puts the folder on disk. A link is
//   written through onto the file it names. The first write to a prefix keeps a copy of the file
//   as it was (system.reg.duarelle-backup), once.
// - with a wineserver running, the file is the server's and is not touched: after a short wait
//   (a server lingers after its last program) the values go in through the prefix's own Wine
//   (`reg import`) and are read back through it (`reg export`); without a Wine that can do it the
//   write is refused and standard error says what to close.
// A file that is not Wine's registry, or whose key to be written has a line this program cannot
// read, is refused with the reason, and nothing is written. Why a write failed is said on
// standard error; the caller's error box says that it failed.
class WinePrefixHive : public RegistryHive {
 public:
  // `wine` is the prefix's own Wine, for writes while its server runs (none: those are refused).
  WinePrefixHive(std::filesystem::path prefix, WineCommand wine);
  ~WinePrefixHive() override;

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override;
  // All from one version of the file (and what this process wrote through a running server).
  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override;
  std::optional<std::string> HeldBy() const override { return heldBy_; }
  void WhileWaiting(std::function<void()> keepAnswering) override {
    wait_.keepAnswering = std::move(keepAnswering);
  }
  void SetWait(RegFileWait wait) { wait_ = std::move(wait); }

  const std::filesystem::path& Prefix() const { return prefix_; }
  std::filesystem::path File() const { return prefix_ / "system.reg"; }
  std::filesystem::path BackupFile() const { return prefix_ / "system.reg.duarelle-backup"; }
  // The view the file has (read from it); throws RegistryFileError when it cannot be read.
  WineArch Arch();
  // The file's key path for a path as the 32-bit program names it.
  WineKeyPath FileKeyPath(std::string_view path);

  // The file as last read: its text and where each key's lines are.
  struct Section {
    std::string folded;  // the key's path in upper case, names set apart by '\', for finding it
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t line = 0;
  };
  struct Snapshot {
    std::string text;
    FileStamp stamp;
    mode_t mode = 0;
    WineArch arch = WineArch::Win64;
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> byPath;
    std::map<std::size_t, std::vector<WineRegValue>> parsed;  // values of sections read so far
  };

 private:
  class Key;

  // The file as it is now; read again only when it changed.
  Snapshot& Current();
  std::optional<std::size_t> Find(const Snapshot& file, const WineKeyPath& path) const;
  bool Exists(const Snapshot& file, const WineKeyPath& path) const;
  const std::vector<WineRegValue>& ValuesOf(Snapshot& file, std::size_t section);
  // Whether the key is one of the links by which Wine shares a key between views (#link).
  bool IsLink(const Snapshot& file, std::size_t section) const;
  std::optional<RegistryValue> Query(const std::string& path, std::string_view name);
  std::optional<RegistryValue> LookUp(Snapshot& file, const WineKeyPath& path,
                                      const std::u16string& name);
  bool Write(std::string_view path, bool create, const std::vector<WineRegValue>& values);
  bool WriteFile(const WineKeyPath& path, bool create, const std::vector<WineRegValue>& values);
  // Whether the file is read-only, said on standard error.
  bool ReadOnly(const Snapshot& file) const;
  bool MayWrite(const Snapshot& file, const WineKeyPath& path,
                const std::optional<std::size_t>& found, bool create) const;
  bool WriteThroughWine(std::string_view path, const std::vector<WineRegValue>& values,
                        const std::string& holder);
  // Runs one of Wine's `reg` commands in the prefix, in the program's view, `after` last.
  std::optional<int> RunRegTool(std::vector<std::string> arguments, bool win64,
                                const std::vector<std::string>& after,
                                const std::vector<std::string>& environment,
                                std::string& problem) const;
  // Values written through Wine, kept until the server has saved them.
  void KeepPending(std::string_view path, const std::vector<WineRegValue>& values);
  bool KeepBackup(const std::filesystem::path& target, const Snapshot& file);

  std::filesystem::path prefix_;
  WineCommand wine_;
  RegFileWait wait_;
  std::optional<Snapshot> current_;
  // Values written through Wine, which the file shows only once the server has saved them.
  std::map<std::string, std::vector<WineRegValue>> pending_;
  std::optional<std::string> heldBy_;  // who held the prefix when the last write gave up
};

// The ANSI (Windows-1252) form of a stored value and back, as a 32-bit program's A functions
// convert them.
RegistryValue AnsiValue(const WineRegValue& stored);
WineRegValue StoredValue(std::string_view name, const RegistryValue& value);
std::u16string UnicodeFromAnsi(std::string_view text);
std::string AnsiFromUnicode(std::u16string_view text);

// Reads one whole snapshot of a Wine registry file's text: header, arch, where each key is.
// Throws RegistryFileError.
WinePrefixHive::Snapshot ScanWineRegistry(std::string text, const std::string& fileName);
