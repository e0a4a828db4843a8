// The drive search where many links lead to the same folders: each real folder is read once,
// and its files are found at the first path that reached it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/memory/MemoryFileSystem.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#endif

namespace {

// A memory drive that counts how often each real folder is read, one call at a time.
class CountingDrive : public MemoryFileSystem {
 public:
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    auto folder = MemoryFileSystem::OpenFolder(parent, name, path, throughLink);
    if (!folder)
      return nullptr;
    return std::make_unique<Counted>(std::move(folder), *this);
  }
  bool ReadsConcurrently() const override { return false; }

  // Real folders read more than once, and how many were read.
  std::vector<std::uint64_t> ReadAgain() const {
    std::vector<std::uint64_t> again;
    for (const auto& [index, count] : reads_) {
      if (count > 1)
        again.push_back(index);
    }
    return again;
  }
  std::size_t FoldersRead() const { return reads_.size(); }

 private:
  class Counted : public SearchFolder {
   public:
    Counted(std::unique_ptr<SearchFolder> folder, CountingDrive& drive)
        : folder_(std::move(folder)), drive_(drive) {}
    bool Read(FolderEntries& entries) override {
      {
        std::lock_guard lock(drive_.mutex_);
        ++drive_.reads_[folder_->Identity()->index];
      }
      return folder_->Read(entries);
    }
    std::optional<FolderIdentity> Identity() const override { return folder_->Identity(); }

   private:
    std::unique_ptr<SearchFolder> folder_;
    CountingDrive& drive_;
  };

  std::mutex mutex_;
  std::map<std::uint64_t, int> reads_;
};

std::vector<std::string> Search(FileSystem& drive, unsigned threads, const char* mask = "f.ini") {
  TStringList found;
  FindFiles(drive, "C:\\", mask, found, true, threads);
  return found.Items();
}

std::string Level(int i) {
  return "C:\\chain\\L" + std::to_string(100 + i);
}

// A chain of real folders side by side, each holding `fan` links to the next and a file. Every
// way through the links is another path to the same folders: fan^levels of them.
template <class Drive>
void MakeFan(Drive& drive, int fan, int levels) {
  for (int i = 0; i <= levels; ++i) {
    drive.AddFolder(Level(i));
    drive.AddFile(Level(i) + "\\f.ini");
    for (int link = 0; link < fan && i < levels; ++link)
      drive.AddLink(Level(i) + "\\x" + std::to_string(link), Level(i + 1));
  }
}

TEST(FindFilesLinks, LinkFansCostOneReadingOfEachRealFolder) {
  struct Case {
    int fan;
    int levels;
  };
  for (const Case c : {Case{1, 3}, Case{2, 40}, Case{3, 20}, Case{7, 8}}) {
    CountingDrive drive;
    MakeFan(drive, c.fan, c.levels);
    const std::vector<std::string> found = Search(drive, 4);
    EXPECT_TRUE(drive.ReadAgain().empty()) << c.fan << " links over " << c.levels;
    // The drive root, "chain" and each level.
    EXPECT_EQ(drive.FoldersRead(), static_cast<std::size_t>(c.levels) + 3);
    // Each level's file at the first way there: through the first link of each level above.
    std::vector<std::string> expected;
    for (int depth = c.levels; depth >= 0; --depth) {
      std::string path = Level(0) + "\\";
      for (int i = 0; i < depth; ++i)
        path += "x0\\";
      expected.push_back(path + "f.ini");
    }
    EXPECT_EQ(found, expected) << c.fan << " links over " << c.levels;

    // Read on several threads at once, the result is the same.
    MemoryFileSystem shared;
    MakeFan(shared, c.fan, c.levels);
    for (unsigned threads : {1u, 4u, 8u})
      EXPECT_EQ(Search(shared, threads), expected) << c.fan << ", threads " << threads;
  }
}

// Wine's user folders, where the home folder has none of its own: each is a link to the home
// folder, which is nowhere else on the drive.
constexpr const char* kUserFolders[] = {"Desktop",  "Documents", "Downloads", "Music",
                                        "Pictures", "Templates", "Videos"};

