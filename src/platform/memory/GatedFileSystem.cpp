#include "platform/memory/GatedFileSystem.h"

#include <thread>

namespace {

// Long enough for any test or picture to let the gate go; short enough that one that never
// does still ends.
constexpr std::chrono::seconds kLongestHold{30};

}  // namespace

std::unique_ptr<SearchFolder> GatedFileSystem::OpenFolder(SearchFolder* parent,
                                                          std::string_view name,
                                                          std::string_view path, bool throughLink) {
  {
    std::unique_lock lock(mutex_);
    ++listings_;
    if (!changed_.wait_for(lock, kLongestHold, [this] { return listings_ <= gateAt_; })) {
      timedOut_ = true;
    }
  }
  if (delay_.count() > 0) {
    std::this_thread::sleep_for(delay_);
  }
  return inner_.OpenFolder(parent, name, path, throughLink);
}

std::unique_ptr<ByteStream> GatedFileSystem::OpenRead(std::string_view path) {
  if (OnOpenRead) {
    OnOpenRead(path);
  }
  return inner_.OpenRead(path);
}

void GatedFileSystem::SetGate(std::uint64_t count) {
  const std::lock_guard lock(mutex_);
  gateAt_ = count;
  changed_.notify_all();
}

std::uint64_t GatedFileSystem::Listings() const {
  const std::lock_guard lock(mutex_);
  return listings_;
}

bool GatedFileSystem::TimedOut() const {
  const std::lock_guard lock(mutex_);
  return timedOut_;
}
