#pragma once

// The first call of every program's main. A program started with standard input, output or
// error closed (`prog 2>&-`, as some desktop launchers and session managers start programs)
// would hand the lowest free descriptor numbers to whatever it opens next: the X connection, a
// wake-up pipe or the registry file would become descriptor 2, and what the program writes to
// standard error would go into it. Each of the three that is closed is opened on /dev/null
// instead, before anything else is opened. Where /dev/null cannot be had, the program ends with
// 1 rather than run with a file in that place.
//
// Windows hands out handles, not the lowest free numbers, and its C run-time keeps descriptors
// 0 to 2 for the standard handles whether they exist or not: nothing to do there.
//
// Returns the descriptors it found closed, bit `fd` for each, so that a program whose output is
// its answer can tell that nobody will read it.

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

inline unsigned OpenClosedStandardDescriptors() {
  unsigned closed = 0;
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    closed |= 1u << fd;
    // The lower ones are open by now, so this takes `fd` itself. Not close-on-exec: a program
    // started from here gets it as its own.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      _exit(1);
    }
  }
#endif
  return closed;
}
