#pragma once

#include <cstdint>

// Chooses how many threads read folders from what the reads do, not from what the disk says.
// The search starts with the readers its rule gives and reports each window of folders read:
// where the readers spent most of their reading time waiting for the device (more time on the
// clock than on their processors, in most of the readings: one long wait, another thread's
// growing the process's memory say, is no slow disk), more readers keep more reads in flight, so
// the count doubles, up to the most; as soon as a doubling has not made the folders come at least a
// tenth faster, the count goes back to what it was and stays there. The first window, in which the
// readers start, decides nothing. A warm cache (reads that keep
// their processor busy) never adds a reader, and a disk whose seeks more readers would multiply
// gets no more than the count it did best with.
class ReaderGovernor {
 public:
  // Folders in one window.
  static constexpr std::uint64_t kWindowFolders = 512;

  // What the readers did over one window of folders.
  struct Window {
    std::uint64_t folders = 0;
    std::int64_t elapsedNs = 0;     // on the clock, from the window's start to its end
    std::int64_t waitNs = 0;        // reading, with the thread off its processor
    std::int64_t workNs = 0;        // reading, on the processor
    std::uint64_t timedReads = 0;   // the readings timed
    std::uint64_t waitedReads = 0;  // those of them that gave the processor up
  };

  ReaderGovernor(unsigned start, unsigned most);

  // The readers to use from now on, after `window`.
  unsigned Next(const Window& window);
  unsigned Readers() const { return readers_; }
  bool Settled() const { return settled_; }

 private:
  unsigned readers_;
  unsigned most_;
  bool settled_ = false;
  bool started_ = false;  // the first window, the readers' start, is over
  // The rate before the last doubling, and the count it doubled from; 0 when none is tried.
  double rateBefore_ = 0;
  unsigned readersBefore_ = 0;
};
