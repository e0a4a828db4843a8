#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"

class FileSystem;

// The whole-drive search of edition detection, run on threads of its own so that the thread
// that started it can go on answering the system (or making the windows, where it starts with
// the program). Until it has ended, nothing but this object may touch the drive; once Wait or
// WaitFor has seen the end, Found holds the search's result.
class DriveSearch {
 public:
  // Starts searching drive C: for the client's INI files.
  explicit DriveSearch(FileSystem& drive);
  // A search still running is cancelled; returns once its threads are done.
  ~DriveSearch();
  DriveSearch(const DriveSearch&) = delete;
  DriveSearch& operator=(const DriveSearch&) = delete;

  // `ended` runs once the search has ended (cancelled or failed too), when Ended() is already
  // true: on the search's own thread, or here at once where it has ended before. It may only
  // hand the news on (post it to the caller's thread). One at a time: a later one replaces it.
  void WhenEnded(std::function<void()> ended);
  // Folders read so far; may be asked while the search runs.
  std::uint64_t FoldersRead() const;
  bool Ended() const;
  // Waits up to `timeout` for the end; true once the search has ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  // Waits for the end. A failure of the search (no memory, no thread) is raised here.
  void Wait();
  // Asks the search to stop soon; what it found is then incomplete.
  void Cancel();
  // The paths found, in the search's order; only once Wait or WaitFor has seen the end.
  const TStringList& Found() const { return found_; }

 private:
  void Run(FileSystem& drive);

  SearchControl control_;
  mutable std::mutex mutex_;
  mutable std::condition_variable endedChanged_;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::function<void()> whenEnded_;
  TStringList found_;
  // Last: the search starts once everything it uses is there.
  std::thread thread_;
};
