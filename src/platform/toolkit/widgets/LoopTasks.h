#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The message loop's own work beside the host's events: tasks posted from any thread, tasks for
// when no event waits, and timers. Each is run through the loop's `run` (which shows a failure
// the way the loop does) on the loop's thread.
class LoopTasks {
 public:
  using Run = std::function<void(const std::function<void()>&)>;

  // Safe from any thread.
  void Post(std::function<void()> task);
  void PostIdle(std::function<void()> task);
  // Returns the timer's number (never 0).
  unsigned SetTimer(unsigned intervalMs, std::function<void()> tick);
  void KillTimer(unsigned timer);

  // Runs the tasks posted so far, in order, until `stop` says so after one (the rest wait, in
  // their order, ahead of those posted since); true when there was one.
  bool RunPosted(const Run& run, const std::function<bool()>& stop);
  // Runs the oldest idle task; true when there was one.
  bool RunIdle(const Run& run);
  bool HasTimers() const { return !timers_.empty(); }
  // Milliseconds until the next timer is due (0: one is due); only with timers.
  unsigned UntilNextTimer() const;
  // Runs the ticks of the timers due now; each is due again an interval later.
  void RunDueTimers(const Run& run);

 private:
  struct Timer {
    unsigned id = 0;
    std::chrono::milliseconds interval{0};
    std::chrono::steady_clock::time_point due;
    std::function<void()> tick;
  };

  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  std::deque<std::function<void()>> idle_;
  std::vector<Timer> timers_;
  unsigned lastTimer_ = 0;
};
