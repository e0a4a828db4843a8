#include "discovery/FindFiles.h"

#include <algorithm>
#include <thread>

#include "discovery/FindFilesWalk.h"
#include "platform/seams/FileSystem.h"

namespace {

// Readers per core where seeks cost nothing, and at most.
constexpr unsigned kReadersPerCore = 4;
constexpr unsigned kMostReaders = 64;

}  // namespace

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, unsigned threads, SearchControl* control) {
  if (Folder.empty() || Folder.back() != '\\')
    Folder += '\\';
  const WalkRules rules{Wildcard(Mask), Mask.size(), Recursive};
  WalkFolders(drive, std::move(Folder), rules, Found, threads, control);
}

unsigned SearchReaders(const FileSystem& drive) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // A disk that says it seeks, or says nothing, keeps one reader a core: virtual disks often
  // call themselves rotating whatever lies below them, and a warm cache makes any disk seekless.
  if (drive.SeekPenalty().value_or(true))
    return cores;
  return std::clamp(cores * kReadersPerCore, cores, kMostReaders);
}

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive) {
  FindFiles(drive, std::move(Folder), Mask, Found, Recursive, SearchReaders(drive));
}
