#include "discovery/SearchReaders.h"

#include <algorithm>
#include <thread>

#include "platform/seams/FileSystem.h"

namespace {

// Readers per core where seeks cost nothing.
constexpr unsigned kReadersPerCore = 4;

}  // namespace

unsigned SearchReaders(unsigned cores, std::optional<bool> seekPenalty) {
  cores = std::clamp(cores, 1u, kMostSearchReaders);
  if (seekPenalty.value_or(true))
    return cores;
  return std::min(cores * kReadersPerCore, kMostSearchReaders);
}

unsigned SearchReaders(const FileSystem& drive) {
  return SearchReaders(std::thread::hardware_concurrency(), drive.SeekPenalty());
}

ReaderRange SearchReaderRange(const FileSystem& drive) {
  const unsigned start = SearchReaders(drive);
  return ReaderRange{start, std::max(start, kMostSearchReaders)};
}
