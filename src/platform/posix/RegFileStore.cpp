#include "platform/posix/RegFileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/RegFileError.h"

namespace fs = std::filesystem;

namespace {

// How many links a chain may hold, as the kernel allows when it follows them itself.
constexpr int kMaxLinks = 40;

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

FileStamp StampOf(const struct stat& info) {
  return {info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// Fills in what fstat says of an open file; false (errno set) when it cannot.
bool Describe(OpenedRegFile& opened) {
  struct stat info;
  if (::fstat(opened.fd.Get(), &info) != 0)
    return false;
  opened.stamp = StampOf(info);
  opened.mode = info.st_mode;
  return true;
}

// The owner of `folder`, to whom what this run makes in it is given, so that a run as root does
// not take a user's data away from the user (for other users giving it changes nothing).
std::optional<struct stat> OwnerOf(const fs::path& folder) {
  struct stat owner;
  if (::stat(folder.c_str(), &owner) != 0)
    return std::nullopt;
  return owner;
}

void GiveTo(const std::optional<struct stat>& owner, int fd) {
  if (owner) {
    [[maybe_unused]] const int ignored = ::fchown(fd, owner->st_uid, owner->st_gid);
  }
}

// Makes a missing folder and the missing folders above it, the folder itself readable by its
// owner only, as a home's data folders are. Each is changed through a handle that does not
// follow links, so that nothing put in its place is changed instead.
bool MakeFolder(const fs::path& folder) {
  std::vector<fs::path> missing;
  fs::path existing = folder;
  while (!existing.empty() && ::access(existing.c_str(), F_OK) != 0 && errno == ENOENT) {
    missing.push_back(existing);
    existing = existing.parent_path();
  }
  const std::optional<struct stat> owner = OwnerOf(existing.empty() ? "." : existing);
  for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
    if (::mkdir(made->c_str(), 0755) != 0 && errno != EEXIST) {
      ReportRegFileFailure("cannot make the folder " + made->string(), errno);
      return false;
    }
    const Descriptor fd(OpenRetrying(made->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (!fd.Valid() || (made == missing.rend() - 1 && ::fchmod(fd.Get(), 0700) != 0)) {
      ReportRegFileFailure("cannot make the folder " + made->string(), errno);
      return false;
    }
    GiveTo(owner, fd.Get());
  }
  return true;
}

// Who holds a lock on the file open as `fd`, as /proc/locks tells it: "process 1234 (name)";
// empty where the system does not say.
std::string LockHolder(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0)
    return "";
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters carry "->" after the number.
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    fields >> number >> kind;
    if (kind == "->")
      continue;
    fields >> mode >> access >> pid >> where;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
        inode != info.st_ino || major != ::major(info.st_dev) || minor != ::minor(info.st_dev)) {
      continue;
    }
    std::string name;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::getline(comm, name);
    return "process " + pid + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

}  // namespace

void ReportRegFileFailure(const std::string& what, int error) {
  std::fprintf(stderr, "duarelle: %s: %s\n", what.c_str(), std::strerror(error));
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::optional<OpenedRegFile> OpenRegFile(const fs::path& file) {
  const auto failure = [&file](const std::string& what, int error) {
    ReportRegFileFailure("cannot open " + file.string() + " for reading", error);
    return RegistryFileError("Registry file '" + file.string() + "': " + what);
  };
  // Not blocking: a named pipe in the file's place must not hang the program.
  OpenedRegFile opened{Descriptor(OpenRetrying(file.c_str(), O_RDONLY | O_NONBLOCK)), {}, 0};
  if (!opened.fd.Valid() || !Describe(opened)) {
    const int error = errno;
    if (error == ENOENT)
      return std::nullopt;
    throw failure(std::string("cannot open it: ") + std::strerror(error), error);
  }
  if (!S_ISREG(opened.mode))
    throw failure("it is not a regular file", EINVAL);
  return opened;
}

void ReadRegFile(const OpenedRegFile& opened, const fs::path& file,
                 const std::function<void(std::string_view block)>& take) {
  std::vector<char> buffer(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(opened.fd.Get(), buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      const int error = errno;
      ReportRegFileFailure("cannot read " + file.string(), error);
      throw RegistryFileError("Registry file '" + file.string() +
                              "': cannot read it: " + std::strerror(error));
    }
    if (got == 0)
      return;
    take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    offset += got;
  }
}

std::string ReadRegFile(const OpenedRegFile& opened, const fs::path& file) {
  std::string text;
  text.reserve(static_cast<std::size_t>(opened.stamp.size));
  ReadRegFile(opened, file, [&text](std::string_view block) { text.append(block); });
  return text;
}

std::optional<fs::path> WriteTarget(const fs::path& file) {
  fs::path target = file;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return target;
    // Another user's link could send this user's (root's) write onto any file it may write.
    if (info.st_uid != ::geteuid()) {
      ReportRegFileFailure("will not write through " + target.string() + ", a link of another user",
                           EPERM);
      return std::nullopt;
    }
    std::error_code error;
    const fs::path named = fs::read_symlink(target, error);
    if (error) {
      ReportRegFileFailure("cannot read the link " + target.string(), error.value());
      return std::nullopt;
    }
    target = named.is_absolute() ? named : FolderOf(target) / named;
  }
  ReportRegFileFailure("cannot follow the links from " + file.string(), ELOOP);
  return std::nullopt;
}

RegFileLock::RegFileLock(const fs::path& folder, bool makeWhenMissing, const fs::path& file,
                         const RegFileWait& wait)
    : folder_(folder) {
  fd_ = Descriptor(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd_.Valid() && errno == ENOENT && makeWhenMissing && MakeFolder(folder))
    fd_ = Descriptor(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd_.Valid()) {
    ReportRegFileFailure("cannot open the folder " + folder.string() + " to lock it", errno);
    return;
  }
  // Polled, so that a lock another program keeps (a backup tool, a stuck network lock) holds
  // the launcher up for a few seconds at most, and the window keeps answering meanwhile.
  using Clock = std::chrono::steady_clock;
  constexpr auto kAnswerEvery = std::chrono::milliseconds(50);
  constexpr auto kPollEvery = std::chrono::milliseconds(5);
  const Clock::time_point start = Clock::now();
  Clock::time_point answered = start;
  for (;;) {
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK) {
      ReportRegFileFailure("cannot lock the folder " + folder.string(), errno);
      return;
    }
    const Clock::time_point now = Clock::now();
    if (wait.keepAnswering && now - answered >= kAnswerEvery) {
      wait.keepAnswering();
      answered = Clock::now();
    }
    if (now - start >= wait.limit)
      break;
    std::this_thread::sleep_for(kPollEvery);
  }
  gaveUp_ = true;
  holder_ = LockHolder(fd_.Get());
  const long long seconds = (wait.limit.count() + 999) / 1000;
  std::fprintf(stderr,
               "duarelle: %s is in use by another program%s; nothing was written (gave up "
               "waiting for the lock on %s after %lld s)\n",
               (file.empty() ? folder : file).c_str(),
               holder_.empty() ? "" : (", " + holder_).c_str(), folder.c_str(), seconds);
}

bool RegFileLock::SyncFolder() const {
  if (::fsync(fd_.Get()) == 0)
    return true;
  ReportRegFileFailure("cannot put the folder " + folder_.string() + " on disk", errno);
  return false;
}

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? "." : folder;
}

