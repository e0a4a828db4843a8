#include "platform/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/Descriptor.h"
#include "platform/posix/PosixSearchFolder.h"
#include "platform/rules/DrivePath.h"
#include "platform/rules/WindowsFileName.h"

namespace {

// Opens a folder by its Windows path.
std::unique_ptr<PosixFolder> OpenByPath(const PosixFileSystem& drive, std::string_view path) {
  const auto elements = DriveElements(path);
  const auto folder = drive.LinuxPath(path);
  if (!elements || !folder)
    return nullptr;
  return PosixFolder::OpenPath(folder->c_str(), elements->empty());
}

class PosixStream : public ByteStream {
 public:
  explicit PosixStream(int fd) : fd_(fd) {}

  // Gives 0 both at the end of the data and on an error; an interrupted read is tried again.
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
    // Times are whole nanoseconds: 5 s and 7 ns become 5000000007. The change time stands beside
    // the modification time because a program can set the latter back at will.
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
  // Trailing slashes go, but a lone "/" stays: "/srv/c/" with C:\a\b gives "/srv/c/a/b".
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
  // The stream owns the descriptor from here on, so each early return below closes it.
  auto stream = std::make_unique<PosixStream>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  // Non-blocking mode was wanted for the open alone; reads through the stream use the ordinary
  // mode.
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
  if (!above || name.empty() || name.size() >= kLinuxNameBytes) {
    folder = OpenByPath(*this, path);
  } else {
    char linuxName[3 * kLinuxNameBytes + 1];
    linuxName[Utf8Of(name, linuxName)] = '\0';
    folder = above->OpenBelow(linuxName);
  }
  if (folder && throughLink && OnKernelFileSystem(folder->Fd()))
    return nullptr;
  return folder;
}

std::optional<FolderIdentity> PosixFileSystem::IdentityOf(std::string_view path) {
  const auto folder = OpenByPath(*this, path);
  if (!folder)
    return std::nullopt;
  // The folder is open only for this call; the identity is a plain copy of its numbers.
  return folder->Identity();
}

std::optional<bool> PosixFileSystem::SeekPenalty() const {
  struct stat info {};
  // Major number 0 marks a file system without a block device of its own, such as tmpfs.
  if (::stat(driveFolder_.c_str(), &info) != 0 || major(info.st_dev) == 0)
    return std::nullopt;
  // Device 8:1 gives /sys/dev/block/8:1, which is a link. The kernel follows it before it applies
  // "..", so the second try below reaches the disk's folder and not /sys/dev/block.
  const std::string device = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                             std::to_string(minor(info.st_dev));
  // A partition's folder has no queue of its own; the disk's folder is the one above it.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    const int fd = ::open((device + queue).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    const Descriptor file(fd);
    char flag = '\0';
    // Any other content counts as no answer, and the next place is tried.
    if (::read(file.Get(), &flag, 1) == 1 && (flag == '0' || flag == '1'))
      return flag == '1';
  }
  return std::nullopt;
}
