#include "platform/FileSystem.h"

#include <string>

namespace {

// A folder read by listing everything in it, by its full path.
class ListedFolder : public SearchFolder {
 public:
  ListedFolder(FileSystem& drive, std::string_view path) : drive_(drive), path_(path) {}

  bool Read(FolderEntries& entries) override {
    entries.Clear();
    // "*" lists what "*.*" does where only it still fits.
    const std::string pattern = path_ + (path_.size() + 3 <= MaxPathLength ? "*.*" : "*");
    auto listing = drive_.List(pattern, faDirectory);
    if (!listing)
      return false;
    DirectoryEntry entry;
    while (listing->Next(entry))
      entries.Add(entry.name, entry.attributes);
    return true;
  }

 private:
  FileSystem& drive_;
  std::string path_;
};

}  // namespace

std::unique_ptr<SearchFolder> FileSystem::OpenFolder(SearchFolder*, std::string_view,
                                                     std::string_view path, bool) {
  return std::make_unique<ListedFolder>(*this, path);
}

std::optional<FolderIdentity> FileSystem::IdentityOf(std::string_view) {
  return std::nullopt;
}
