// The search of a drive for the client's files, on the memory drive (and the Linux drive where
// its own rules count).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/FindFiles.h"
#include "discovery/ReadQueue.h"
#include "platform/api/StringList.h"
#include "platform/memory/MemoryFileSystem.h"

#ifndef _WIN32
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/WindowsFileName.h"
#endif

namespace {

// Each test builds a drive in memory, runs FindFiles on it and compares the whole list of paths,
// so the order is checked as strictly as the matches. Search starts from an empty list; the tests
// that need a filled list or a SearchControl call FindFiles themselves. Three drives defined here
// change what the search meets when it opens a folder: one gives a folder another identity, one
// lists an entry with an empty name, and one requests cancellation after a set number of openings.
constexpr const char* kMask = "KelLauncher.INI";

std::vector<std::string> Paths(const TStringList& list) {
  return list.Items();
}

// The default of four threads makes these tests also check that the order of the result does not
// depend on which thread finishes first.
std::vector<std::string> Search(FileSystem& drive, const std::string& folder, bool recursive = true,
                                const std::string& mask = kMask, unsigned threads = 4) {
  TStringList found;
  FindFiles(drive, folder, mask, found, recursive, threads);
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
  // The root's folders are finished before its own files count: A is entered, then A1, which gives
  // the first path; A's own file follows, then B's, then the root's.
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
  // The same file must come out with the same path for "C:\\Juegos" and "C:\\Juegos\\": a
  // backslash is added only where the folder lacks one. A folder that does not exist gives an
  // empty list.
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
  // The folder the search starts in is read in any case; the flag only keeps the search out of the
  // folders below it.
  EXPECT_EQ(Search(drive, "C:\\Sub", false), std::vector<std::string>{"C:\\Sub\\KelLauncher.INI"});
}

TEST(FindFiles, NamesMatchWithoutRegardToCaseAndAreGivenAsStored) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\a\\kellauncher.ini");
  drive.AddFile("C:\\b\\KELLAUNCHER.INI");
  // A mask without wildcards has to cover the whole name, so the ".bak" ending rules this file
  // out, under "*.ini" as well.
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
  // Folders come in the order they were added to the memory drive, not by name: System stands
  // before Locked. Attributes change neither this order nor what is found.
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\Hidden\\KelLauncher.INI", "C:\\System\\KelLauncher.INI",
                                      "C:\\Locked\\KelLauncher.INI", "C:\\KelLauncher.INI"}));
}

TEST(FindFiles, AFolderNamedLikeTheMaskIsEnteredButNotListed) {
  MemoryFileSystem drive;
  drive.AddFolder("C:\\KelLauncher.INI");
  drive.AddFile("C:\\KelLauncher.INI\\KelLauncher.INI");
  drive.AddLink("C:\\kellauncher.ini.link", "C:\\Other");
  drive.AddFile("C:\\Other\\KelLauncher.INI");  // first reached through the link
  // The star makes the mask fit the folder's name and the link's name too, so both would be listed
  // if the search did not take matches from files alone. C:\\Other is missing from the result
  // because its folder was already read through the link.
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
  // FindFiles appends to the list it is given and does not clear it or drop duplicates: the path
  // that was there before is expected twice, once from the caller and once from the search.
  FindFiles(drive, "C:\\", kMask, found, true);
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"earlier", "C:\\Game\\KelLauncher.INI",
                                                    "C:\\Game\\KelLauncher.INI"}));

  // A search without a match must leave the three entries of the first search as they are.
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
  // Deeper could be listed itself, but its name is known only from the listing of Closed2, so
  // refusing that one hides everything below it.
  drive.RefuseListing("C:\\Closed2");
  drive.AddFile("C:\\Open\\KelLauncher.INI");
  drive.AddLink("C:\\Dangling", "C:\\Gone");
  // This link's target leads through the link itself and so never resolves to a folder. Like the
  // dangling one, it must not end the search or hide the entries after it.
  drive.AddLink("C:\\Self", "C:\\Self\\Deeper");
  drive.AddFile("C:\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\"),
            (std::vector<std::string>{"C:\\Open\\KelLauncher.INI", "C:\\KelLauncher.INI"}));
}

TEST(FindFiles, AListingThatFailsKeepsWhatWasFoundBeforeIt) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\Games\\One\\KelLauncher.INI");
  drive.AddFile("C:\\Games\\Two\\KelLauncher.INI");
  // Two would be the fourth entry and is never seen. One was read before the failure and is still
  // entered, so a broken listing counts as far as it got.
  drive.FailListingAfter("C:\\Games", 3);  // ".", "..", "One"
  EXPECT_EQ(Search(drive, "C:\\"), std::vector<std::string>{"C:\\Games\\One\\KelLauncher.INI"});
}

