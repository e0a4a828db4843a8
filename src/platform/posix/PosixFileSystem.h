#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/seams/FileSystem.h"

// The Linux path that the full Windows path `windowsPath` names when the folder `driveFolder`
// stands for C:\ ("C:\a\b" is `driveFolder`/a/b, names byte for byte). Nothing when the path is
// not on C: or its ".." elements climb above the drive.
std::optional<std::string> LinuxPathOnDrive(std::string_view driveFolder,
                                            std::string_view windowsPath);

// Drive C: as a Linux folder. A name beginning with "." is hidden, a link to a folder is a
// folder, a dangling link is not listed, and an entry without write permission is read-only.
// Listings come in the folder's own order.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string driveFolder);

  const std::string& DriveFolder() const { return driveFolder_; }
  std::optional<std::string> LinuxPath(std::string_view windowsPath) const {
    return LinuxPathOnDrive(driveFolder_, windowsPath);
  }

  std::unique_ptr<DirectoryListing> List(std::string_view pattern, int wanted = faAnyFile) override;
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;

 private:
  std::string driveFolder_;
};
