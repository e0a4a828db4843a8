#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/posix/RegFileLock.h"
#include "platform/posix/RegFileRead.h"

// Wine's one exclusion between a prefix's registry files and everything else: while a wineserver
// runs for a prefix it holds a write lock (fcntl, on byte 0) on the file `lock` in its server
// folder, and no other server starts for that prefix while anyone holds it. Holding it ourselves
// keeps every Wine program of the prefix from starting a server (they wait and retry) while the
// prefix's files are rewritten.
//
// The server folder is `server-<device>-<inode of the prefix>` (both in hex) below the folder the
// installed Wine keeps them in: upstream Wine uses /tmp/.wine-<uid>; Debian's build uses
// /run/user/<uid>/wine where /run/user/<uid> exists, else a ${TMPDIR:-/tmp}/wine-XXXXXX folder
// whose name it keeps in the prefix's `wineserver` file. Every one of them is locked, so that
// whichever Wine the prefix is used with, no server starts. Steam's Proton edits a prefix under
// flock on `pfx.lock` beside its `pfx` folder; for such a prefix that is taken too. Wine runs a
// prefix only as its owner: the folders are that user's (`uid` in their names is the owner's),
// what is made here for Wine is given to the owner when the launcher runs as root, and a folder
// that is not the owner's private one is refused, never used.

// Who holds what a prefix's writer waits for.
struct WinePrefixHolder {
  pid_t pid = 0;            // 0: not known
  std::string program;      // the process's name, as /proc tells it
  bool wineserver = false;  // whether it is the prefix's wineserver
};

class WineServerLock {
 public:
  // Tries to take every lock of `prefix` until `wait.limit` has passed, calling
  // `wait.keepAnswering` meanwhile. `serverPatience` bounds how long a running wineserver is
  // waited for: a server lingers about 2 s after its last program.
  WineServerLock(const std::filesystem::path& prefix, const RegFileWait& wait,
                 std::chrono::milliseconds serverPatience = std::chrono::milliseconds(3000));
  WineServerLock(const WineServerLock&) = delete;
  WineServerLock& operator=(const WineServerLock&) = delete;
  ~WineServerLock();

  bool Held() const { return held_; }
  // When not held: who held a lock the last time it was tried.
  const WinePrefixHolder& Holder() const { return holder_; }
  // When not held, why (already said on standard error unless a server holds it).
  const std::string& Problem() const { return problem_; }

  // The server folders locked (or that would be), for what tells the user.
  static std::vector<std::filesystem::path> ServerFolders(const std::filesystem::path& prefix);

 private:
  bool TryAll();
  void ReleaseAll();

  std::filesystem::path prefix_;
  std::vector<Descriptor> held_fds_;
  std::vector<std::filesystem::path> lockFiles_;
  std::filesystem::path protonLock_;
  bool held_ = false;
  WinePrefixHolder holder_;
  std::string problem_;
};

// Whether a wineserver for `prefix` is running now (its lock is held by a wineserver process).
bool WineServerRunning(const std::filesystem::path& prefix, WinePrefixHolder* holder = nullptr);
