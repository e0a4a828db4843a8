#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryHive.h"
#include "platform/posix/RegFileTree.h"

// HKEY_LOCAL_MACHINE kept in a registry file in the registry editor's text form; the other
// roots do not exist here. Every change is on disk, whole, when the call returns, and
// launchers running at once each see and keep the other's changes. A file that cannot be read
// is reported (RegistryFileError) and left as it is.
class RegFileHive : public RegistryHive {
 public:
  explicit RegFileHive(std::filesystem::path file);
  ~RegFileHive() override;

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;

  const std::filesystem::path& File() const { return file_; }

 private:
  class Key;

  // The file as it is now (parsed again only when its bytes changed).
  RegFileKey& Current();
  // Writes the tree; on failure forgets it, so the next read takes the file as it is.
  bool Save();
  std::optional<RegistryValue> Query(const std::vector<std::string>& path, std::string_view name);
  bool Store(const std::vector<std::string>& path, std::string_view name,
             const RegistryValue& value);

  std::filesystem::path file_;
  std::string loadedText_;
  bool loaded_ = false;
  RegFileKey machine_;
};
