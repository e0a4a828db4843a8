#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/RegFileLock.h"
#include "platform/posix/RegFileRead.h"
#include "platform/posix/RegFileTree.h"
#include "platform/seams/RegistryHive.h"

// HKEY_LOCAL_MACHINE kept in a registry file in the registry editor's text form; the other
// roots do not exist here. Every change is on disk, whole, when the call returns, and
// launchers running at once each see and keep the other's changes. A file that cannot be read
// is reported (RegistryFileError) and left as it is. A file whose mode grants no write is a
// registry without full access: no key opens and every write is refused. A symbolic link of
// this user's is written through, onto the file it names. Nothing is made on disk before the first
// write, which makes the file's folder when it is missing. Why an operation on the file failed is
// said on standard error. A write that waits for another process's lock gives up after a few
// seconds (SetWait) and is refused.
class RegFileHive : public RegistryHive {
 public:
  explicit RegFileHive(std::filesystem::path file);
  ~RegFileHive() override;

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
  // One locked replace of the file, the key's making included.
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override;

  // From one read of the file: writers replace it whole, so it is one version throughout.
  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override;

  const std::filesystem::path& File() const { return file_; }
  // How a write waits while another program holds the lock (by default up to 5 s, nothing
  // called meanwhile). Reads never wait: writers replace the file whole.
  void SetWait(RegFileWait wait) { wait_ = std::move(wait); }
  std::optional<std::string> HeldBy() const override { return heldBy_; }
  void WhileWaiting(std::function<void()> keepAnswering) override {
    wait_.keepAnswering = std::move(keepAnswering);
  }

 private:
  class Key;

  // The key path as OpenKey takes it; nothing when no such key can be.
  static std::optional<std::vector<std::string>> KeyPath(RegistryRoot root, std::string_view path);
  // The file as it is now (read and parsed again only when it changed).
  RegFileKey& Current();
  // What a change did to the tree.
  enum class Change { Refused, None, Made };
  // Applies `change` to the file as it is under the write lock and puts the result on disk.
  bool Write(const std::function<Change(RegFileKey& machine)>& change);
  // Writes the tree; on failure forgets it, so the next read takes the file as it is.
  bool Save(const std::filesystem::path& target, const RegFileLock& lock);
  // Says once that the file refuses writes.
  void TellReadOnly();
  std::optional<RegistryValue> Query(const std::vector<std::string>& path, std::string_view name);
  bool Store(const std::vector<std::string>& path, std::string_view name,
             const RegistryValue& value);

  std::filesystem::path file_;
  std::optional<OpenedRegFile> loaded_;  // the file `machine_` was read from; none when missing
  bool valid_ = false;                   // whether `machine_` is the file as last seen
  bool readOnly_ = false;
  bool toldReadOnly_ = false;
  RegFileKey machine_;
  RegFileWait wait_;
  std::optional<std::string> heldBy_;  // who held the lock when the last write gave up on it
};
