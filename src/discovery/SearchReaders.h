#pragma once

#include <optional>

class FileSystem;

// How many threads a search reads folders on: one a core where the disk pays for its seeks or
// does not say (virtual disks often call themselves rotating whatever lies below them, and a
// warm cache makes any disk seekless); four a core where it says it has no seek penalty, so that
// the disk always has reads to do while some wait. Never more than kMostSearchReaders, however
// many cores there are: past that the threads cost more than the disk gives back.
inline constexpr unsigned kMostSearchReaders = 64;
unsigned SearchReaders(unsigned cores, std::optional<bool> seekPenalty);

// The same for `drive` on this machine's cores: what the launcher's search and the search tool
// both use.
unsigned SearchReaders(const FileSystem& drive);

// How many readers a search starts with, and how many it may come to while the reads wait on
// the disk (see ReaderGovernor).
struct ReaderRange {
  unsigned start = 1;
  unsigned most = 1;
};

// For `drive` on this machine: SearchReaders(drive) at first, up to kMostSearchReaders or the
// most the drive itself reads well with, whichever is fewer.
ReaderRange SearchReaderRange(const FileSystem& drive);
