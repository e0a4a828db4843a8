// The first call of every program: closed standard descriptors end up on /dev/null, open ones
// are left as they are, and what is opened afterwards cannot take their numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/StandardDescriptors.h"

namespace {

struct ClosedCase {
  const char* name;
  std::vector<int> closed;
};

void PrintTo(const ClosedCase& c, std::ostream* out) {
  *out << c.name;
}

bool IsDevNull(int fd) {
  struct stat seen {};
  struct stat null {};
  return fstat(fd, &seen) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
         seen.st_rdev == null.st_rdev;
}

// In a child: a pipe stands for what the caller left open; the listed descriptors are closed,
// the guard runs, and then a file is opened. The exit code tells which expectation failed.
int RunInChild(const std::vector<int>& closed) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return 10;
  }
  // The pipe's read end on every standard descriptor, then the listed ones closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(pipeFds[0], fd) != fd) {
      return 11;
    }
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
  for (const int fd : closed) {
    close(fd);
  }
  OpenClosedStandardDescriptors();
  for (int fd = 0; fd <= 2; ++fd) {
    const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
    struct stat seen {};
    if (fstat(fd, &seen) != 0) {
      return 20 + fd;  // still closed
    }
    if (wasClosed != IsDevNull(fd)) {
      return 30 + fd;  // a closed one not on /dev/null, or an open one replaced
    }
    const int flags = fcntl(fd, F_GETFL);
    const int access = flags & O_ACCMODE;
    if (wasClosed && access != (fd == 0 ? O_RDONLY : O_WRONLY)) {
      return 40 + fd;
    }
    if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) {
      return 50 + fd;  // a started program would lose it
    }
  }
  const int opened = open("/dev/zero", O_RDONLY);
  return opened > 2 ? 0 : 60;
}

class StandardDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(StandardDescriptors, ClosedOnesAreOpenedOnDevNullAndOthersKept) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(RunInChild(GetParam().closed));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "20+fd: left closed; 30+fd: wrong file; 40+fd: wrong mode; 50+fd: close-on-exec; 60: a "
         "later open took a standard number";
}

INSTANTIATE_TEST_SUITE_P(Startup, StandardDescriptors,
                         ::testing::Values(ClosedCase{"NoneClosed", {}}, ClosedCase{"Input", {0}},
                                           ClosedCase{"Output", {1}}, ClosedCase{"Error", {2}},
                                           ClosedCase{"OutputAndError", {1, 2}},
                                           ClosedCase{"All", {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<ClosedCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