// A memory drive on which one folder lies on a second volume, numbered there with the index
// that another folder has on the first, as two file systems may number their folders alike.
class TwoVolumeDrive : public MemoryFileSystem {
 public:
  // Call this once both folders exist, since their identities are looked up here and kept. The
  // base class is asked directly, because this class's own IdentityOf would already renumber.
  void PutOnOtherVolume(std::string_view folder, std::string_view sameIndexAs) {
    moved_ = MemoryFileSystem::IdentityOf(folder);
    const std::optional<FolderIdentity> index = MemoryFileSystem::IdentityOf(sameIndexAs);
    ASSERT_TRUE(moved_ && index);
    // Only the volume tells the moved folder from the other one: with C:\\c moved and C:\\a as the
    // model, both have the index of C:\\a. A search comparing indexes alone would take them for
    // the same folder.
    as_ = FolderIdentity{moved_->volume + 1, index->index};
  }

  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    std::unique_ptr<SearchFolder> folder =
        MemoryFileSystem::OpenFolder(parent, name, path, throughLink);
    // A folder that did not open stays null; wrapped, it would look opened, and Read would call
    // through a null pointer.
    if (!folder)
      return folder;
    return std::make_unique<Renumbered>(std::move(folder), *this);
  }
  // The identity asked for by path must agree with the one an opened folder reports, so both go
  // through Renumber.
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override {
    return Renumber(MemoryFileSystem::IdentityOf(path));
  }

 private:
  // Until PutOnOtherVolume has been called, moved_ is empty and every identity passes unchanged,
  // as does a missing one.
  std::optional<FolderIdentity> Renumber(std::optional<FolderIdentity> identity) const {
    return identity && moved_ && *identity == *moved_ ? as_ : identity;
  }

  // Owns the folder it wraps but only refers to the drive, which therefore has to outlive every
  // folder opened from it.
  class Renumbered : public SearchFolder {
   public:
    Renumbered(std::unique_ptr<SearchFolder> folder, const TwoVolumeDrive& drive)
        : folder_(std::move(folder)), drive_(drive) {}
    bool Read(FolderEntries& entries) override { return folder_->Read(entries); }
    std::optional<FolderIdentity> Identity() const override {
      return drive_.Renumber(folder_->Identity());
    }

   private:
    std::unique_ptr<SearchFolder> folder_;
    const TwoVolumeDrive& drive_;
  };

  std::optional<FolderIdentity> moved_;
  FolderIdentity as_;
};

