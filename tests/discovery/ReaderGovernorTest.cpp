// How the readers follow what the reads do: more while the device keeps them waiting and more
// pays, back to the best count when it stops paying, nothing added while reads keep busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/ReaderGovernor.h"

namespace {

// A window of 512 folders read at `rate` folders a millisecond, `waiting` of the reading time
// spent off the processor, by `waitedReads` of its 32 timed readings (as many as the time's
// share unless given).
ReaderGovernor::Window At(double rate, double waiting, int waitedReads = -1) {
  ReaderGovernor::Window window;
  window.folders = ReaderGovernor::kWindowFolders;
  window.elapsedNs = static_cast<std::int64_t>(512 / rate * 1e6);
  window.waitNs = static_cast<std::int64_t>(waiting * 1e9);
  window.workNs = static_cast<std::int64_t>((1 - waiting) * 1e9);
  window.timedReads = 32;
  window.waitedReads = waitedReads >= 0 ? static_cast<std::uint64_t>(waitedReads)
                                        : static_cast<std::uint64_t>(waiting * 32 + 0.5);
  return window;
}

struct GovernorCase {
  const char* disk;
  unsigned start, most;
  std::vector<ReaderGovernor::Window> windows;
  std::vector<unsigned> readers;  // after each window
};

TEST(ReaderGovernorTest, ReadersFollowWhatTheReadsDo) {
  const GovernorCase cases[] = {
      {"a warm cache: reads keep their processors busy",
       15,
       64,
       {At(100, 0.1), At(100, 0.2), At(90, 0.05)},
       {15, 15, 15}},
      {"a cold disk that serves more reads at once: doubled while it pays, back where it stops",
       15,
       64,
       {At(10, 0.9), At(15, 0.9), At(20, 0.9), At(21, 0.9)},
       {30, 60, 64, 60}},
      {"a cold disk that serves no more: back to the count before and kept",
       15,
       64,
       {At(10, 0.9), At(10.5, 0.9), At(5, 0.95), At(5, 0.95)},
       {30, 15, 15, 15}},
      {"a rotating disk that thrashes with more readers: back at once",
       4,
       64,
       {At(3, 0.95), At(2, 0.97), At(1, 0.99)},
       {8, 4, 4}},
      {"waiting only later in the search (a part of the tree not cached)",
       15,
       64,
       {At(100, 0.1), At(10, 0.9), At(16, 0.9)},
       {15, 30, 60}},
      {"a warm cache where one reading waited long (another thread growing the memory)",
       15,
       64,
       {At(100, 0.8, 1), At(100, 0.6, 2), At(100, 0.1)},
       {15, 15, 15}},
      {"already at the most", 64, 64, {At(10, 0.9), At(10, 0.9)}, {64, 64}},
      {"one reader on one core, waiting", 1, 64, {At(1, 0.9), At(2, 0.9), At(2.1, 0.9)}, {2, 4, 2}},
      {"an empty window changes nothing", 15, 64, {ReaderGovernor::Window{}}, {15}},
  };
  for (const GovernorCase& c : cases) {
    SCOPED_TRACE(c.disk);
    ReaderGovernor governor(c.start, c.most);
    // Every search's first window is its readers' start, which waits on the process's memory
    // however warm the cache: it decides nothing.
    EXPECT_EQ(governor.Next(At(10, 0.9)), std::min(c.start, c.most));
    std::vector<unsigned> readers;
    for (const ReaderGovernor::Window& window : c.windows)
      readers.push_back(governor.Next(window));
    EXPECT_EQ(readers, c.readers);
  }
}

}  // namespace
