#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seams/FileSystem.h"

// One folder of the search: found in its parent's listing, read once by some thread, and its
// matches given out after everything below it.
struct WalkFolder {
  WalkFolder(std::string folderPath, WalkFolder* above, bool isLink)
      : path(std::move(folderPath)), parent(above), link(isLink) {}

  std::string path;  // ends in a backslash
  WalkFolder* parent;
  std::vector<std::uint32_t> order;  // its place in search order: the places in each listing
  bool link;                         // entered through a link
  bool throughLink = false;          // a link lies on the way to it
  std::uint64_t listedIndex = 0;     // what its entry above told of its identity

  enum State : int { kWaiting, kTaken, kDone };
  std::atomic<int> state{kWaiting};

  // Written by the thread that reads the folder, before it is marked done.
  std::vector<std::shared_ptr<WalkFolder>> below;
  std::vector<std::string> matches;
  // Held while folders below it are still to be opened through it.
  std::unique_ptr<SearchFolder> open;
  std::atomic<std::size_t> unopened{0};
  // The real folder it is, where the drive can tell; and whether it was left unread because a
  // path earlier in search order had already reached that folder.
  std::optional<FolderIdentity> identity;
  bool skipped = false;

  std::string_view Name() const {
    if (!parent)
      return {};
    return std::string_view(path).substr(parent->path.size(),
                                         path.size() - parent->path.size() - 1);
  }
};
