// What a folder's reading gives the drive search, the same on every drive backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conformance/FileListingBackend.h"
#include "platform/seams/FileSystem.h"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// Name and attribute bits of every entry of a folder's reading, in the order read.
Entries Listed(const FolderEntries& entries) {
  // The names are copied into strings, so the result stays good when the same FolderEntries is
  // read into again.
  Entries seen;
  for (std::size_t i = 0; i < entries.Count(); ++i)
    seen.emplace_back(std::string(entries.Name(i)), entries.Attributes(i));
  return seen;
}

// The folder `path` (ending in a backslash) opened by its path and read; nothing when it cannot
// be opened or its reading cannot start.
std::optional<Entries> Read(FileSystem& drive, const std::string& path) {
  // With no folder above and no name, the path alone says what to open.
  auto folder = drive.OpenFolder(nullptr, "", path);
  FolderEntries entries;
  // Backends may notice an unreadable folder on opening or on reading; both become the same empty
  // result, so the tests need not tell them apart.
  if (!folder || !folder->Read(entries))
    return std::nullopt;
  return Listed(entries);
}

// A failed reading gives an empty list here, just as a folder without entries would. Tests for
// which the difference matters look at the optional first.
std::vector<std::string> Names(const std::optional<Entries>& entries) {
  std::vector<std::string> names;
  for (const auto& [name, attributes] : entries.value_or(Entries{}))
    names.push_back(name);
  return names;
}

// For checks that must hold whatever order the backend reads in. The sort goes by character code,
// which puts the dot names before letters.
std::vector<std::string> SortedNames(const std::optional<Entries>& entries) {
  std::vector<std::string> names = Names(entries);
  std::sort(names.begin(), names.end());
  return names;
}

// The tests look names up with operator[], which gives 0 for an entry that was not read; a check
// that expects clear bits therefore needs another one that the entry is there.
std::map<std::string, int> AttributesOf(const std::optional<Entries>& entries) {
  std::map<std::string, int> attributes;
  for (const auto& [name, bits] : entries.value_or(Entries{}))
    attributes[name] = bits;
  return attributes;
}

// Hidden and system entries are read like any other: leaving them out is the search's business.
TEST_P(FileListingConformance, EveryEntryIsReadWithItsAttributes) {
  tree->Folder("sub");
  tree->File("plain.txt");
  tree->File(".hidden");
  tree->File("locked");
  tree->File("sys");
  ASSERT_TRUE(tree->SetAttributes("locked", faReadOnly));
  // Not each backend can give the system bit, so the answer is kept and the check further down
  // depends on it.
  const bool system = tree->SetAttributes("sys", faSysFile);
  // At("") is the base folder with a backslash at its end, the form that Read asks for.
  const auto read = Read(tree->Drive(), tree->At(""));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(SortedNames(read),
            (std::vector<std::string>{".", "..", ".hidden", "locked", "plain.txt", "sub", "sys"}));
  std::map<std::string, int> attributes = AttributesOf(read);
  // Just the bits that matter are compared, so a backend is free to set others, such as the
  // archive bit.
  EXPECT_EQ(attributes["sub"] & (faDirectory | faHidden | faSymLink), faDirectory);
  EXPECT_EQ(attributes["plain.txt"] & (faDirectory | faHidden | faReadOnly | faSysFile), 0);
  EXPECT_EQ(attributes[".hidden"] & (faDirectory | faHidden), faHidden);
  // The read-only bit may be left clear, but a read-only file stays a file.
  EXPECT_EQ(attributes["locked"] & (faDirectory | faHidden), 0);
  if (system) {
    EXPECT_EQ(attributes["sys"] & (faDirectory | faSysFile), faSysFile);
  }
  EXPECT_EQ(attributes["."] & faDirectory, faDirectory);
  EXPECT_EQ(attributes[".."] & faDirectory, faDirectory);
}

