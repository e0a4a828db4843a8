#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/seams/FileSystem.h"

// The Linux path that the full Windows path `windowsPath` names when the folder `driveFolder`
// stands for C:\ ("C:\a\b" is `driveFolder`/a/b, each name turned from Windows-1252 into the
// UTF-8 of Linux names). Nothing when the path is not on C: or its ".." elements climb above the
// drive.
std::optional<std::string> LinuxPathOnDrive(std::string_view driveFolder,
                                            std::string_view windowsPath);

// Drive C: as a Linux folder, shown as Windows would show it. Names are UTF-8 on disk and
// Windows-1252 here; a name that Windows could not hold or that Windows-1252 cannot write is
// not listed. Each folder lists ".", ".." (but the drive root), then its names in NTFS order.
// A name beginning with "." is hidden, a link to a folder is a folder, a dangling link is not
// listed. The read-only bit is left clear: finding it would cost a look at each entry.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string driveFolder);

  std::optional<std::string> LinuxPath(std::string_view windowsPath) const {
    return LinuxPathOnDrive(driveFolder_, windowsPath);
  }

  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;
  // Folders are opened through the folder above them and read in large blocks; the identity
  // is the folder's device and inode. Reached through a link, a folder of the kernel's own
  // file systems (/proc, /sys and the like) is not opened: their links lead into each other so
  // many ways that a search through them would not end in any time that matters.
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path,
                                           bool throughLink = false) override;
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override;
  bool ReadsConcurrently() const override { return true; }
  // The block device that holds the drive folder: its queue's rotational flag (that of the
  // whole disk for a partition); nothing for file systems on no block device.
  std::optional<bool> SeekPenalty() const override;

 private:
  std::string driveFolder_;
};
