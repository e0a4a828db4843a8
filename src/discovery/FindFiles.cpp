#include "discovery/FindFiles.h"

#include "platform/api/FileSearch.h"
#include "platform/api/StringList.h"
#include "platform/seams/FileSystem.h"

namespace {

bool IsDots(const std::string& name) {
  return name == "." || name == "..";
}

// Searches `folder` (ending in a backslash). The one path buffer grows and shrinks with the
// descent; each level holds only its own open listing.
void SearchFolder(FileSystem& drive, std::string& folder, std::string_view mask, TStringList& found,
                  bool recursive) {
  const std::size_t length = folder.size();
  if (recursive) {
    folder += "*.*";
    FileSearch folders(drive, folder, faAnyFile, faDirectory);
    folder.resize(length);
    for (; folders.Found(); folders.Next()) {
      const DirectoryEntry& entry = folders.Current();
      // An empty name would search this folder again without end.
      if ((entry.attributes & faDirectory) == 0 || entry.name.empty() || IsDots(entry.name))
        continue;
      folder += entry.name;
      folder += '\\';
      SearchFolder(drive, folder, mask, found, recursive);
      folder.resize(length);
    }
  }

  folder += mask;
  FileSearch files(drive, folder, faAnyFile & ~faDirectory, 0);
  folder.resize(length);
  for (; files.Found(); files.Next()) {
    const std::string& name = files.Current().name;
    if (name.empty() || IsDots(name))
      continue;
    folder += name;
    found.Add(folder);
    folder.resize(length);
  }
}

}  // namespace

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive) {
  if (Folder.empty() || Folder.back() != '\\')
    Folder += '\\';
  SearchFolder(drive, Folder, Mask, Found, Recursive);
}
