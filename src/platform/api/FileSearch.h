#pragma once

#include <memory>
#include <string_view>

#include "platform/seams/FileSystem.h"

// The toolkit's find-first / find-next / close over a drive. `Attr` names the special entries
// to list besides normal files: an entry is left out when it carries one of hidden, system,
// volume label or folder that `Attr` lacks; read-only and archive never leave one out.
// Constructing starts the search, destroying it closes the listing. `wanted` as for
// FileSystem::List; the bits the mask needs are always reported.
class FileSearch {
 public:
  FileSearch(FileSystem& drive, std::string_view pattern, int attr, int wanted = faAnyFile);
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch();

  // True while an entry is at hand; false when nothing (more) was found.
  bool Found() const { return listing_ != nullptr; }
  const DirectoryEntry& Current() const { return current_; }
  // Moves to the next entry that the mask lets through.
  void Next();

 private:
  void Advance();

  std::unique_ptr<DirectoryListing> listing_;
  DirectoryEntry current_;
  int excluded_;  // the special bits that leave an entry out
};