std::optional<OpenedRegFile> ReplaceRegFile(const fs::path& target, const RegFileText& text,
                                            const RegFileLock& lock) {
  // Everything happens in the locked folder through its handle, so that no folder put in its
  // place meanwhile receives the file.
  const int folder = lock.Folder();
  const std::string name = target.filename().string();
  const std::string temporaryName = name + ".tmp";
  fs::path temporary = target;
  temporary += ".tmp";
  const auto fail = [&](const std::string& what) {
    ReportRegFileFailure(what, errno);
    ::unlinkat(folder, temporaryName.c_str(), 0);
    return std::nullopt;
  };
  // Only the holder of the lock writes here, so a leftover is from a crash: start afresh.
  ::unlinkat(folder, temporaryName.c_str(), 0);
  OpenedRegFile written{Descriptor(::openat(folder, temporaryName.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)),
                        {},
                        0};
  if (!written.fd.Valid())
    return fail("cannot create " + temporary.string());
  // The new file keeps the permissions and, where this user may give it, the owner of the old
  // one; a first file goes to the folder's owner (a run as root must not take a user's file).
  struct stat old;
  if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (::fchmod(written.fd.Get(), old.st_mode & 07777) != 0)
      return fail("cannot set the permissions of " + temporary.string());
    [[maybe_unused]] const int ignored = ::fchown(written.fd.Get(), old.st_uid, old.st_gid);
  } else if (::fstat(folder, &old) == 0) {
    [[maybe_unused]] const int ignored = ::fchown(written.fd.Get(), old.st_uid, old.st_gid);
  }
  const int fd = written.fd.Get();
  if (!text([fd](std::string_view piece) { return WriteAll(fd, piece); }))
    return fail("cannot write " + temporary.string());
  if (::fsync(written.fd.Get()) != 0)
    return fail("cannot put " + temporary.string() + " on disk");
  if (::renameat(folder, temporaryName.c_str(), folder, name.c_str()) != 0)
    return fail("cannot rename " + temporary.string() + " to " + target.string());
  // The rename itself is durable only once the folder is on disk.
  if (!lock.SyncFolder() || !Describe(written))
    return std::nullopt;
  written.onDisk = true;
  return written;
}

bool SyncRegFile(OpenedRegFile& file, const fs::path& target, const RegFileLock& lock) {
  if (file.onDisk)
    return true;
  if (::fsync(file.fd.Get()) != 0) {
    ReportRegFileFailure("cannot put " + target.string() + " on disk", errno);
    return false;
  }
  file.onDisk = lock.SyncFolder();
  return file.onDisk;
}
