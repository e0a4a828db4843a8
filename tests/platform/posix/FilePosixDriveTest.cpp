// What only the Linux drive does: files that are no regular files, names Windows cannot name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/PosixFileSystem.h"
#include "posix/TempFolder.h"

namespace {

std::vector<std::string> Names(FileSystem& drive, const std::string& pattern, int wanted,
                               std::vector<int>* attributes = nullptr) {
  std::vector<std::string> names;
  auto listing = drive.List(pattern, wanted);
  DirectoryEntry entry;
  while (listing && listing->Next(entry)) {
    names.push_back(entry.name);
    if (attributes)
      attributes->push_back(entry.attributes);
  }
  return names;
}

TEST(PosixDrive, OnlyRegularFilesOpenSoThatAPipeCannotHoldUpTheReader) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.Path() / "pipe.ini").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", folder.Path() / "zero.ini");
  PosixFileSystem drive(folder.Path().string());
  EXPECT_EQ(drive.OpenRead("C:\\pipe.ini"), nullptr);
  EXPECT_EQ(drive.OpenRead("C:\\zero.ini"), nullptr);
}

TEST(PosixDrive, NamesHoldingABackslashAreNotListed) {
  TempFolder folder;
  std::ofstream(folder.Path() / "a\\b.ini").put('x');
  std::ofstream(folder.Path() / "c.ini").put('x');
  PosixFileSystem drive(folder.Path().string());
  EXPECT_EQ(Names(drive, "C:\\*.ini", faAnyFile), std::vector<std::string>{"c.ini"});
}

TEST(PosixDrive, TheReadOnlyBitIsLeftOutWhenNotWanted) {
  TempFolder folder;
  std::ofstream(folder.Path() / "locked").put('x');
  ::chmod((folder.Path() / "locked").c_str(), 0444);
  PosixFileSystem drive(folder.Path().string());
  std::vector<int> full, cheap;
  Names(drive, "C:\\locked", faAnyFile, &full);
  Names(drive, "C:\\locked", faDirectory, &cheap);
  ASSERT_EQ(full.size(), 1u);
  ASSERT_EQ(cheap.size(), 1u);
  EXPECT_EQ(full[0], faArchive | faReadOnly);
  EXPECT_EQ(cheap[0], faArchive);
}

}  // namespace
