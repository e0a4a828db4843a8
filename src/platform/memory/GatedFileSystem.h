#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/seams/FileSystem.h"

// A drive in front of another that can hold back the opening of every folder after the first
// few until it is let go, so that a search stands still at a known count of folders read while
// the program's thread is looked at. A held opening waits 30 s at most (then it goes on, and
// TimedOut says so). It may also make every opening slow, and tell of each file opened.
class GatedFileSystem : public FileSystem {
 public:
  explicit GatedFileSystem(FileSystem& inner) : inner_(inner) {}

  // The folders are the inner drive's own, so that it opens each through the one above.
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override;
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;

  // Runs on the thread that opens a file for reading, before it is opened.
  std::function<void(std::string_view)> OnOpenRead;

  // Lets the openings go on up to the `count`-th; the ones after it wait.
  void SetGate(std::uint64_t count);
  // Lets every opening go on.
  void Open() { SetGate(UINT64_MAX); }
  // Every opening takes this long (a slow disk).
  void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }
  // Folders opened (or waiting to be) so far.
  std::uint64_t Listings() const;
  // True when an opening was held back for longer than the wait allows.
  bool TimedOut() const;

 private:
  FileSystem& inner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t listings_ = 0;
  std::uint64_t gateAt_ = UINT64_MAX;
  bool timedOut_ = false;
  std::chrono::milliseconds delay_{0};
};
