#include "platform/posix/PosixSearchFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/posix/LinuxDirent64.h"
#include "platform/rules/WindowsFileName.h"

namespace {

// One read of a folder's entries: a few hundred names at a time.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

// Whether this kernel lets an open refuse to cross a mount (openat2, Linux 5.6); until an open
// says otherwise.
std::atomic<bool> gOpensStayOnMount{true};

// Opens `name` in the folder `at`, refusing to cross a mount. -1 with errno EXDEV where it
// would; -1 with errno ENOSYS where the kernel cannot tell.
int OpenOnSameMount(int at, const char* name) {
  if (!gOpensStayOnMount.load(std::memory_order_relaxed)) {
    errno = ENOSYS;
    return -1;
  }
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_NO_XDEV;
  const long fd = ::syscall(SYS_openat2, at, name, &how, sizeof how);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG)) {
    // No such call, or a sandbox that forbids it: every folder is looked at instead.
    gOpensStayOnMount.store(false, std::memory_order_relaxed);
    errno = ENOSYS;
  }
  return static_cast<int>(fd);
}

// The device and inode of the open folder `fd`; nothing where it cannot be looked at.
std::optional<FolderIdentity> IdentityOfOpen(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

// File systems whose listings give a folder's own inode for its entry (no mount there).
bool ListsInodes(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0)
    return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<PosixFolder> PosixFolder::OpenPath(const char* path, bool root) {
  const int fd = ::openat(AT_FDCWD, path, kFolderFlags);
  if (fd < 0)
    return nullptr;
  std::unique_ptr<PosixFolder> folder(new PosixFolder(fd, root));
  folder->LookAtSelf();
  return folder;
}

std::unique_ptr<PosixFolder> PosixFolder::OpenBelow(const char* name) const {
  int fd = OpenOnSameMount(fd_.Get(), name);
  const bool stayed = fd >= 0;
  const bool crossed = !stayed && errno == EXDEV;
  if (!stayed && (crossed || errno == ENOSYS))
    fd = ::openat(fd_.Get(), name, kFolderFlags);
  if (fd < 0)
    return nullptr;
  std::unique_ptr<PosixFolder> folder(new PosixFolder(fd, false));
  if (stayed) {
    // The same file system as this one: what holds of its listings holds of the folder's.
    folder->device_ = device_;
    folder->listsInodes_ = listsInodes_;
    folder->listed_ = listsInodes_;
  } else if (crossed) {
    // A mount: another file system, or another view of one.
    folder->LookAtSelf();
  }
  return folder;
}

void PosixFolder::LookAtSelf() {
  identity_ = IdentityOfOpen(fd_.Get());
  if (!identity_)
    return;
  device_ = identity_->volume;
  listsInodes_ = gOpensStayOnMount.load(std::memory_order_relaxed) && ListsInodes(fd_.Get());
}

std::optional<FolderIdentity> PosixFolder::Identity() const {
  return identity_ ? identity_ : IdentityOfOpen(fd_.Get());
}

std::optional<FolderIdentity> PosixFolder::IdentityAsListed(std::uint64_t index) const {
  if (listed_ && index != 0)
    return FolderIdentity{device_, index};
  return Identity();
}

bool PosixFolder::Read(FolderEntries& entries) {
  entries.Clear();
  if (!root_) {
    entries.Add(".", faDirectory);
    entries.Add("..", faDirectory);
  }
  const std::size_t named = entries.Count();
  alignas(LinuxDirent64) char block[kBlockBytes];
  for (bool first = true;; first = false) {
    const long size = ::syscall(SYS_getdents64, fd_.Get(), block, sizeof block);
    if (size < 0 && errno == EINTR)
      continue;
    if (size < 0 && first)
      return false;
    if (size <= 0)
      break;
    for (long at = 0; at < size;) {
      const auto* found = reinterpret_cast<const LinuxDirent64*>(block + at);
      at += found->d_reclen;
      Take(found->d_name, found->d_type, found->d_ino, entries);
    }
  }
  entries.Sort(named, NtfsNameLess);
  return true;
}

void PosixFolder::Take(const char* linuxName, unsigned char type, std::uint64_t inode,
                       FolderEntries& entries) const {
  const std::string_view utf8 = linuxName;
  if (IsDots(utf8) || utf8.size() >= kLinuxNameBytes)
    return;
  char room[kLinuxNameBytes];
  const std::string_view name = Windows1252FileNameIn(utf8, room);
  if (name.empty())
    return;  // no name Windows could show
  bool folder = type == DT_DIR;
  bool link = false;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat info {};
    if (::fstatat(fd_.Get(), linuxName, &info, 0) != 0)
      return;  // a dangling link, or gone meanwhile
    folder = S_ISDIR(info.st_mode);
    link = type == DT_LNK && folder;
  }
  int attributes = folder ? faDirectory : faArchive;
  if (link)
    attributes |= faSymLink;
  if (name[0] == '.')
    attributes |= faHidden;
  // A link's entry gives the link's own inode, not its folder's.
  entries.Add(name, attributes, type == DT_DIR && listsInodes_ ? inode : 0);
}

bool OnKernelFileSystem(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0)
    return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
      return true;
    default:
      return false;
  }
}
