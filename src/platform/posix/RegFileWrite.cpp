#include "platform/posix/RegFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/Descriptor.h"
#include "platform/posix/RegFileRead.h"

namespace fs = std::filesystem;

namespace {

// How many links a chain may hold, as the kernel allows when it follows them itself.
constexpr int kMaxLinks = 40;

}  // namespace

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
  if (!text([fd](std::string_view piece) { return WriteWhole(fd, piece); }))
    return fail("cannot write " + temporary.string());
  if (::fsync(written.fd.Get()) != 0)
    return fail("cannot put " + temporary.string() + " on disk");
  if (::renameat(folder, temporaryName.c_str(), folder, name.c_str()) != 0)
    return fail("cannot rename " + temporary.string() + " to " + target.string());
  // The rename itself is durable only once the folder is on disk.
  if (!lock.SyncFolder() || !DescribeRegFile(written))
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
