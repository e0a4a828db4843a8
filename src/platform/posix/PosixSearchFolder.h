#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/posix/Descriptor.h"
#include "platform/seams/FileSystem.h"

// The longest Linux name, and its Windows-1252 form's room.
inline constexpr std::size_t kLinuxNameBytes = 256;

// An open Linux folder shown as a Windows folder to the drive search.
//
// Its identity is its device and inode. Where the file system's listings give each folder's own
// inode (ext2/3/4, XFS, tmpfs) and a folder is opened through the folder above it without
// crossing a mount (the kernel refuses the open where it would), the device is the one above
// and the inode the one the listing gave: no look at the folder is needed. Anywhere else (a
// mount point, a link's entry, another file system, a kernel without that open) it is asked of
// the folder itself.
class PosixFolder : public SearchFolder {
 public:
  // The folder at the Linux path `path` (relative to the working folder); `root`: the drive's
  // root, which lists no "." and "..". Null when it cannot be opened.
  static std::unique_ptr<PosixFolder> OpenPath(const char* path, bool root);
  // The folder `name` (a Linux name) in this one.
  std::unique_ptr<PosixFolder> OpenBelow(const char* name) const;

  int Fd() const { return fd_.Get(); }
  std::optional<FolderIdentity> Identity() const override;
  std::optional<FolderIdentity> IdentityAsListed(std::uint64_t index) const override;
  bool Read(FolderEntries& entries) override;

 private:
  PosixFolder(int fd, bool root) : fd_(fd), root_(root) {}
  // Looks at the open folder itself: its identity, and whether its listings can be trusted.
  void LookAtSelf();
  void Take(const char* linuxName, unsigned char type, std::uint64_t inode,
            FolderEntries& entries) const;

  Descriptor fd_;
  bool root_;
  std::optional<FolderIdentity> identity_;  // where known from a look at the folder
  std::uint64_t device_ = 0;
  bool listsInodes_ = false;  // its listing's folder entries give their inodes, on device_
  bool listed_ = false;       // its own inode is the one its entry above gave, on device_
};

// Whether the folder belongs to one of the kernel's own file systems (/proc, /sys and the
// like), which hold no files of a program.
bool OnKernelFileSystem(int fd);
