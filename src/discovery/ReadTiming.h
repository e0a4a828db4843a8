#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "discovery/ReaderGovernor.h"

// What the readers' timed readings of folders add up to over one window, for the governor;
// added to from any thread.
class ReadTimes {
 public:
  // Whether a thread's waits can be told from its work here: the governor runs only there.
  static bool Possible();
  // Puts the times since the last call into `window`, and starts again from nothing.
  void TakeInto(ReaderGovernor::Window& window);

 private:
  friend class ReadTimer;
  std::atomic<std::int64_t> waitNs_{0}, workNs_{0};
  std::atomic<std::uint64_t> timed_{0}, waited_{0};
};

// Times one folder's opening and reading, one reading in a few of each thread: the time on the
// clock against the time on the thread's processor, and whether the thread gave the processor up
// in between. Nothing is timed without `times`.
class ReadTimer {
 public:
  explicit ReadTimer(ReadTimes* times);
  ~ReadTimer();
  ReadTimer(const ReadTimer&) = delete;
  ReadTimer& operator=(const ReadTimer&) = delete;

  // Around the drive's own calls only: a wait for another thread of the walk is no disk's.
  void Start();
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;

  ReadTimes* times_ = nullptr;
  Clock::time_point start_;
  std::int64_t cpuStart_ = 0;
  long waitsStart_ = 0;
  std::int64_t workNs_ = 0, waitNs_ = 0;
  bool waited_ = false;
};
