#include "discovery/FindFiles.h"

#include "discovery/FindFilesWalk.h"
#include "platform/seams/FileSystem.h"

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, ReaderRange readers, SearchControl* control) {
  if (Folder.empty() || Folder.back() != '\\')
    Folder += '\\';
  const WalkRules rules{Wildcard(Mask), Mask.size(), Recursive};
  WalkFolders(drive, std::move(Folder), rules, Found, readers, control);
}

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive, unsigned threads, SearchControl* control) {
  FindFiles(drive, std::move(Folder), Mask, Found, Recursive, ReaderRange{threads, threads},
            control);
}

void FindFiles(FileSystem& drive, std::string Folder, std::string_view Mask, TStringList& Found,
               bool Recursive) {
  FindFiles(drive, std::move(Folder), Mask, Found, Recursive, SearchReaderRange(drive));
}
