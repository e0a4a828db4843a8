#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "discovery/FindFiles.h"

class FileSystem;
class TStringList;

// The whole-drive search of edition detection, run on threads of its own so that the thread
// that started it can go on answering the system. Until it has ended, nothing but this object
// may touch the drive or the found-path list; once Wait or WaitFor has seen the end, the list
// holds the search's result.
class DriveSearch {
 public:
  // Starts searching drive C: for the client's INI files into `found`. `ended`, when given,
  // runs on the search's own thread once the search has ended (cancelled or failed too), when
  // Ended() is already true: it may only hand the news on (post it to the caller's thread).
  DriveSearch(FileSystem& drive, TStringList& found, std::function<void()> ended = {});
  // A search still running is cancelled; returns once its threads are done.
  ~DriveSearch();
  DriveSearch(const DriveSearch&) = delete;
  DriveSearch& operator=(const DriveSearch&) = delete;

  // Folders read so far; may be asked while the search runs.
  std::uint64_t FoldersRead() const;
  bool Ended() const;
  // Waits up to `timeout` for the end; true once the search has ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  // Waits for the end. A failure of the search (no memory, no thread) is raised here.
  void Wait();
  // Asks the search to stop soon; what it found is then incomplete.
  void Cancel();

 private:
  void Run(FileSystem& drive, TStringList& found, const std::function<void()>& ended);

  SearchControl control_;
  mutable std::mutex mutex_;
  mutable std::condition_variable endedChanged_;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};
