#pragma once

#include <vector>

// The system calls by which a process puts a file on disk, as this test program sees them: it is
// linked so that the program's own calls of open, openat, write, pwrite, fsync, fdatasync,
// rename, renameat and flock come here first (ld's --wrap), and a test can stop, fail or hold a
// writer at any one of them. Outside a plan every call goes straight to the system.

// One step of a write: a file opened for writing (or made), data written, a file or a folder
// put on disk, a rename.
enum class Step { Open, Write, SyncFile, SyncFolder, Rename };

const char* NameOf(Step step);

enum class Act {
  Go,    // only note the steps
  Kill,  // the process dies at once, before the step is taken
  Fail,  // the step fails with EIO
  Hold,  // says so, then waits to be let go
};

struct StepPlan {
  Act act = Act::Go;
  int at = 0;  // the step acted on, counted from 1
  // Hold: a byte written to `heldFd` says the step is reached; the step is taken once
  // `releaseFd` can be read (or is closed).
  int heldFd = -1;
  int releaseFd = -1;
  // A byte written here each time the process asks for a lock, before it waits for it.
  int lockAskedFd = -1;
};

// From now on this process follows `plan`, with the steps counted afresh.
void FollowPlan(const StepPlan& plan);
// Back to the system's calls alone; the steps taken under the plan stay readable.
void StopFollowing();
std::vector<Step> StepsTaken();
