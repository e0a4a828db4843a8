#include "platform/posix/WineServerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
}

// The folder name Debian's Wine keeps in the prefix's `wineserver` file; empty when there is none
// or it does not look like one.
std::string NamedServerBase(const fs::path& prefix) {
  std::ifstream file(prefix / "wineserver");
  std::string name;
  std::getline(file, name);
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ' || name.back() == '\r'))
    name.pop_back();
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return "";
  return name;
}

// Who runs Wine on a prefix: its owner (Wine refuses a prefix that is not the user's own), to whom
// what is made here for Wine belongs, also when the launcher runs as root.
struct PrefixOwner {
  uid_t uid;
  gid_t gid;
};

PrefixOwner OwnerOf(const fs::path& prefix) {
  struct stat info;
  if (::stat(prefix.c_str(), &info) != 0)
    return {::geteuid(), ::getegid()};
  return {info.st_uid, info.st_gid};
}

// Gives what this process made to the prefix's owner (a change only when running as root).
void GiveToOwner(int fd, const PrefixOwner& owner) {
  if (::geteuid() == 0 && owner.uid != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, owner.uid, owner.gid);
  }
}

std::string ProgramOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

WinePrefixHolder HolderOf(pid_t pid) {
  WinePrefixHolder holder;
  holder.pid = pid;
  if (pid > 0) {
    holder.program = ProgramOf(pid);
    holder.wineserver = holder.program.starts_with("wineserver");
  }
  return holder;
}