TEST(FindFilesLinks, WineUserFoldersLeadingToTheHomeFolderReadItOnce) {
  CountingDrive drive;
  drive.AddFolder("C:\\users\\me\\AppData\\Roaming");
  for (const char* name : kUserFolders)
    drive.AddLink(std::string("C:\\users\\me\\") + name, "C:\\unix\\home\\me");
  drive.AddFile("C:\\users\\Public\\Documents\\KelLauncher.INI");
  // The home folder, reached only by the links (Wine shows it on another drive).
  drive.AddFile("C:\\unix\\home\\me\\Games\\Skarrow\\KelLauncher.INI");
  drive.AddFile("C:\\unix\\home\\me\\KelLauncher.INI");
  drive.RefuseListing("C:\\unix");
  const std::vector<std::string> found = Search(drive, 4, "KelLauncher.INI");
  EXPECT_EQ(found,
            (std::vector<std::string>{"C:\\users\\me\\Desktop\\Games\\Skarrow\\KelLauncher.INI",
                                      "C:\\users\\me\\Desktop\\KelLauncher.INI",
                                      "C:\\users\\Public\\Documents\\KelLauncher.INI"}));
  EXPECT_TRUE(drive.ReadAgain().empty());
}

#ifndef _WIN32
// The Linux drive, counting how often each real folder (device and inode) is read.
class CountingPosixDrive : public FileSystem {
 public:
  explicit CountingPosixDrive(std::string folder) : drive_(std::move(folder)) {}
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override {
    return drive_.OpenRead(path);
  }
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    auto* above = dynamic_cast<Counted*>(parent);
    auto folder =
        drive_.OpenFolder(above ? above->Inner() : nullptr, above ? name : "", path, throughLink);
    if (!folder)
      return nullptr;
    return std::make_unique<Counted>(std::move(folder), *this);
  }
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override {
    return drive_.IdentityOf(path);
  }
  bool ReadsConcurrently() const override { return true; }

  int ReadsOf(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
      return -1;
    const std::lock_guard lock(mutex_);
    return reads_[{static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino)}];
  }

 private:
  class Counted : public SearchFolder {
   public:
    Counted(std::unique_ptr<SearchFolder> folder, CountingPosixDrive& drive)
        : folder_(std::move(folder)), drive_(drive) {}
    SearchFolder* Inner() const { return folder_.get(); }
    bool Read(FolderEntries& entries) override {
      if (const auto identity = folder_->Identity()) {
        const std::lock_guard lock(drive_.mutex_);
        ++drive_.reads_[{identity->volume, identity->index}];
      }
      return folder_->Read(entries);
    }
    std::optional<FolderIdentity> Identity() const override { return folder_->Identity(); }

   private:
    std::unique_ptr<SearchFolder> folder_;
    CountingPosixDrive& drive_;
  };

  PosixFileSystem drive_;
  std::mutex mutex_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, int> reads_;
};

TEST(FindFilesLinks, OnLinuxUserFoldersLeadingToTheHomeFolderReadItOnce) {
  TempFolder outer;
  const std::filesystem::path home = outer.Path() / "home";
  const std::filesystem::path drive = outer.Path() / "drive_c";
  std::filesystem::create_directories(home / "Games" / "Skarrow");
  std::filesystem::create_directories(home / ".cache" / "one");
  std::ofstream(home / "Games" / "Skarrow" / "KelLauncher.INI").put('x');
  std::filesystem::create_directories(drive / "users" / "me" / "AppData");
  for (const char* name : kUserFolders)
    std::filesystem::create_directory_symlink(home, drive / "users" / "me" / name);
  // The drive root, users, me, AppData: one path each; the home folder, .cache, one, Games and
  // Skarrow: one through each link.
  const std::filesystem::path once[] = {drive, drive / "users", drive / "users" / "me",
                                        drive / "users" / "me" / "AppData"};
  const std::filesystem::path linked[] = {home, home / ".cache", home / ".cache" / "one",
                                          home / "Games", home / "Games" / "Skarrow"};
  constexpr int kPaths = static_cast<int>(std::size(kUserFolders));
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    CountingPosixDrive posix(drive.string());
    SearchControl control;
    TStringList found;
    FindFiles(posix, "C:\\", "KelLauncher.INI", found, true, threads, &control);
    EXPECT_EQ(found.Items(),
              std::vector<std::string>{"C:\\users\\me\\Desktop\\Games\\Skarrow\\KelLauncher.INI"});
    for (const auto& folder : once)
      EXPECT_EQ(posix.ReadsOf(folder), 1) << folder;
    for (const auto& folder : linked) {
      // Alone, the search reads each real folder once. Threads that read ahead may read one
      // again at an earlier path, never twice at one path: never once for every way to it.
      if (threads == 1)
        EXPECT_EQ(posix.ReadsOf(folder), 1) << folder;
      else
        EXPECT_TRUE(posix.ReadsOf(folder) >= 1 && posix.ReadsOf(folder) < kPaths) << folder;
    }
    if (threads == 1)
      EXPECT_EQ(control.foldersRead.load(), std::size(once) + std::size(linked));
  }
}
#endif

}  // namespace
