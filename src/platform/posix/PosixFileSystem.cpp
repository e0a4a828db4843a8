#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/rules/DrivePath.h"
#include "platform/rules/Wildcard.h"

namespace {

bool IsDots(std::string_view name) {
  return name == "." || name == "..";
}

class PosixListing : public DirectoryListing {
 public:
  PosixListing(DIR* dir, std::string namePattern, bool root, bool readOnlyWanted)
      : dir_(dir), pattern_(std::move(namePattern)), root_(root), readOnly_(readOnlyWanted) {}
  PosixListing(const PosixListing&) = delete;
  PosixListing& operator=(const PosixListing&) = delete;
  ~PosixListing() override { ::closedir(dir_); }

  // Fills `entry` with the first entry that matches, if any.
  bool Next(DirectoryEntry& entry) override {
    if (pending_) {
      pending_ = false;
      entry = std::move(first_);
      return true;
    }
    while (const dirent* found = ::readdir(dir_)) {
      if (Take(*found, entry))
        return true;
    }
    return false;
  }

  // Reads ahead to the first match so that an empty listing is known at its start.
  bool Prime() {
    pending_ = Next(first_);
    return pending_;
  }

 private:
  bool Take(const dirent& found, DirectoryEntry& entry) const {
    const std::string_view name = found.d_name;
    // The drive root has no "." and ".."; a backslash cannot be named back in a Windows path.
    if ((root_ && IsDots(name)) || name.find('\\') != std::string_view::npos)
      return false;
    if (!MatchesWildcard(pattern_, name))
      return false;

    bool folder = found.d_type == DT_DIR;
    struct stat info {};
    bool known = false;
    if (found.d_type == DT_LNK || found.d_type == DT_UNKNOWN) {
      if (::fstatat(::dirfd(dir_), found.d_name, &info, 0) != 0)
        return false;  // a dangling link, or gone meanwhile
      known = true;
      folder = S_ISDIR(info.st_mode);
    }
    int attributes = folder ? faDirectory : faArchive;
    if (name[0] == '.' && !IsDots(name))
      attributes |= faHidden;
    if (readOnly_ && !known)
      known = ::fstatat(::dirfd(dir_), found.d_name, &info, 0) == 0;
    if (readOnly_ && known && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      attributes |= faReadOnly;
    entry.name.assign(name);
    entry.attributes = attributes;
    return true;
  }

  DIR* dir_;
  std::string pattern_;
  bool root_;
  bool readOnly_;
  bool pending_ = false;
  DirectoryEntry first_;
};

class PosixStream : public ByteStream {
 public:
  explicit PosixStream(int fd) : fd_(fd) {}
  PosixStream(const PosixStream&) = delete;
  PosixStream& operator=(const PosixStream&) = delete;
  ~PosixStream() override { ::close(fd_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer, size);
      if (count >= 0)
        return static_cast<std::size_t>(count);
      if (errno != EINTR)
        return 0;
    }
  }

 private:
  int fd_;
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
    path += element;
  }
  return path;
}

PosixFileSystem::PosixFileSystem(std::string driveFolder) : driveFolder_(std::move(driveFolder)) {}

std::unique_ptr<DirectoryListing> PosixFileSystem::List(std::string_view pattern, int wanted) {
  if (pattern.size() > MaxPathLength)
    return nullptr;
  const SearchPattern parts = SplitSearchPattern(pattern);
  if (parts.name.empty())
    return nullptr;
  const auto elements = DriveElements(parts.folder);
  const auto folder = LinuxPath(parts.folder);
  if (!elements || !folder)
    return nullptr;
  DIR* dir = ::opendir(folder->c_str());
  if (!dir)
    return nullptr;
  auto listing = std::make_unique<PosixListing>(dir, std::string(parts.name), elements->empty(),
                                                (wanted & faReadOnly) != 0);
  if (!listing->Prime())
    return nullptr;
  return listing;
}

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