// Folders are told by what they are, not by their names: a link to a folder already reached is
// not entered again, whether it leads back into the descent or elsewhere; the folder's files
// are found at the first path that reached it.
TEST(FindFiles, EachRealFolderIsReadAtTheFirstPathThatReachesIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;
    std::vector<std::string> paths;
    bool cOnOtherVolume = false;  // C:\c on a volume of its own, with the index of C:\a
  };
  const Case cases[] = {
      {"two links to the folder itself",
       {{"C:\\a\\x", "C:\\a"}, {"C:\\a\\y", "C:\\a"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\f.ini", "C:\\c\\f.ini", "C:\\f.ini"}},
      {"a link to the folder above",
       {{"C:\\a\\b\\up", "C:\\a"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\f.ini", "C:\\c\\f.ini", "C:\\f.ini"}},
      {"a link to the drive root",
       {{"C:\\a\\b\\top", "C:\\"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\f.ini", "C:\\c\\f.ini", "C:\\f.ini"}},
      {"links to folders reached before",
       {{"C:\\a\\toB", "C:\\a\\b"}, {"C:\\c\\toA", "C:\\a"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\f.ini", "C:\\c\\f.ini", "C:\\f.ini"}},
      {"two folders linked to each other: the second is first reached through the link",
       {{"C:\\a\\toC", "C:\\c"}, {"C:\\c\\toA", "C:\\a"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\toC\\f.ini", "C:\\a\\f.ini", "C:\\f.ini"}},
      {"a link to a folder not reached yet",
       {{"C:\\a\\b\\toC", "C:\\c"}},
       {"C:\\a\\b\\toC\\f.ini", "C:\\a\\b\\f.ini", "C:\\a\\f.ini", "C:\\f.ini"}},
      {"a link to a folder on another volume with the index of a folder above it",
       {{"C:\\a\\mnt", "C:\\c"}},
       {"C:\\a\\b\\f.ini", "C:\\a\\mnt\\f.ini", "C:\\a\\f.ini", "C:\\f.ini"},
       true},
  };
  for (const auto& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      TwoVolumeDrive drive;
      drive.AddFile("C:\\a\\b\\f.ini");
      drive.AddFile("C:\\a\\f.ini");
      drive.AddFolder("C:\\c");
      // The links are added after b and so are listed after it. With C:\\a and C:\\c linked to
      // each other, b's file comes first, then C:\\a\\toC\\f.ini; toA leads back to C:\\a and is
      // not entered, and C:\\c itself is passed over later as already read.
      for (const auto& [link, target] : c.links)
        drive.AddLink(link, target);
      drive.AddFile("C:\\c\\f.ini");
      drive.AddFile("C:\\f.ini");
      // This has to follow the building of the tree, because both folders must have an identity by
      // then.
      if (c.cOnOtherVolume)
        drive.PutOnOtherVolume("C:\\c\\", "C:\\a\\");
      std::vector<std::string> paths = Search(drive, "C:\\", true, "f.ini", threads);
      EXPECT_EQ(paths, c.paths) << c.what << ", threads: " << threads;
    }
  }
}

// Windows lists a pattern of at most 259 characters: a match counts only where its path (the
// folder and the mask) fits, and a folder one character deeper still holds none. On the Linux
// drive the limit counts Windows characters, not the bytes of the Linux names ("\xF1" is two).
TEST(FindFiles, MatchesCountOnlyWhereTheirPathFitsThePathLimit) {
  const std::string above = "C:\\" + std::string(120, '\xF1') + "\\";
  const std::string fits = above + std::string(129, 'b') + "\\f.ini";
  const std::string longer = above + std::string(130, 'c') + "\\f.ini";
  ASSERT_EQ(fits.size(), 259u);
  ASSERT_EQ(longer.size(), 260u);
  MemoryFileSystem memory;
  memory.AddFile(fits);
  memory.AddFile(longer);
  EXPECT_EQ(Search(memory, "C:\\", true, "f.ini"), std::vector<std::string>{fits});
#ifndef _WIN32
  TempFolder folder;
  for (const std::string& path : {fits, longer}) {
    std::string linux = folder.Path().string();
    AppendUtf8(path.substr(2), linux);
    std::replace(linux.begin() + static_cast<std::ptrdiff_t>(folder.Path().string().size()),
                 linux.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(linux).parent_path());
    std::ofstream(linux) << "[KelLauncher]\r\n";
  }
  PosixFileSystem posix(folder.Path().string());
  EXPECT_EQ(Search(posix, "C:\\", true, "f.ini"), std::vector<std::string>{fits});
  EXPECT_NE(posix.OpenRead(fits), nullptr);  // and it opens, to be read as an installation
#endif
}

TEST(FindFiles, EachFoldersListingIsClosedBeforeTheFoldersBelowAreRead) {
  MemoryFileSystem drive;
  drive.AddFile("C:\\1\\2\\3\\4\\KelLauncher.INI");
  drive.AddFile("C:\\1\\side\\KelLauncher.INI");
  EXPECT_EQ(Search(drive, "C:\\", true, kMask, 1).size(), 2u);
  EXPECT_EQ(drive.MostOpenListings(), 1);
  EXPECT_EQ(drive.OpenListings(), 0);
}

// A drive whose root lists a folder entry with an empty name, as a broken file system may.
class EmptyNameDrive : public FileSystem {
 public:
  // The path is ignored and every opening gives the same entries, so entering the nameless folder
  // would lead to the same listing again without end. The limit turns such a loop into a failed
  // count instead of a test that hangs.
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder*, std::string_view, std::string_view,
                                           bool) override {
    if (++listings > 10)
      return nullptr;  // the search went round in circles
    return std::make_unique<Folder>();
  }
  std::unique_ptr<ByteStream> OpenRead(std::string_view) override { return nullptr; }
  int listings = 0;

 private:
  class Folder : public SearchFolder {
   public:
    bool Read(FolderEntries& entries) override {
      entries.Clear();
      entries.Add("", faDirectory);
      entries.Add("x.ini", 0);
      return true;
    }
  };
};

TEST(FindFiles, EntriesWithoutANameAreNeitherEnteredNorFound) {
  EmptyNameDrive drive;
  EXPECT_EQ(Search(drive, "C:\\", true, "x.ini"), std::vector<std::string>{"C:\\x.ini"});
  EXPECT_EQ(drive.listings, 1);  // one listing gives the folders and the matches
}

// A memory drive that asks the search to stop once it has opened `stopAfter` folders.
class StoppingDrive : public MemoryFileSystem {
 public:
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    // The counter is atomic, so exactly one opening gets the number stopAfter even with several
    // threads. That folder is still opened, as the request is only a flag the search looks at.
    // With stopAfter at 0 it is never set, since the first opening already counts as 1.
    if (++opened == stopAfter)
      control.cancelled = true;
    return MemoryFileSystem::OpenFolder(parent, name, path, throughLink);
  }
  SearchControl control;
  std::atomic<int> opened{0};
  int stopAfter = 0;
};

TEST(FindFiles, CountsTheFoldersReadAndStopsWhenCancelled) {
  for (unsigned threads : {1u, 4u}) {
    StoppingDrive drive;
    for (int i = 0; i < 200; ++i)
      drive.AddFile("C:\\F" + std::to_string(1000 + i) + "\\KelLauncher.INI");
    TStringList found;
    FindFiles(drive, "C:\\", kMask, found, true, threads, &drive.control);
    EXPECT_EQ(found.Count(), 200u) << threads;
    // The 200 folders and the drive root itself make 201.
    EXPECT_EQ(drive.control.foldersRead.load(), 201u) << threads;

    StoppingDrive stopped;
    for (int i = 0; i < 200; ++i)
      stopped.AddFile("C:\\F" + std::to_string(1000 + i) + "\\KelLauncher.INI");
    // The root is the first opening, so the request comes with the twentieth folder, far from the
    // 201 there are. The bound of 100 leaves room for threads already at work, yet a search that
    // ignored the request would exceed it.
    stopped.stopAfter = 20;
    TStringList partial;
    FindFiles(stopped, "C:\\", kMask, partial, true, threads, &stopped.control);
    // Threads may have taken a few more folders before they saw the request.
    EXPECT_LT(stopped.control.foldersRead.load(), 100u) << threads;
    EXPECT_LT(partial.Count(), 100u) << threads;

    StoppingDrive before;
    before.AddFile("C:\\A\\KelLauncher.INI");
    // With the request made before the start, not even the root may be opened.
    before.control.cancelled = true;
    TStringList none;
    FindFiles(before, "C:\\", kMask, none, true, threads, &before.control);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(before.opened.load(), 0) << threads;
  }
}

// A memory drive on which the reading of one folder waits until the test lets it go.
class HeldFolderDrive : public MemoryFileSystem {
 public:
  explicit HeldFolderDrive(std::string heldFolder) : held_(std::move(heldFolder)) {}

  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    std::unique_ptr<SearchFolder> folder =
        MemoryFileSystem::OpenFolder(parent, name, path, throughLink);
    opened.fetch_add(1);
    if (!folder || path != held_)
      return folder;
    return std::make_unique<Held>(std::move(folder), *this);
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    releasedChanged_.notify_all();
  }
  std::atomic<std::size_t> opened{0};

 private:
  class Held : public SearchFolder {
   public:
    Held(std::unique_ptr<SearchFolder> folder, HeldFolderDrive& drive)
        : folder_(std::move(folder)), drive_(drive) {}
    bool Read(FolderEntries& entries) override {
      std::unique_lock lock(drive_.mutex_);
      drive_.releasedChanged_.wait(lock, [&] { return drive_.released_; });
      return folder_->Read(entries);
    }
    std::optional<FolderIdentity> Identity() const override { return folder_->Identity(); }

   private:
    std::unique_ptr<SearchFolder> folder_;
    HeldFolderDrive& drive_;
  };

  std::string held_;
  std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
};

// While one folder takes long to read, the other readers read on only so far ahead of it, and
// the search then ends with everything found: what the search holds stays bounded whatever the
// tree, whichever thread came to the slow folder, the output or a reader.
TEST(FindFiles, ReadersGoOnlySoFarAheadOfAFolderSlowToRead) {
  constexpr unsigned kThreads = 8;
  const std::size_t mostAhead = ReadQueue::MostAhead(kThreads);
  const std::size_t folders = 3 * mostAhead;
  HeldFolderDrive drive("C:\\A\\");
  drive.AddFile("C:\\A\\KelLauncher.INI");
  for (std::size_t i = 0; i < folders; ++i)
    drive.AddFile("C:\\B\\F" + std::to_string(100000 + i) + "\\KelLauncher.INI");
  TStringList found;
  std::thread search([&] { FindFiles(drive, "C:\\", kMask, found, true, kThreads); });
  // Until the readers have stopped, or have gone too far: how long this takes is no matter.
  std::size_t opened = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::size_t now = drive.opened.load();
    if (now == opened || now > mostAhead + kThreads + 3)
      break;
    opened = now;
  }
  EXPECT_LE(drive.opened.load(), mostAhead + kThreads + 3);
  drive.Release();
  search.join();
  EXPECT_EQ(found.Count(), folders + 1);
}

}  // namespace
