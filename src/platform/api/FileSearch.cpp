#include "platform/api/FileSearch.h"

namespace {
// The bits that leave an entry out unless the mask holds them.
constexpr int kSpecial = faHidden | faSysFile | faVolumeID | faDirectory;
}  // namespace

FileSearch::FileSearch(FileSystem& drive, std::string_view pattern, int attr, int wanted)
    : listing_(drive.List(pattern, wanted | kSpecial)), excluded_(kSpecial & ~attr) {
  if (listing_)
    Advance();
}

FileSearch::~FileSearch() = default;

void FileSearch::Next() {
  if (listing_)
    Advance();
}

void FileSearch::Advance() {
  while (listing_->Next(current_)) {
    if ((current_.attributes & excluded_) == 0)
      return;
  }
  listing_.reset();
}
