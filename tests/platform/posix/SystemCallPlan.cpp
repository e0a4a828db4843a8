/*
 * Counts the system calls that make up a write and, at the step the plan names, kills the process,
 * fails the call or holds it. The wrappers hand their step to Take before they make the real call,
 * so a step that is killed or failed has not touched the disk. The plan, the steps taken and the
 * switch are plain process-wide variables: a forked child goes on with its own copy, and what it
 * notes there does not reach the parent.
 */
#include "platform/posix/SystemCallPlan.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
ssize_t __real_write(int fd, const void* data, size_t size);
ssize_t __real_pwrite(int fd, const void* data, size_t size, off_t offset);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_flock(int fd, int operation);
}

namespace {

bool following = false;
StepPlan plan;
std::vector<Step> taken;

// Counts the step and acts on it as the plan says; false when the step is to fail.
bool Take(Step step) {
  if (!following)
    return true;
  taken.push_back(step);
  // The step is noted before the comparison, so at = 2 acts on the second step, and the default 0
  // matches none.
  if (static_cast<int>(taken.size()) != plan.at)
    return true;
  switch (plan.act) {
    case Act::Go:
      return true;
    case Act::Kill:
      ::kill(::getpid(), SIGKILL);
      for (;;)
        ::pause();
    case Act::Fail:
      errno = EIO;
      return false;
    case Act::Hold: {
      const char held = 'h';
      // The real write, since the wrapped one would count this byte as a step of its own.
      [[maybe_unused]] const ssize_t told = __real_write(plan.heldFd, &held, 1);
      char go;
      // Only an interrupted read is tried again; a byte, end of file once the other end is closed,
      // or another error lets the step go on.
      while (::read(plan.releaseFd, &go, 1) < 0 && errno == EINTR) {
      }
      return true;
    }
  }
  return true;
}

bool Writes(int flags) {
  // O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; a test for any bit
  // would take opening a folder for a write.
  return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool TakesMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool IsFolder(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// What goes to the terminal is no step of a write.
bool IsData(int fd) {
  return fd != STDOUT_FILENO && fd != STDERR_FILENO;
}

}  // namespace

const char* NameOf(Step step) {
  switch (step) {
    case Step::Open:
      return "open";
    case Step::Write:
      return "write";
    case Step::SyncFile:
      return "sync of the file";
    case Step::SyncFolder:
      return "sync of the folder";
    case Step::Rename:
      return "rename";
  }
  return "?";
}

void FollowPlan(const StepPlan& newPlan) {
  plan = newPlan;
  taken.clear();
  following = true;
}

void StopFollowing() {
  following = false;
}

std::vector<Step> StepsTaken() {
  return taken;
}

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The caller passes a mode only with these flags, and reading an argument that was not passed is
  // undefined.
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (Writes(flags) && !Take(Step::Open))
    return -1;
  return __real_open(path, flags, mode);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (Writes(flags) && !Take(Step::Open))
    return -1;
  return __real_openat(folder, path, flags, mode);
}

ssize_t __wrap_write(int fd, const void* data, size_t size) {
  if (IsData(fd) && !Take(Step::Write))
    return -1;
  return __real_write(fd, data, size);
}

ssize_t __wrap_pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (IsData(fd) && !Take(Step::Write))
    return -1;
  return __real_pwrite(fd, data, size, offset);
}

int __wrap_fsync(int fd) {
  if (!Take(IsFolder(fd) ? Step::SyncFolder : Step::SyncFile))
    return -1;
  return __real_fsync(fd);
}

int __wrap_fdatasync(int fd) {
  if (!Take(IsFolder(fd) ? Step::SyncFolder : Step::SyncFile))
    return -1;
  return __real_fdatasync(fd);
}

int __wrap_rename(const char* from, const char* to) {
  if (!Take(Step::Rename))
    return -1;
  return __real_rename(from, to);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  if (!Take(Step::Rename))
    return -1;
  return __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_flock(int fd, int operation) {
  // A lock is announced but not counted as a step. The byte goes out before flock can block, so a
  // test can act while the process waits; unlocking sends nothing.
  if (following && plan.lockAskedFd >= 0 && (operation & LOCK_UN) == 0) {
    const char asked = 'l';
    [[maybe_unused]] const ssize_t told = __real_write(plan.lockAskedFd, &asked, 1);
  }
  return __real_flock(fd, operation);
}

}  // extern "C"
