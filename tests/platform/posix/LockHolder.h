#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Another process holding the lock on `folder` until it is destroyed.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0)
      return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "x", 1) == 1) {
        for (;;)
          ::pause();
      }
      ::_exit(1);
    }
    ::close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    char byte = 0;
    held_ = ::poll(&waiting, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  // As the system names the holder: "process 1234 (name)".
  std::string Described() const {
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
    std::getline(comm, name);
    return "process " + std::to_string(pid_) + " (" + name + ")";
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
