#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Counts the operations of one kind that a run makes and fails the k-th of them (none when k is
// 0), remembering what that operation was. The drive search may list folders on threads of its
// own, so counting is locked.
class FaultPlan {
 public:
  void FailAt(int k) { failAt_ = k; }
  // Counts one operation, described by `what`; true when it is the one to fail.
  bool Fails(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (++count_ != failAt_)
      return false;
    failed_ = what;
    return true;
  }
  // These are read once the run is over.
  int Count() const { return count_; }
  bool Reached() const { return failAt_ > 0 && count_ >= failAt_; }
  // What the failed operation was, empty while none failed.
  const std::string& Failed() const { return failed_; }

 private:
  std::mutex mutex_;
  int failAt_ = 0;
  int count_ = 0;
  std::string failed_;
};

// How many things of one kind are open now.
struct OpenCount {
  std::atomic<int> open{0};
};
