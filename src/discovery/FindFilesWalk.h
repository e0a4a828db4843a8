#pragma once

#include <cstddef>
#include <string>

#include "platform/Wildcard.h"

class FileSystem;
class TStringList;

// What the walk looks for: the mask, compiled once, and whether to descend.
struct WalkRules {
  Wildcard mask;
  std::size_t maskLength;
  bool recursive;
};

// Reads the folder tree from `start` (ending in a backslash) on `threads` threads and appends
// the full paths of the matching files to `found` depth first, each folder's own after those
// below it, in listing order: the same whatever the number of threads.
void WalkFolders(FileSystem& drive, std::string start, const WalkRules& rules, TStringList& found,
                 unsigned threads);
