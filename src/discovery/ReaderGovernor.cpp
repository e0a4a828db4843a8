#include "discovery/ReaderGovernor.h"

#include <algorithm>

namespace {

// A doubling must bring this much more folders a second to be kept.
constexpr double kWorthwhileGain = 1.10;

}  // namespace

ReaderGovernor::ReaderGovernor(unsigned start, unsigned most)
    : readers_(std::max(1u, std::min(start, most))), most_(std::max(1u, most)) {
  settled_ = readers_ >= most_;
}

unsigned ReaderGovernor::Next(const Window& window) {
  if (settled_ || window.folders == 0 || window.elapsedNs <= 0)
    return readers_;
  if (!started_) {
    // The first window holds the readers' own start: threads made, their stacks and memory
    // mapped, each wait for the process's memory map counted as a wait for the disk.
    started_ = true;
    return readers_;
  }
  const double rate = static_cast<double>(window.folders) / static_cast<double>(window.elapsedNs);
  if (readersBefore_ != 0) {
    // The window after a doubling: kept only where it paid.
    if (rate < rateBefore_ * kWorthwhileGain) {
      readers_ = readersBefore_;
      settled_ = true;
      return readers_;
    }
    readersBefore_ = 0;
  }
  // Waiting on the device for most of the reading time: more reads in flight would help.
  if (window.waitNs > window.workNs && window.waitedReads * 2 > window.timedReads &&
      readers_ < most_) {
    rateBefore_ = rate;
    readersBefore_ = readers_;
    readers_ = std::min(readers_ * 2, most_);
  }
  if (readers_ >= most_ && readersBefore_ == 0)
    settled_ = true;
  return readers_;
}