TEST_P(FileListingConformance, DotEntriesBelongToFoldersButNotToTheDriveRoot) {
  tree->Folder("sub");
  EXPECT_EQ(Names(Read(tree->Drive(), tree->At("sub\\"))), (std::vector<std::string>{".", ".."}));
  // This is the root of the drive, above the test's own folder, so its other entries are not known
  // here.
  const auto root = Read(tree->Drive(), "C:\\");
  ASSERT_TRUE(root.has_value());
  const std::vector<std::string> names = Names(root);
  // The root holds at least the way to the base folder; an empty list would make the loop below
  // prove nothing.
  EXPECT_FALSE(names.empty());
  if (GetParam().rootDots)
    return;
  for (const std::string& name : names) {
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
}

TEST_P(FileListingConformance, WhatIsNoFolderCannotBeRead) {
  tree->Folder("sub");
  tree->File("file.txt");
  // Three ways to have no folder: a missing name, a file's name used as a folder, and a missing
  // name below a folder that exists.
  for (const std::string& path :
       {tree->At("missing\\"), tree->At("file.txt\\"), tree->At("sub\\missing\\")})
    EXPECT_EQ(Read(tree->Drive(), path), std::nullopt) << path;
}

TEST_P(FileListingConformance, AFolderWhosePathFillsThePathLimitIsRead) {
  // Two nested folders make room; the last one's name fills its path, backslash included, to
  // the longest path the search reads.
  const std::string deep = std::string(100, 'd') + "\\" + std::string(100, 'e');
  tree->Folder(deep);
  // The 2 stands for the backslashes before and after the last name. With the base "C:\ft", the
  // folders above take 5 + 1 + 201 = 207 characters, which leaves MaxPathLength - 209 for the
  // name.
  const std::size_t room = MaxPathLength - tree->At(deep).size() - 2;
  // The subtraction is unsigned: a base too long for the limit would wrap round to a huge number,
  // which this catches before a name of that length is made.
  ASSERT_LT(room, MaxPathLength);
  const std::string last = deep + "\\" + std::string(room, 'f');
  tree->Folder(last);
  // This file's own path is longer than the limit, which holds for the folder being read and not
  // for the entries in it.
  tree->File(last + "\\g");
  const std::string path = tree->At(last) + "\\";
  ASSERT_EQ(path.size(), MaxPathLength);
  EXPECT_EQ(Names(Read(tree->Drive(), path)), (std::vector<std::string>{".", "..", "g"}));
  // And through the folder above it.
  auto above = tree->Drive().OpenFolder(nullptr, "", tree->At(deep) + "\\");
  ASSERT_NE(above, nullptr);
  // Here the folder is named relative to the one above, and its full path is passed along as well.
  auto folder = tree->Drive().OpenFolder(above.get(), std::string(room, 'f'), path);
  ASSERT_NE(folder, nullptr);
  FolderEntries entries;
  ASSERT_TRUE(folder->Read(entries));
  EXPECT_EQ(Names(Listed(entries)), (std::vector<std::string>{".", "..", "g"}));
}

// More entries than one fetch of the system's listing holds (a few dozen KiB of names): every
// one is read, once, whether the folder opens by its path or through the folder above.
TEST_P(FileListingConformance, AFolderOfMoreEntriesThanOneFetchHoldsIsReadWhole) {
  tree->Folder("big");
  std::vector<std::string> expected{".", ".."};
  for (int i = 0; i < 500; ++i) {
    std::string name = std::to_string(1000 + i) + std::string(146, 'n');
    tree->File("big\\" + name);
    expected.push_back(std::move(name));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedNames(Read(tree->Drive(), tree->At("big\\"))), expected);
  auto above = tree->Drive().OpenFolder(nullptr, "", tree->At(""));
  ASSERT_NE(above, nullptr);
  auto folder = tree->Drive().OpenFolder(above.get(), "big", tree->At("big\\"));
  ASSERT_NE(folder, nullptr);
  FolderEntries entries;
  ASSERT_TRUE(folder->Read(entries));
  EXPECT_EQ(SortedNames(Listed(entries)), expected);
}

TEST_P(FileListingConformance, LinksToFoldersAreFoldersAndDanglingOnesAreNotRead) {
  tree->Folder("target");
  tree->File("target\\inside.txt");
  // "gone" is not created anywhere, so the second link leads nowhere.
  if (!tree->Link("toTarget", "target") || !tree->Link("dangling", "gone"))
    GTEST_SKIP() << "the backend makes no links";
  std::map<std::string, int> attributes = AttributesOf(Read(tree->Drive(), tree->At("")));
  // count() is used because operator[] would add the missing name and hide the difference.
  EXPECT_EQ(attributes.count("dangling"), 0u);
  ASSERT_EQ(attributes.count("toTarget"), 1u);
  EXPECT_EQ(attributes["toTarget"] & faDirectory, faDirectory);
  EXPECT_EQ(Names(Read(tree->Drive(), tree->At("toTarget\\"))),
            (std::vector<std::string>{".", "..", "inside.txt"}));
}

TEST_P(FileListingConformance, ARefusedFolderCannotBeReadButStillShowsInItsParent) {
  tree->Folder("closed");
  tree->File("closed\\inside.txt");
  if (!tree->RefuseListing("closed"))
    GTEST_SKIP() << "the backend cannot refuse a listing";
  // The check may run as another user, so it brings its findings back as text and the comparison
  // is made out here.
  const std::optional<std::string> seen = tree->AsRefusedUser([&] {
    std::string found = Read(tree->Drive(), tree->At("closed\\")) ? "read" : "refused";
    // The parent is read after the refusal is in force, to show that the refusal covers the
    // folder's contents and not its own entry.
    for (const std::string& name : SortedNames(Read(tree->Drive(), tree->At("")))) {
      if (name == "closed")
        found += "; closed in its parent";
    }
    return found;
  });
  if (!seen)
    GTEST_SKIP() << "no user whom the folder refuses";
  EXPECT_EQ(*seen, "refused; closed in its parent");
}

TEST_P(FileListingConformance, AFolderBelowOpensThroughTheFolderAbove) {
  tree->Folder("sub");
  tree->File("sub\\inner.txt");
  tree->Folder("sub\\deeper");
  auto folder = tree->Drive().OpenFolder(nullptr, "", tree->At(""));
  ASSERT_NE(folder, nullptr);
  FolderEntries entries;
  ASSERT_TRUE(folder->Read(entries));
  // The folder is opened by its name through the open parent, with the full path given beside it.
  auto sub = tree->Drive().OpenFolder(folder.get(), "sub", tree->At("sub\\"));
  ASSERT_NE(sub, nullptr);
  // The same FolderEntries is used again: the second reading must replace the first one's entries,
  // or the parent's names would turn up in the list below.
  ASSERT_TRUE(sub->Read(entries));
  std::map<std::string, int> attributes = AttributesOf(Listed(entries));
  EXPECT_EQ(SortedNames(Listed(entries)),
            (std::vector<std::string>{".", "..", "deeper", "inner.txt"}));
  EXPECT_EQ(attributes["deeper"] & faDirectory, faDirectory);
  EXPECT_EQ(attributes["inner.txt"] & faDirectory, 0);
  // A name that is not there opens nothing that can be read, through the folder or by path.
  auto missing = tree->Drive().OpenFolder(folder.get(), "missing", tree->At("missing\\"));
  // A backend may refuse at the opening or wait until the reading, and either will do.
  EXPECT_TRUE(!missing || !missing->Read(entries));
}

TEST_P(FileListingConformance, LinksAreMarkedAndKnownByTheFolderTheyLeadTo) {
  tree->Folder("target");
  tree->Folder("other");
  if (!tree->Link("toTarget", "target"))
    GTEST_SKIP() << "the backend makes no links";
  auto folder = tree->Drive().OpenFolder(nullptr, "", tree->Base() + "\\");
  ASSERT_NE(folder, nullptr);
  FolderEntries entries;
  ASSERT_TRUE(folder->Read(entries));
  std::map<std::string, int> attributes;
  for (std::size_t i = 0; i < entries.Count(); ++i)
    attributes[std::string(entries.Name(i))] = entries.Attributes(i);
  // A link to a folder carries both bits: it can be entered like a folder, yet can be told from
  // one.
  EXPECT_EQ(attributes["toTarget"] & (faDirectory | faSymLink), faDirectory | faSymLink);
  EXPECT_EQ(attributes["target"] & faSymLink, 0);

  FileSystem& drive = tree->Drive();
  const auto target = drive.IdentityOf(tree->At("target\\"));
  ASSERT_TRUE(target.has_value());
  // The identity belongs to the folder that the link leads to, so two paths to one folder can be
  // recognised as the same.
  EXPECT_EQ(drive.IdentityOf(tree->At("toTarget\\")), target);
  // Without these two checks, a backend that gave one identity to all folders would pass.
  EXPECT_NE(drive.IdentityOf(tree->At("other\\")), target);
  EXPECT_NE(drive.IdentityOf(tree->Base() + "\\"), target);
}

// The identity of `path`'s folder as the search has it: opened through each folder above it,
// with what the listing above said of it.
std::optional<FolderIdentity> IdentityThroughParents(FileSystem& drive, const std::string& base,
                                                     const std::vector<std::string>& names) {
  std::string path = base + "\\";
  std::unique_ptr<SearchFolder> folder = drive.OpenFolder(nullptr, "", path);
  std::uint64_t listed = 0;
  bool throughLink = false;
  FolderEntries entries;
  for (const std::string& name : names) {
    if (!folder || !folder->Read(entries))
      return std::nullopt;
    listed = 0;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      if (entries.Name(i) == name) {
        listed = entries.Index(i);
        throughLink = throughLink || (entries.Attributes(i) & faSymLink) != 0;
      }
    }
    path += name + "\\";
    folder = drive.OpenFolder(folder.get(), name, path, throughLink);
  }
  return folder ? folder->IdentityAsListed(listed) : std::nullopt;
}

