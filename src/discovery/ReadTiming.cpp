#include "discovery/ReadTiming.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>

namespace {

// One folder's reading in this many is timed.
constexpr unsigned kTimedEvery = 16;

// What this thread has done so far: its time on a processor, in nanoseconds, and how often it
// gave the processor up to wait (for the disk, say). Time off the processor without such a wait
// is time another program had it: the disk is not what held the read up.
struct ThreadUse {
  std::int64_t cpuNs = 0;
  long waits = 0;
};

#ifdef RUSAGE_THREAD
constexpr bool kPossible = true;

ThreadUse ThreadUseNow() {
  rusage use{};
  if (getrusage(RUSAGE_THREAD, &use) != 0)
    return {};
  const auto ns = [](const timeval& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000;
  };
  return {ns(use.ru_utime) + ns(use.ru_stime), use.ru_nvcsw};
}
#else
// Elsewhere a thread's processor time comes in steps of the scheduler's tick, far longer than a
// folder's reading, and its waits are not counted.
constexpr bool kPossible = false;

ThreadUse ThreadUseNow() {
  return {};
}
#endif

}  // namespace

bool ReadTimes::Possible() {
  return kPossible;
}

void ReadTimes::TakeInto(ReaderGovernor::Window& window) {
  window.waitNs = waitNs_.exchange(0);
  window.workNs = workNs_.exchange(0);
  window.timedReads = timed_.exchange(0);
  window.waitedReads = waited_.exchange(0);
}

ReadTimer::ReadTimer(ReadTimes* times) {
  thread_local unsigned reads = 0;
  if (times && (reads++ % kTimedEvery) == 0)
    times_ = times;
}

void ReadTimer::Start() {
  if (!times_)
    return;
  start_ = Clock::now();
  const ThreadUse use = ThreadUseNow();
  cpuStart_ = use.cpuNs;
  waitsStart_ = use.waits;
}

void ReadTimer::Stop() {
  if (!times_)
    return;
  const std::int64_t wall =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  const ThreadUse use = ThreadUseNow();
  const std::int64_t cpu = std::min(wall, use.cpuNs - cpuStart_);
  if (use.waits != waitsStart_) {
    workNs_ += cpu;
    waitNs_ += wall - cpu;
    waited_ = true;
  } else {
    workNs_ += wall;
  }
}

ReadTimer::~ReadTimer() {
  if (!times_)
    return;
  times_->workNs_.fetch_add(workNs_, std::memory_order_relaxed);
  times_->waitNs_.fetch_add(waitNs_, std::memory_order_relaxed);
  times_->timed_.fetch_add(1, std::memory_order_relaxed);
  if (waited_)
    times_->waited_.fetch_add(1, std::memory_order_relaxed);
}
