#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "discovery/WalkFolder.h"

// The walk's folders found and not read yet, the first in search order on top, so that the
// readers read what the output needs next; and its back-pressure: how many folders are read
// ahead of the one whose matches are given out next. Past MostAhead() no reader takes another
// until the output has caught up by a quarter: this bounds the memory the walk holds whatever
// the tree. The heap is used under the walk's lock; the count of folders ahead may be changed
// from any thread.
class ReadQueue {
 public:
  // How many folders `readers` may read ahead of the output, at about half a kilobyte each.
  // Where there are more readers than processors, the one that holds the folder the output
  // needs next may wait a whole time slice for a processor: the others then read on far
  // enough not to wait too.
  static std::size_t MostAhead(unsigned readers);
  void SetReaders(unsigned readers) { mostAhead_.store(MostAhead(readers)); }

  // Puts `folders` (those below one folder just read) in.
  void Push(std::span<const std::shared_ptr<WalkFolder>> folders);
  // The first in search order, taken out; only where MayTake().
  std::shared_ptr<WalkFolder> TakeFirst();
  std::size_t Size() const { return waiting_.size(); }
  // Whether a reader may take a folder now: there is one, and not too many are read ahead.
  bool MayTake() const { return !waiting_.empty() && MayReadAhead(); }
  // Whether a reader may read one more folder ahead of the output (from any thread).
  bool MayReadAhead() const { return ahead_.load() < mostAhead_.load(); }

  // One more folder read ahead of the output.
  void ReadAhead() { ahead_.fetch_add(1); }
  // One folder given out by the output; true when that lets the readers held back go on.
  bool Given() { return ahead_.fetch_sub(1) == mostAhead_.load() * 3 / 4; }

 private:
  std::vector<std::shared_ptr<WalkFolder>> waiting_;
  std::atomic<std::size_t> ahead_{0};
  std::atomic<std::size_t> mostAhead_{MostAhead(1)};
};
