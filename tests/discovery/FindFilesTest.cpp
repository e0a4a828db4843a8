// The search of a drive for the client's files, on the memory drive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/memory/MemoryFileSystem.h"

namespace {

constexpr const char* kMask = "KelLauncher.INI";

std::vector<std::string> Paths(const TStringList& list) {
  return list.Items();
}

std::vector<std::string> Search(FileSystem& drive, const std::string& folder, bool recursive = true,
                                const std::string& mask = kMask) {
  TStringList found;
  FindFiles(drive, folder, mask, found, recursive);
  return Paths(found);
}

TEST(FindFiles, DeeperMatchesComeFirstAndEachFoldersOwnLast) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\KelLauncher.INI");  // made first, found last
  drive.AddFolder("C:\\A");
  drive.AddFile("C:\\A\\KelLauncher.INI");
  drive.AddFolder("C:\\A\\A1");
  drive.AddFile("C:\\A\\A1\\KelLauncher.INI");
  drive.AddFile("C:\\A\\A1\\other.txt");
  drive.AddFolder("C:\\B");
  drive.AddFile("C:\\B\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\A\\A1\\KelLauncher.INI", "C:\\A\\KelLauncher.INI",
                                      "C:\\B\\KelLauncher.INI", "C:\\KelLauncher.INI"}));
}

TEST(FindFiles, PathsHaveOneBackslashBeforeTheNameWhateverTheFolderEndsIn) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\KelLauncher.INI");
  drive.AddFile("C:\\Juegos\\Skarrow\\KelLauncher.INI");
  struct Case {
    const char* folder;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"C:\\", {"C:\\Juegos\\Skarrow\\KelLauncher.INI", "C:\\KelLauncher.INI"}},
      {"C:\\Juegos", {"C:\\Juegos\\Skarrow\\KelLauncher.INI"}},
      {"C:\\Juegos\\", {"C:\\Juegos\\Skarrow\\KelLauncher.INI"}},
      {"C:\\Juegos\\Skarrow", {"C:\\Juegos\\Skarrow\\KelLauncher.INI"}},
      {"C:\\Missing", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Search(drive, c.folder), c.paths) << c.folder;
}

TEST(FindFiles, WithoutRecursionOnlyTheFoldersOwnMatches) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\Sub\\KelLauncher.INI");
  drive.AddFile("C:\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\", false), std::vector<std::string>{"C:\\KelLauncher.INI"});
  EXPECT_EQ(Search(drive, "C:\\Sub", false), std::vector<std::string>{"C:\\Sub\\KelLauncher.INI"});
}

TEST(FindFiles, NamesMatchWithoutRegardToCaseAndAreGivenAsStored) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\a\\kellauncher.ini");
  drive.AddFile("C:\\b\\KELLAUNCHER.INI");
  drive.AddFile("C:\\b\\KelLauncher.INI.bak");
  drive.AddFile("C:\\b\\x.ini");
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\a\\kellauncher.ini", "C:\\b\\KELLAUNCHER.INI"}));
  EXPECT_EQ(Search(drive, "C:\\", true, "*.ini"),
            (std::vector<std::string>{"C:\\a\\kellauncher.ini", "C:\\b\\KELLAUNCHER.INI",
                                      "C:\\b\\x.ini"}));
}

TEST(FindFiles, SpecialFilesAreFoundAndSpecialFoldersEntered) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\KelLauncher.INI", "", faHidden | faSysFile | faReadOnly);
  drive.AddFolder("C:\\Hidden", faDirectory | faHidden);
  drive.AddFile("C:\\Hidden\\KelLauncher.INI");
  drive.AddFolder("C:\\System", faDirectory | faSysFile | faHidden);
  drive.AddFile("C:\\System\\KelLauncher.INI", "", faSysFile);
  drive.AddFolder("C:\\Locked", faDirectory | faReadOnly);
  drive.AddFile("C:\\Locked\\KelLauncher.INI", "", faReadOnly | faArchive);
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\Hidden\\KelLauncher.INI", "C:\\System\\KelLauncher.INI",
                                      "C:\\Locked\\KelLauncher.INI", "C:\\KelLauncher.INI"}));
}

TEST(FindFiles, AFolderNamedLikeTheMaskIsEnteredButNotListed) {
  MemoryFileSystem drive;
  drive.AddFolder("C:\\KelLauncher.INI");
  drive.AddFile("C:\\KelLauncher.INI\\KelLauncher.INI");
  drive.AddLink("C:\\kellauncher.ini.link", "C:\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\", true, "KelLauncher.INI*"),
            (std::vector<std::string>{"C:\\KelLauncher.INI\\KelLauncher.INI",
                                      "C:\\kellauncher.ini.link\\KelLauncher.INI"}));
}