// The search knows a folder by what the listing above it says where the drive can: that is the
// identity a look at the folder gives, for plain folders and for those behind links.
TEST_P(FileListingConformance, AFolderIsKnownAsListedAsByALookAtIt) {
  tree->Folder("sub");
  tree->Folder("sub\\deeper");
  tree->Folder("sub\\deeper\\deepest");
  tree->Folder("other");
  const bool links =
      tree->Link("toSub", "sub") && tree->RelativeLink("sub\\toDeeper", "sub\\deeper");
  FileSystem& drive = tree->Drive();
  const struct {
    std::vector<std::string> through;
    const char* path;
    bool link;
  } folders[] = {
      {{"sub"}, "sub\\", false},
      {{"sub", "deeper"}, "sub\\deeper\\", false},
      {{"sub", "deeper", "deepest"}, "sub\\deeper\\deepest\\", false},
      {{"other"}, "other\\", false},
      {{"toSub"}, "sub\\", true},
      {{"toSub", "deeper"}, "sub\\deeper\\", true},
      {{"sub", "toDeeper"}, "sub\\deeper\\", true},
      {{"sub", "toDeeper", "deepest"}, "sub\\deeper\\deepest\\", true},
  };
  for (const auto& folder : folders) {
    if (folder.link && !links)
      continue;
    SCOPED_TRACE(folder.through.back());
    const auto byPath = drive.IdentityOf(tree->At(folder.path));
    const auto listed = IdentityThroughParents(drive, tree->Base(), folder.through);
    if (byPath && listed) {
      EXPECT_EQ(*listed, *byPath);
    }
  }
  const auto sub = IdentityThroughParents(drive, tree->Base(), {"sub"});
  const auto other = IdentityThroughParents(drive, tree->Base(), {"other"});
  if (sub && other) {
    EXPECT_NE(*sub, *other);
  }
}

