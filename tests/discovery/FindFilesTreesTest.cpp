// The drive search on generated trees: any number of threads finds what one thread finds, in
// the same order; and on real Linux folders, links that loop end the search.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/memory/MemoryFileSystem.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/WindowsFileName.h"
#endif

namespace {

constexpr const char* kMask = "KelLauncher.INI";

std::vector<std::string> Search(FileSystem& drive, unsigned threads,
                                const std::string& folder = "C:\\") {
  TStringList found;
  FindFiles(drive, folder, kMask, found, true, threads);
  return found.Items();
}

// A tree to build on some drive; paths are Windows paths below C:\ without the "C:\".
class TreeMaker {
 public:
  virtual ~TreeMaker() = default;
  virtual void Folder(const std::string& path, bool hidden) = 0;
  virtual void File(const std::string& path) = 0;
  virtual void Link(const std::string& path, const std::string& target) = 0;
  virtual void Refuse(const std::string& path) = 0;  // where the drive can
};

// Folders up to six deep with hidden and refused ones, names with Windows-1252 letters, a
// folder named like the mask, matches in mixed case, links to ancestors, to themselves and
// across the tree.
void MakeTree(TreeMaker& maker, unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> names = {"Juegos",        "A\xF1o", "Dise\xF1o", "x",
                                          "Program Files", "a.b",    "\x80uro",   "KelLauncher.INI",
                                          "deep",          "z"};
  const std::vector<std::string> matches = {"KelLauncher.INI", "kellauncher.ini", "KELLAUNCHER.INI",
                                            "other.ini"};
  std::vector<std::string> folders = {""};
  for (int i = 0; i < 300; ++i) {
    const std::string parent = folders[random() % folders.size()];
    if (std::count(parent.begin(), parent.end(), '\\') >= 6)
      continue;
    std::string name = names[random() % names.size()] + std::to_string(i % 7);
    const bool hidden = random() % 8 == 0;
    if (hidden)
      name = "." + name;
    const std::string path = parent + name + "\\";
    maker.Folder(path.substr(0, path.size() - 1), hidden);
    folders.push_back(path);
    if (random() % 3 == 0)
      maker.File(path + matches[random() % matches.size()]);
    if (random() % 25 == 0)
      maker.Refuse(path.substr(0, path.size() - 1));
  }
  for (int i = 0; i < 12; ++i) {
    const std::string at = folders[1 + random() % (folders.size() - 1)];
    const std::string target = folders[random() % folders.size()];
    maker.Link(at + "link" + std::to_string(i),
               target.empty() ? "" : target.substr(0, target.size() - 1));
  }
  maker.File(matches[0]);
}

class MemoryMaker : public TreeMaker {
 public:
  void Folder(const std::string& path, bool hidden) override {
    drive.AddFolder("C:\\" + path, faDirectory | (hidden ? faHidden : 0));
  }
  void File(const std::string& path) override { drive.AddFile("C:\\" + path); }
  void Link(const std::string& path, const std::string& target) override {
    drive.AddLink("C:\\" + path, "C:\\" + target);
  }
  void Refuse(const std::string& path) override { drive.RefuseListing("C:\\" + path); }

  MemoryFileSystem drive;
};

TEST(FindFilesTrees, AnyNumberOfThreadsFindsWhatOneFindsInTheSameOrder) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    MemoryMaker maker;
    MakeTree(maker, seed);
    const std::vector<std::string> alone = Search(maker.drive, 1);
    ASSERT_FALSE(alone.empty());
    for (unsigned threads : {2u, 8u, 8u, 8u})
      EXPECT_EQ(Search(maker.drive, threads), alone) << "seed " << seed << ", threads " << threads;
  }
}

#ifndef _WIN32
// Real folders; the Windows names are written in UTF-8, links are symbolic links.
class PosixMaker : public TreeMaker {
 public:
  explicit PosixMaker(std::filesystem::path root) : root_(std::move(root)) {}
  void Folder(const std::string& path, bool) override {
    std::filesystem::create_directories(Linux(path));
  }
  void File(const std::string& path) override { std::ofstream(Linux(path)).put('x'); }
  void Link(const std::string& path, const std::string& target) override {
    std::error_code ignored;
    std::filesystem::create_directory_symlink(Linux(target), Linux(path), ignored);
  }
  void Refuse(const std::string&) override {}  // tests run as root

 private:
  std::filesystem::path Linux(const std::string& path) const {
    std::string linux;
    AppendUtf8(path, linux);
    for (char& c : linux) {
      if (c == '\\')
        c = '/';
    }
    return root_ / linux;
  }
  std::filesystem::path root_;
};

TEST(FindFilesTrees, OnLinuxFoldersToo) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    TempFolder folder;
    PosixMaker maker(folder.Path());
    MakeTree(maker, seed);
    PosixFileSystem drive(folder.Path().string());
    const std::vector<std::string> alone = Search(drive, 1);
    ASSERT_FALSE(alone.empty());
    for (unsigned threads : {4u, 8u})
      EXPECT_EQ(Search(drive, threads), alone) << "seed " << seed << ", threads " << threads;
  }
}

// Each loop ends, and every real file is found once, at the first path that reaches it.
TEST(FindFilesTrees, LinksThatLoopOnLinuxEndTheSearch) {
  TempFolder outer;
  const std::filesystem::path drive = outer.Path() / "drive_c";
  std::filesystem::create_directories(drive / "a" / "b");
  std::ofstream(outer.Path() / "KelLauncher.INI").put('x');  // beside the drive folder
  std::ofstream(drive / "a" / "b" / "KelLauncher.INI").put('x');
  std::ofstream(drive / "a" / "KelLauncher.INI").put('x');
  std::filesystem::create_directory_symlink(".", drive / "a" / "dot1");
  std::filesystem::create_directory_symlink(".", drive / "a" / "dot2");
  std::filesystem::create_directory_symlink("..", drive / "a" / "b" / "up");
  std::filesystem::create_directory_symlink(outer.Path(), drive / "outside");
  PosixFileSystem posix(drive.string());
  const std::vector<std::string> expected = {
      "C:\\a\\b\\KelLauncher.INI",
      "C:\\a\\KelLauncher.INI",
      // Through the link out of the drive, the drive folder is the drive itself, read before.
      "C:\\outside\\KelLauncher.INI",
  };
  for (unsigned threads : {1u, 4u})
    EXPECT_EQ(Search(posix, threads), expected) << threads;
}
#endif

}  // namespace
