// What only the Linux drive does: files that are no regular files, names and order as Windows
// shows them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/FileProfileReader.h"

namespace {

// The names of the folder `path` (ending in a backslash) as the drive search reads them.
std::vector<std::string> Names(FileSystem& drive, const std::string& path) {
  std::vector<std::string> names;
  auto folder = drive.OpenFolder(nullptr, "", path);
  FolderEntries entries;
  if (!folder || !folder->Read(entries))
    return names;
  for (std::size_t i = 0; i < entries.Count(); ++i)
    names.emplace_back(entries.Name(i));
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
  EXPECT_EQ(Names(drive, "C:\\"), std::vector<std::string>{"c.ini"});
}

TEST(PosixDrive, FoldersListInNtfsOrderWhateverOrderTheyWereMadeIn) {
  // In NTFS order: by upper case in UTF-16, then names equal but for case by their own form;
  // "\xC9" and "\xE9" are the folders made as "\xC3\x89" and "\xC3\xA9" (E and e acute). The
  // signs among the letters have no case: "\xD7" (times) stays before O stroke, "\xF7"
  // (divide) after o stroke, whose upper case it would be by its place.
  const std::vector<std::string> ordered = {".",    "..",   "A",    "a1",   "aB",  "ab", "b",
                                            "e",    "f",    "Z",    "[",    "_x",  "~",  "\xC9",
                                            "\xE9", "\xD7", "\xD8", "\xF8", "\xF7"};
  const std::vector<std::string> linuxNames = {
      "A",  "a1", "aB",       "ab",       "b",        "e",        "f",        "Z",       "[",
      "_x", "~",  "\xC3\x89", "\xC3\xA9", "\xC3\x97", "\xC3\x98", "\xC3\xB8", "\xC3\xB7"};
  for (unsigned seed : {1u, 2u, 3u}) {
    TempFolder folder;
    std::vector<std::string> made = linuxNames;
    std::shuffle(made.begin(), made.end(), std::mt19937(seed));
    for (const std::string& name : made)
      std::filesystem::create_directories(folder.Path() / "sub" / name);
    PosixFileSystem drive(folder.Path().string());
    EXPECT_EQ(Names(drive, "C:\\sub\\"), ordered) << seed;
  }
}

TEST(PosixDrive, NamesAreWindows1252BothWays) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "A\xC3\xB1o");
  std::ofstream(folder.Path() / "A\xC3\xB1o" / "\xE2\x82\xAC.ini") << "euro";
  PosixFileSystem drive(folder.Path().string());
  EXPECT_EQ(Names(drive, "C:\\"), std::vector<std::string>{"A\xF1o"});
  EXPECT_EQ(Names(drive, "C:\\A\xF1o\\"), (std::vector<std::string>{".", "..", "\x80.ini"}));
  auto stream = drive.OpenRead("C:\\A\xF1o\\\x80.ini");
  ASSERT_NE(stream, nullptr);
  char read[8] = {};
  EXPECT_EQ(stream->Read(read, sizeof read), 4u);
}

TEST(PosixDrive, NamesWindowsCouldNotHoldAreNotListed) {
  TempFolder folder;
  const char* unlisted[] = {
      "a<b", "a>b", "a:b", "a\"b", "a|b", "a?b", "a*b", "tab\tname", "dot.", "blank ", "\xFF",
      "\xC3", "\xC0\xAE",
      "a\xE0\x81\x9C"
      "b",
      "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "A\x6E\xCC\x83o",
      // C1 controls: Windows-1252 holds none of them (its bytes 0x80..0x9F are other characters)
      "\xC2\x80", "a\xC2\x85z", "\xC2\x98", "\xC2\x9F"};
  for (const char* name : unlisted)
    std::ofstream(folder.Path() / name).put('x');
  std::ofstream(folder.Path() / "kept").put('x');
  PosixFileSystem drive(folder.Path().string());
  EXPECT_EQ(Names(drive, "C:\\"), std::vector<std::string>{"kept"});
}

// The profile reader keeps a file it has read until the file's version changes: on the Linux
// drive its size or its change time, which no program can set back as it can the modified time.
TEST(PosixDrive, AKeptProfileIsReadAgainWhenItsSizeOrChangeTimeDiffers) {
  TempFolder folder;
  const std::filesystem::path file = folder.Path() / "KelLauncher.INI";
  const auto write = [&](const std::string& value) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[KelLauncher]\r\nIp=" << value;
  };
  const auto changed = [&] {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_ctim;
  };
  struct Rewrite {
    const char* what;
    const char* value;  // "first" is the file's first value
  };
  const Rewrite rewrites[] = {
      {"another size", "longer value"},
      {"the same size, changed later", "secnd"},
  };
  for (const Rewrite& rewrite : rewrites) {
    SCOPED_TRACE(rewrite.what);
    write("first");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    PosixFileSystem drive(folder.Path().string());
    FileProfileReader reader(drive);
    ASSERT_EQ(reader.ReadString("C:\\KelLauncher.INI", "KelLauncher", "Ip", ""), "first");
    // Rewritten in place until the clock the change time comes from has moved on, then given
    // its old modified time back.
    do {
      write(rewrite.value);
    } while (changed().tv_sec == before.st_ctim.tv_sec &&
             changed().tv_nsec == before.st_ctim.tv_nsec);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(reader.ReadString("C:\\KelLauncher.INI", "KelLauncher", "Ip", ""), rewrite.value);
  }
}

TEST(PosixDrive, TheKernelsOwnFileSystemsAreNotOpenedThroughALink) {
  TempFolder folder;
  std::filesystem::create_directory_symlink("/", folder.Path() / "root");
  PosixFileSystem drive(folder.Path().string());
  for (const char* path : {"C:\\root\\proc\\", "C:\\root\\sys\\", "C:\\root\\proc\\self\\"})
    EXPECT_EQ(drive.OpenFolder(nullptr, "", path, true), nullptr) << path;
  EXPECT_NE(drive.OpenFolder(nullptr, "", "C:\\root\\", true), nullptr);
  EXPECT_NE(drive.OpenFolder(nullptr, "", "C:\\root\\proc\\", false), nullptr);
}

}  // namespace