// Two disks below one drive number their folders alike: a folder on one is never taken for the
// other's (the search would pass over an installation). An identity may be missing; where
// there is one, it is the folder's own.
TEST_P(FileListingConformance, TwoFileSystemsSharingAnIndexHoldTwoFolders) {
  tree->Folder("A");
  tree->Folder("B");
  if (!tree->TwoFileSystems("A", "B"))
    GTEST_SKIP() << "no two new file systems can be mounted here";
  tree->Folder("A\\Game");
  tree->Folder("B\\Game");
  FileSystem& drive = tree->Drive();
  const auto first = IdentityThroughParents(drive, tree->Base(), {"A", "Game"});
  const auto second = IdentityThroughParents(drive, tree->Base(), {"B", "Game"});
  if (first && second) {
    EXPECT_NE(*first, *second);
  }
  const auto firstByPath = drive.IdentityOf(tree->At("A\\Game\\"));
  const auto secondByPath = drive.IdentityOf(tree->At("B\\Game\\"));
  if (firstByPath && secondByPath) {
    EXPECT_NE(*firstByPath, *secondByPath);
  }
  if (first && firstByPath) {
    EXPECT_EQ(*first, *firstByPath);
  }
  EXPECT_EQ(Names(Read(drive, tree->At("B\\Game\\"))), (std::vector<std::string>{".", ".."}));
}

