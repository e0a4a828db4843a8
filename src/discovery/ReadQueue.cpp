#include "discovery/ReadQueue.h"

#include <algorithm>
#include <thread>

namespace {

// The heap's order: the folder that comes later in search order sinks.
bool Later(const std::shared_ptr<WalkFolder>& a, const std::shared_ptr<WalkFolder>& b) {
  return std::lexicographical_compare(b->order.begin(), b->order.end(), a->order.begin(),
                                      a->order.end());
}

}  // namespace

void ReadQueue::Push(std::span<const std::shared_ptr<WalkFolder>> folders) {
  for (const std::shared_ptr<WalkFolder>& folder : folders) {
    waiting_.push_back(folder);
    std::push_heap(waiting_.begin(), waiting_.end(), Later);
  }
}

std::shared_ptr<WalkFolder> ReadQueue::TakeFirst() {
  std::pop_heap(waiting_.begin(), waiting_.end(), Later);
  std::shared_ptr<WalkFolder> first = std::move(waiting_.back());
  waiting_.pop_back();
  return first;
}

std::size_t ReadQueue::MostAhead(unsigned readers) {
  constexpr std::size_t kOnePerProcessor = 1024;
  constexpr std::size_t kMoreThanProcessors = 16384;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  return readers <= processors ? kOnePerProcessor : kMoreThanProcessors;
}
