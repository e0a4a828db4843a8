#pragma once

#include <cstddef>
#include <string>

#include "platform/rules/Wildcard.h"

class FileSystem;
class TStringList;
struct SearchControl;
struct ReaderRange;

// What the walk looks for: the mask, compiled once, and whether to descend.
struct WalkRules {
  Wildcard mask;
  std::size_t maskLength;
  bool recursive;
};

// Reads the folder tree from `start` (ending in a backslash) on `readers` threads and appends
// the full paths of the matching files to `found` depth first, each folder's own after those
// below it, in listing order: the same whatever the number of threads. `control` (may be null)
// counts the folders read and ends the walk early once cancelled.
void WalkFolders(FileSystem& drive, std::string start, const WalkRules& rules, TStringList& found,
                 ReaderRange readers, SearchControl* control);
