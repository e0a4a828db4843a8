#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/SearchReaders.h"

class FileSystem;
class TStringList;

// Appends to `Found` the full path of every file in `Folder` whose name matches `Mask` and, when
// `Recursive`, of every such file in the folders below it: depth first, each folder's own
// matches after those below it, hidden and system entries included. Folders that cannot be
// listed are passed over silently. Each real folder is read once: one that a link leads to
// after another path reached it (in search order) is passed over, so its files are found at
// that first path. Folders are read on SearchReaderRange(drive) threads.
void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive);

// Shared between a search and the thread that waits for it: how far the search is, and a
// request to end it early. Both may be touched from any thread while the search runs.
struct SearchControl {
  // Folders read so far.
  std::atomic<std::uint64_t> foldersRead{0};
  // Once set, the search stops reading and returns soon; what it found by then is incomplete.
  std::atomic<bool> cancelled{false};
};

// The same with folders read on `threads` threads (1: on the caller's alone). The result is the
// same whatever the number. `control`, when given, counts the folders read and can end the
// search early.
void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, unsigned threads, SearchControl* control = nullptr);

// The same with the readers chosen as the search goes: `readers.start` at first, more (up to
// `readers.most`) while the reads wait on the disk and more readers pay (ReaderGovernor).
void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, ReaderRange readers, SearchControl* control = nullptr);
