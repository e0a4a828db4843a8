#include "discovery/DriveSearch.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "discovery/InstallationFile.h"

namespace {

// Each reader thread had a malloc arena of its own; once they have ended, what they freed stays
// in those arenas, resident for as long as the launcher shows its window, unless handed back.
void ReturnReadersMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

DriveSearch::DriveSearch(FileSystem& drive) : thread_([this, &drive] { Run(drive); }) {}

DriveSearch::~DriveSearch() {
  // Cancelling first keeps the join from lasting for the whole search.
  Cancel();
  thread_.join();
}

void DriveSearch::Run(FileSystem& drive) {
  try {
    FindFiles(drive, "C:\\", InstallationFileName, found_, true, SearchReaderRange(drive),
              &control_);
  } catch (...) {
    // Raised on the thread that waits, not here where nothing could show it.
    failure_ = std::current_exception();
  }
  std::function<void()> ended;
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    ended = std::move(whenEnded_);
    endedChanged_.notify_all();
  }
  if (ended) {
    ended();
  }
  // After the caller is told, so that it goes on with what was found meanwhile.
  ReturnReadersMemory();
}

void DriveSearch::WhenEnded(std::function<void()> ended) {
  {
    const std::lock_guard lock(mutex_);
    if (!ended_) {
      whenEnded_ = std::move(ended);
      return;
    }
  }
  if (ended) {
    ended();
  }
}

std::uint64_t DriveSearch::FoldersRead() const {
  // Relaxed is enough for a progress count; it orders no other data.
  return control_.foldersRead.load(std::memory_order_relaxed);
}

bool DriveSearch::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

bool DriveSearch::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return endedChanged_.wait_for(lock, timeout, [this] { return ended_; });
}

void DriveSearch::Wait() {
  {
    std::unique_lock lock(mutex_);
    endedChanged_.wait(lock, [this] { return ended_; });
  }
  // Only Wait raises the failure; WaitFor just returns true.
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

void DriveSearch::Cancel() {
  control_.cancelled.store(true);
}
