#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/Descriptor.h"
#include "platform/rules/DrivePath.h"
#include "platform/rules/WindowsFileName.h"

namespace {

// The longest Linux name, and its Windows-1252 form's room.
constexpr std::size_t kNameBytes = 256;
// One read of a folder's entries: a few hundred names at a time.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The entry layout that getdents64 fills in.
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// An open Linux folder shown as a Windows folder.
class PosixFolder : public SearchFolder {
 public:
  PosixFolder(int fd, bool root) : fd_(fd), root_(root) {}

  int Fd() const { return fd_.Get(); }
  std::optional<FolderIdentity> Identity() const override {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0)
      return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
  }

  bool Read(FolderEntries& entries) override {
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
        Take(found->d_name, found->d_type, entries);
      }
    }
    entries.Sort(named, NtfsNameLess);
    return true;
  }

 private:
  void Take(const char* linuxName, unsigned char type, FolderEntries& entries) const {
    const std::string_view utf8 = linuxName;
    if (IsDots(utf8) || utf8.size() >= kNameBytes)
      return;
    char room[kNameBytes];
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
    entries.Add(name, attributes);
  }

  Descriptor fd_;
  bool root_;
};

// Whether the folder belongs to one of the kernel's own file systems (/proc, /sys and the
// like), which hold no files of a program.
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

std::unique_ptr<PosixFolder> OpenAt(int at, const char* path, bool root) {
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return nullptr;
  return std::make_unique<PosixFolder>(fd, root);
}

// Opens a folder by its Windows path.
std::unique_ptr<PosixFolder> OpenByPath(const PosixFileSystem& drive, std::string_view path) {
  const auto elements = DriveElements(path);
  const auto folder = drive.LinuxPath(path);
  if (!elements || !folder)
    return nullptr;
  return OpenAt(AT_FDCWD, folder->c_str(), elements->empty());
}

class PosixStream : public ByteStream {
 public:
  explicit PosixStream(int fd) : fd_(fd) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(fd_.Get(), buffer, size);
      if (count >= 0)
        return static_cast<std::size_t>(count);
      if (errno != EINTR)
        return 0;
    }
  }
  std::optional<FileVersion> Version() const override {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0)
      return std::nullopt;
    return FileVersion{static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::uint64_t>(info.st_size),
                       info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                       info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
  }

 private:
  Descriptor fd_;
};

}  // namespace

std::optional<std::string> LinuxPathOnDrive(std::string_view driveFolder,
                                            std::string_view windowsPath) {
  const auto elements = DriveElements(windowsPath);
  if (!elements)
    return std::nullopt;
  std::string path(driveFolder);
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  for (std::string_view element : *elements) {
    path += '/';
    AppendUtf8(element, path);
  }
  return path;
}

PosixFileSystem::PosixFileSystem(std::string driveFolder) : driveFolder_(std::move(driveFolder)) {}

std::unique_ptr<ByteStream> PosixFileSystem::OpenRead(std::string_view path) {
  if (path.size() > MaxPathLength)
    return nullptr;
  const auto file = LinuxPath(path);
  if (!file)
    return nullptr;
  // Not waiting at the open: a pipe or a device would never end, only regular files are read.
  const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return nullptr;
  auto stream = std::make_unique<PosixStream>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return nullptr;
  return stream;
}

std::unique_ptr<SearchFolder> PosixFileSystem::OpenFolder(SearchFolder* parent,
                                                          std::string_view name,
                                                          std::string_view path, bool throughLink) {
  std::unique_ptr<PosixFolder> folder;
  const auto* above = dynamic_cast<const PosixFolder*>(parent);
  if (!above || name.empty() || name.size() >= kNameBytes) {
    folder = OpenByPath(*this, path);
  } else {
    char linuxName[3 * kNameBytes + 1];
    linuxName[Utf8Of(name, linuxName)] = '\0';
    folder = OpenAt(above->Fd(), linuxName, false);
  }
  if (folder && throughLink && OnKernelFileSystem(folder->Fd()))
    return nullptr;
  return folder;
}

std::optional<FolderIdentity> PosixFileSystem::IdentityOf(std::string_view path) {
  const auto folder = OpenByPath(*this, path);
  if (!folder)
    return std::nullopt;
  return folder->Identity();
}

std::optional<bool> PosixFileSystem::SeekPenalty() const {
  struct stat info {};
  if (::stat(driveFolder_.c_str(), &info) != 0 || major(info.st_dev) == 0)
    return std::nullopt;
  const std::string device = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                             std::to_string(minor(info.st_dev));
  // A partition's folder has no queue of its own; the disk's folder is the one above it.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    const int fd = ::open((device + queue).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    const Descriptor file(fd);
    char flag = '\0';
    if (::read(file.Get(), &flag, 1) == 1 && (flag == '0' || flag == '1'))
      return flag == '1';
  }
  return std::nullopt;
}
