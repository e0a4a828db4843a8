#include "platform/posix/RegFileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/Descriptor.h"
#include "platform/posix/RegFileError.h"

namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::filesystem::path Beside(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path other = file;
  other += suffix;
  return other;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? "." : folder;
}

}  // namespace

RegFileLock::RegFileLock(const std::filesystem::path& file) {
  fd_ = OpenRetrying(Beside(file, ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  if (fd_ < 0)
    return;
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RegFileLock::~RegFileLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0)
    ::close(fd_);
}

std::optional<std::string> ReadRegFile(const std::filesystem::path& file) {
  const auto failure = [&file](const char* what) {
    return RegistryFileError("Registry file '" + file.string() + "': " + what + ": " +
                             std::strerror(errno));
  };
  Descriptor fd(OpenRetrying(file.c_str(), O_RDONLY));
  if (!fd.Valid()) {
    if (errno == ENOENT)
      return std::nullopt;
    throw failure("cannot open it");
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw failure("cannot read it");
    if (got == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool ReplaceRegFile(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path temporary = Beside(file, ".tmp");
  // Only the holder of the lock writes here, so a leftover is from a crash: start afresh.
  ::unlink(temporary.c_str());
  Descriptor fd(OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  if (!fd.Valid())
    return false;
  // The new file keeps the permissions someone gave the old one.
  bool written = true;
  if (struct stat existing; ::stat(file.c_str(), &existing) == 0) {
    written = ::fchmod(fd.Get(), existing.st_mode & 07777) == 0;
  }
  written = written && WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0 && fd.Close();
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is on disk.
  Descriptor folder(OpenRetrying(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY));
  return folder.Valid() && ::fsync(folder.Get()) == 0;
}
