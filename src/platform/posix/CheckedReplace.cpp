#include "platform/posix/CheckedReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/Descriptor.h"
#include "platform/posix/RegFileRead.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewName = "system.reg.duarelle-new";

bool ReadAll(int fd, std::string& text) {
  text.clear();
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace

bool ReplaceChecked(const fs::path& folder, const std::string& name, const std::string& text,
                    mode_t mode, const struct stat* like,
                    const std::function<bool(const std::string& readBack)>& check) {
  const Descriptor dir(OpenUninterrupted(folder.c_str(), O_RDONLY | O_DIRECTORY));
  const std::string where = (folder / name).string();
  if (!dir.Valid()) {
    ReportRegFileFailure("cannot open the folder " + folder.string(), errno);
    return false;
  }
  const std::string temporary = name == "system.reg" ? kNewName : name + ".new";
  const auto fail = [&](const std::string& what, int error) {
    ReportRegFileFailure(what, error);
    ::unlinkat(dir.Get(), temporary.c_str(), 0);
    return false;
  };
  // Only the holder of the locks writes here: a leftover is from a crash.
  ::unlinkat(dir.Get(), temporary.c_str(), 0);
  const Descriptor fd(::openat(dir.Get(), temporary.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid())
    return fail("cannot create " + (folder / temporary).string(), errno);
  if (::fchmod(fd.Get(), mode & 07777) != 0)
    return fail("cannot set the permissions of " + (folder / temporary).string(), errno);
  if (like) {
    [[maybe_unused]] const int ignored = ::fchown(fd.Get(), like->st_uid, like->st_gid);
  }
  if (!WriteWhole(fd.Get(), text))
    return fail("cannot write " + (folder / temporary).string(), errno);
  if (::fsync(fd.Get()) != 0)
    return fail("cannot put " + (folder / temporary).string() + " on disk", errno);
  std::string readBack;
  if (!ReadAll(fd.Get(), readBack))
    return fail("cannot read back " + (folder / temporary).string(), errno);
  if (readBack != text || (check && !check(readBack)))
    return fail((folder / temporary).string() + " did not read back as written", EIO);
  if (::renameat(dir.Get(), temporary.c_str(), dir.Get(), name.c_str()) != 0)
    return fail("cannot rename " + (folder / temporary).string() + " to " + where, errno);
  if (::fsync(dir.Get()) != 0) {
    ReportRegFileFailure("cannot put the folder " + folder.string() + " on disk", errno);
    return false;
  }
  return true;
}