// A folder of Wine's that only this user may enter, made when missing (as Wine makes it). False,
// with `problem` set, when it belongs to someone else or others may write in it.
bool PrivateFolder(const fs::path& folder, const PrefixOwner& owner, std::string& problem) {
  if (::mkdir(folder.c_str(), 0700) == 0) {
    const Descriptor made(OpenUninterrupted(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (made.Valid())
      GiveToOwner(made.Get(), owner);
  } else if (errno != EEXIST) {
    problem = "cannot make " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = folder.string() + " is not a folder";
    return false;
  }
  if (info.st_uid != owner.uid || (info.st_mode & 077) != 0) {
    problem = folder.string() + " is not the private folder of the prefix's owner";
    return false;
  }
  return true;
}

std::optional<pid_t> LockedBy(int fd) {
  struct flock ask {};
  ask.l_type = F_WRLCK;
  ask.l_whence = SEEK_SET;
  ask.l_start = 0;
  ask.l_len = 1;
  if (::fcntl(fd, F_GETLK, &ask) != 0 || ask.l_type == F_UNLCK)
    return std::nullopt;
  return ask.l_pid;
}

}  // namespace

std::vector<fs::path> WineServerLock::ServerFolders(const fs::path& prefix) {
  struct stat info;
  if (::stat(prefix.c_str(), &info) != 0)
    return {};
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  const std::string uid = std::to_string(OwnerOf(prefix).uid);
  std::vector<fs::path> folders{fs::path("/tmp") / (".wine-" + uid) / name};
  const fs::path run = fs::path("/run/user") / uid;
  struct stat runInfo;
  if (::stat(run.c_str(), &runInfo) == 0 && S_ISDIR(runInfo.st_mode))
    folders.push_back(run / "wine" / name);
  if (const std::string named = NamedServerBase(prefix); !named.empty())
    folders.push_back(fs::path(TemporaryFolder()) / named / name);
  return folders;
}

WineServerLock::WineServerLock(const fs::path& prefix, const RegFileWait& wait,
                               std::chrono::milliseconds serverPatience)
    : prefix_(prefix) {
  // Without a `wineserver` file and without /run/user, Debian's Wine would make a new folder of
  // its own at its next start, where no lock of ours is: the folder is made now, as Wine makes it,
  // and named in the file, so that Wine's next server uses it.
  const PrefixOwner owner = OwnerOf(prefix);
  const std::string uid = std::to_string(owner.uid);
  struct stat runInfo;
  const bool runUser = ::stat(("/run/user/" + uid).c_str(), &runInfo) == 0;
  if (!runUser && NamedServerBase(prefix).empty()) {
    std::string pattern = TemporaryFolder() + "/wine-XXXXXX";
    if (::mkdtemp(pattern.data())) {
      if (const Descriptor made(
              OpenUninterrupted(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
          made.Valid()) {
        GiveToOwner(made.Get(), owner);
      }
      const std::string base = fs::path(pattern).filename().string();
      const std::string file = (prefix / "wineserver").string();
      const Descriptor fd(OpenUninterrupted(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0400));
      if (fd.Valid())
        GiveToOwner(fd.Get(), owner);
      if (!fd.Valid() ||
          ::write(fd.Get(), base.data(), base.size()) != static_cast<ssize_t>(base.size())) {
        ::rmdir(pattern.c_str());
      }
    }
  }
  for (const fs::path& folder : ServerFolders(prefix)) {
    if (!PrivateFolder(folder.parent_path(), owner, problem_) ||
        !PrivateFolder(folder, owner, problem_)) {
      ReportRegFileFailure("will not write " + (prefix / "system.reg").string() +
                               " without Wine's server lock: " + problem_,
                           EPERM);
      return;
    }
    lockFiles_.push_back(folder / "lock");
  }
  if (lockFiles_.empty()) {
    problem_ = "cannot find Wine's server folder for " + prefix.string();
    ReportRegFileFailure(problem_, errno);
    return;
  }
  if (prefix.filename() == "pfx")
    protonLock_ = prefix.parent_path() / "pfx.lock";

  using Clock = std::chrono::steady_clock;
  constexpr auto kAnswerEvery = std::chrono::milliseconds(50);
  constexpr auto kPollEvery = std::chrono::milliseconds(5);
  const Clock::time_point start = Clock::now();
  Clock::time_point answered = start;
  for (;;) {
    if (TryAll()) {
      held_ = true;
      return;
    }
    if (!problem_.empty())
      return;
    const Clock::time_point now = Clock::now();
    if (holder_.wineserver && now - start >= serverPatience)
      return;
    if (now - start >= wait.limit)
      break;
    if (wait.keepAnswering && now - answered >= kAnswerEvery) {
      wait.keepAnswering();
      answered = Clock::now();
    }
    std::this_thread::sleep_for(kPollEvery);
  }
  const long long seconds = (wait.limit.count() + 999) / 1000;
  const std::string who = holder_.pid > 0
                              ? ", process " + std::to_string(holder_.pid) +
                                    (holder_.program.empty() ? "" : " (" + holder_.program + ")")
                              : "";
  problem_ = prefix.string() + " is in use by another program" + who;
  std::fprintf(stderr,
               "duarelle: %s; nothing was written (gave up waiting for Wine's server lock after "
               "%lld s)\n",
               problem_.c_str(), seconds);
}

WineServerLock::~WineServerLock() {
  ReleaseAll();
}

void WineServerLock::ReleaseAll() {
  // Closing a descriptor lets go of its lock.
  held_fds_.clear();
}

bool WineServerLock::TryAll() {
  ReleaseAll();
  for (const fs::path& file : lockFiles_) {
    Descriptor fd(OpenUninterrupted(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600));
    if (fd.Valid())
      GiveToOwner(fd.Get(), OwnerOf(prefix_));
    if (!fd.Valid()) {
      problem_ = "cannot open " + file.string() + ": " + std::strerror(errno);
      ReportRegFileFailure("cannot open Wine's server lock " + file.string(), errno);
      ReleaseAll();
      return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd.Get(), F_SETLK, &lock) != 0) {
      const int error = errno;
      if (error != EAGAIN && error != EACCES && error != EINTR) {
        problem_ = "cannot lock " + file.string() + ": " + std::strerror(error);
        ReportRegFileFailure("cannot lock Wine's server lock " + file.string(), error);
      } else {
        holder_ = HolderOf(LockedBy(fd.Get()).value_or(0));
      }
      ReleaseAll();
      return false;
    }
    held_fds_.push_back(std::move(fd));
  }
  if (!protonLock_.empty()) {
    Descriptor fd(OpenUninterrupted(protonLock_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644));
    if (fd.Valid())
      GiveToOwner(fd.Get(), OwnerOf(prefix_));
    if (!fd.Valid()) {
      problem_ = "cannot open " + protonLock_.string() + ": " + std::strerror(errno);
      ReportRegFileFailure("cannot open Proton's lock " + protonLock_.string(), errno);
      ReleaseAll();
      return false;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      holder_ = {};
      holder_.program = "Proton";
      ReleaseAll();
      return false;
    }
    held_fds_.push_back(std::move(fd));
  }
  holder_ = {};
  return true;
}

bool WineServerRunning(const fs::path& prefix, WinePrefixHolder* holder) {
  for (const fs::path& folder : WineServerLock::ServerFolders(prefix)) {
    const Descriptor fd(OpenUninterrupted((folder / "lock").c_str(), O_RDONLY | O_NOFOLLOW));
    if (!fd.Valid())
      continue;
    if (const std::optional<pid_t> pid = LockedBy(fd.Get())) {
      const WinePrefixHolder found = HolderOf(*pid);
      if (found.wineserver) {
        if (holder)
          *holder = found;
        return true;
      }
    }
  }
  return false;
}
