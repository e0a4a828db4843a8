#include "platform/posix/RegFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/posix/RegFileRead.h"

namespace fs = std::filesystem;

namespace {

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
    const Descriptor fd(OpenUninterrupted(made->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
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

RegFileLock::RegFileLock(const fs::path& folder, bool makeWhenMissing, const fs::path& file,
                         const RegFileWait& wait)
    : folder_(folder) {
  fd_ = Descriptor(OpenUninterrupted(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd_.Valid() && errno == ENOENT && makeWhenMissing && MakeFolder(folder))
    fd_ = Descriptor(OpenUninterrupted(folder.c_str(), O_RDONLY | O_DIRECTORY));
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