TEST(FindFiles, EntriesAlreadyFoundStayInFront) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\Game\\KelLauncher.INI");
  TStringList found;
  found.Add("earlier");
  found.Add("C:\\Game\\KelLauncher.INI");
  FindFiles(drive, "C:\\", kMask, found, true);
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"earlier", "C:\\Game\\KelLauncher.INI",
                                                    "C:\\Game\\KelLauncher.INI"}));

  MemoryFileSystem empty;
  empty.AddFile("C:\\Game\\other.ini");
  FindFiles(empty, "C:\\", kMask, found, true);
  EXPECT_EQ(found.Count(), 3u);
}

TEST(FindFiles, FoldersThatCannotBeListedAreSkipped) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\Closed\\KelLauncher.INI");
  drive.RefuseListing("C:\\Closed");
  drive.AddFile("C:\\Closed2\\Deeper\\KelLauncher.INI");
  drive.RefuseListing("C:\\Closed2");
  drive.AddFile("C:\\Open\\KelLauncher.INI");
  drive.AddLink("C:\\Dangling", "C:\\Gone");
  drive.AddLink("C:\\Self", "C:\\Self\\Deeper");
  drive.AddFile("C:\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\Open\\KelLauncher.INI", "C:\\KelLauncher.INI"}));
}

TEST(FindFiles, AListingThatFailsKeepsWhatWasFoundBeforeIt) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\Games\\One\\KelLauncher.INI");
  drive.AddFile("C:\\Games\\Two\\KelLauncher.INI");
  drive.FailListingAfter("C:\\Games", 3);  // ".", "..", "One"
  EXPECT_EQ(Search(drive, "C:\\"), std::vector<std::string>{"C:\\Games\\One\\KelLauncher.INI"});
}

TEST(FindFiles, ALinkLoopEndsAtThePathLimit) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\a\\f.ini");
  drive.AddLink("C:\\a\\up", "C:\\a");
  const std::vector<std::string> paths = Search(drive, "C:\\", true, "f.ini");
  // "C:\a\" then "up\" for each turn of the loop, as long as "f.ini" still fits.
  const std::size_t turns = (MaxPathLength - std::string("C:\\a\\f.ini").size()) / 3;
  ASSERT_EQ(paths.size(), turns + 1);
  EXPECT_EQ(paths.back(), "C:\\a\\f.ini");
  std::string deepest = "C:\\a\\";
  for (std::size_t i = 0; i < turns; ++i)
    deepest += "up\\";
  EXPECT_EQ(paths.front(), deepest + "f.ini");
  EXPECT_LE(paths.front().size(), MaxPathLength);
}

TEST(FindFiles, OneListingIsOpenForEachLevelOfDepth) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\1\\2\\3\\4\\KelLauncher.INI");
  drive.AddFile("C:\\1\\side\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\").size(), 2u);
  EXPECT_EQ(drive.MostOpenListings(), 5);  // C:\, 1, 2, 3 and 4
  EXPECT_EQ(drive.OpenListings(), 0);
}

// A drive whose root lists a folder entry with an empty name, as a broken file system may.
class EmptyNameDrive : public FileSystem {
 public:
  std::unique_ptr<DirectoryListing> List(std::string_view, int) override {
    if (++listings > 10)
      return nullptr;  // the search went round in circles
    return std::make_unique<Listing>(std::vector<DirectoryEntry>{{"", faDirectory}, {"x.ini", 0}});
  }
  std::unique_ptr<ByteStream> OpenRead(std::string_view) override { return nullptr; }
  int listings = 0;

 private:
  class Listing : public DirectoryListing {
   public:
    explicit Listing(std::vector<DirectoryEntry> entries) : entries_(std::move(entries)) {}
    bool Next(DirectoryEntry& entry) override {
      if (next_ == entries_.size())
        return false;
      entry = entries_[next_++];
      return true;
    }

   private:
    std::vector<DirectoryEntry> entries_;
    std::size_t next_ = 0;
  };
};

TEST(FindFiles, EntriesWithoutANameAreNeitherEnteredNorFound) {
  EmptyNameDrive drive;
  EXPECT_EQ(Search(drive, "C:\\", true, "x.ini"), std::vector<std::string>{"C:\\x.ini"});
  EXPECT_EQ(drive.listings, 2);
}

}  // namespace