// Each backend promises one order: the order of making (the memory drive) or NTFS order (the
// Linux drive, and Wine's); a real Windows volume lists in its file system's own order.
TEST_P(FileListingConformance, EntriesComeInTheOrderTheBackendPromises) {
  if (GetParam().insertionOrder) {
    for (const char* name : {"zeta", "Alpha", "mid", "beta"})
      tree->File(name);
    EXPECT_EQ(Names(Read(tree->Drive(), tree->At(""))),
              (std::vector<std::string>{".", "..", "zeta", "Alpha", "mid", "beta"}));
  } else if (GetParam().ntfsOrder) {
    for (const char* name : {"b", "_x", "Z", "a1", "A", "~", "e\xE9", "E"})
      tree->File(name);
    EXPECT_EQ(Names(Read(tree->Drive(), tree->At(""))),
              (std::vector<std::string>{".", "..", "A", "a1", "b", "E", "e\xE9", "Z", "_x", "~"}));
  } else {
    GTEST_SKIP() << "the volume's file system gives its own order";
  }
}

TEST_P(FileListingConformance, FilesOpenForReadingByTheirWindowsPath) {
  // The contents would show up a backend that treats files as text: a CR LF pair, a zero byte
  // inside, and 100014 bytes in all, which takes at least 25 readings of 4096.
  const std::string contents =
      std::string("line one\r\n") + std::string(100000, 'x') + '\0' + "end";
  tree->Folder("Data");
  tree->File("Data\\Main.ini", contents);
  auto stream = tree->Drive().OpenRead(tree->At("Data\\Main.ini"));
  ASSERT_NE(stream, nullptr);
  std::string read;
  char buffer[4096];
  // A count of 0 marks the end. Shorter counts before it are allowed, so just the bytes counted
  // are added.
  while (const std::size_t count = stream->Read(buffer, sizeof buffer))
    read.append(buffer, count);
  EXPECT_EQ(read, contents);
  // Reading again after the end must go on giving 0.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);

  // A folder, a missing file and a missing folder on the way all give a null stream, not an
  // exception.
  EXPECT_EQ(tree->Drive().OpenRead(tree->At("Data")), nullptr);
  EXPECT_EQ(tree->Drive().OpenRead(tree->At("Data\\missing.ini")), nullptr);
  EXPECT_EQ(tree->Drive().OpenRead(tree->At("missing\\Main.ini")), nullptr);
}

}  // namespace
