#include "platform/toolkit/widgets/LoopTasks.h"

#include <algorithm>
#include <iterator>
#include <utility>

void LoopTasks::Post(std::function<void()> task) {
  const std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

void LoopTasks::PostIdle(std::function<void()> task) {
  idle_.push_back(std::move(task));
}

bool LoopTasks::RunPosted(const Run& run, const std::function<bool()>& stop) {
  std::deque<std::function<void()>> due;
  {
    const std::lock_guard lock(postedMutex_);
    due.swap(posted_);
  }
  if (due.empty()) {
    return false;
  }
  while (!due.empty()) {
    const std::function<void()> task = std::move(due.front());
    due.pop_front();
    run(task);
    if (stop()) {
      break;
    }
  }
  if (!due.empty()) {
    const std::lock_guard lock(postedMutex_);
    posted_.insert(posted_.begin(), std::make_move_iterator(due.begin()),
                   std::make_move_iterator(due.end()));
  }
  return true;
}

bool LoopTasks::RunIdle(const Run& run) {
  if (idle_.empty()) {
    return false;
  }
  const std::function<void()> task = std::move(idle_.front());
  idle_.pop_front();
  run(task);
  return true;
}

unsigned LoopTasks::SetTimer(unsigned intervalMs, std::function<void()> tick) {
  Timer& timer = timers_.emplace_back();
  timer.id = ++lastTimer_;
  timer.interval = std::chrono::milliseconds(intervalMs);
  timer.due = std::chrono::steady_clock::now() + timer.interval;
  timer.tick = std::move(tick);
  return timer.id;
}

void LoopTasks::KillTimer(unsigned timer) {
  std::erase_if(timers_, [timer](const Timer& each) { return each.id == timer; });
}

unsigned LoopTasks::UntilNextTimer() const {
  const auto now = std::chrono::steady_clock::now();
  auto next = timers_.front().due;
  for (const Timer& timer : timers_) {
    next = std::min(next, timer.due);
  }
  if (next <= now) {
    return 0;
  }
  return static_cast<unsigned>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void LoopTasks::RunDueTimers(const Run& run) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<unsigned> due;
  for (const Timer& timer : timers_) {
    if (timer.due <= now) {
      due.push_back(timer.id);
    }
  }
  // A tick may set or kill timers: each is looked up again before it runs.
  for (unsigned id : due) {
    const auto timer = std::find_if(timers_.begin(), timers_.end(),
                                    [id](const Timer& each) { return each.id == id; });
    if (timer == timers_.end()) {
      continue;
    }
    timer->due = now + timer->interval;
    const std::function<void()> tick = timer->tick;
    run(tick);
  }
}
