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
  const unsigned readers = SearchReaders(std::thread::hardware_concurrency(), drive.SeekPenalty());
  return std::clamp(drive.MostReaders().value_or(readers), 1u, readers);
}

ReaderRange SearchReaderRange(const FileSystem& drive) {
  const unsigned most =
      std::clamp(drive.MostReaders().value_or(kMostSearchReaders), 1u, kMostSearchReaders);
  return ReaderRange{std::min(SearchReaders(drive), most), most};
}
