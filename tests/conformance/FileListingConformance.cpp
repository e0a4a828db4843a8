// Directory listing and the toolkit's attribute mask, the same on every drive backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conformance/FileListingBackend.h"
#include "platform/api/FileSearch.h"
#include "platform/seams/FileSystem.h"

namespace {

// Every entry of a listing, in the order listed; empty when the listing cannot be started.
std::vector<DirectoryEntry> Listed(FileSystem& drive, const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  auto listing = drive.List(pattern);
  if (!listing)
    return entries;
  DirectoryEntry entry;
  while (listing->Next(entry))
    entries.push_back(entry);
  return entries;
}

std::vector<std::string> SortedNames(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries)
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Searched(FileSystem& drive, const std::string& pattern, int attr) {
  std::vector<std::string> names;
  for (FileSearch search(drive, pattern, attr); search.Found(); search.Next())
    names.push_back(search.Current().name);
  std::sort(names.begin(), names.end());
  return names;
}

struct WildcardCase {
  const char* pattern;
  std::vector<std::string> names;  // sorted; empty: the listing cannot be started
  bool dosOnly = false;            // where matchers that are not quite Windows' differ
};

TEST_P(FileListingConformance, WildcardsMatchAsWindowsDoesIgnoringLetterCase) {
  for (const char* name : {"Alpha.txt", "beta", "x.tx", "x.txt", "Gamma.TXT", "KelLauncher.INI",
                           "kellauncher.ini.bak", "a.b.c"})
    tree->File(name);
  const std::vector<std::string> all = {
      ".",     "..",   "Alpha.txt",           "Gamma.TXT", "KelLauncher.INI",
      "a.b.c", "beta", "kellauncher.ini.bak", "x.tx",      "x.txt"};
  const WildcardCase cases[] = {
      {"*", all},
      {"*.*", all},
      {"*.txt", {"Alpha.txt", "Gamma.TXT", "x.txt"}},
      {"*.TXT", {"Alpha.txt", "Gamma.TXT", "x.txt"}},
      {"kellauncher.ini", {"KelLauncher.INI"}},
      {"KELLAUNCHER.INI*", {"KelLauncher.INI", "kellauncher.ini.bak"}},
      {"x.t?", {"x.tx"}},
      {"?eta", {"beta"}},
      {"*a", {"beta"}},
      {"a.*", {"a.b.c"}},
      {"*.c", {"a.b.c"}},
      {"beta.", {"beta"}},
      {"nothing*", {}},
      {"alpha.tx", {}},
      {"x.t??", {"x.tx", "x.txt"}, true},
      {"*.", {".", "..", "beta"}, true},
  };
  for (const auto& c : cases) {
    if (c.dosOnly && !GetParam().dosWildcards)
      continue;
    EXPECT_EQ(SortedNames(Listed(tree->Drive(), tree->At(c.pattern))), c.names) << c.pattern;
  }
}

TEST_P(FileListingConformance, EntriesCarryTheirAttributes) {
  tree->Folder("sub");
  tree->File("plain.txt");
  tree->File(".hidden");
  tree->File("locked");
  ASSERT_TRUE(tree->SetAttributes("locked", faReadOnly));
  std::map<std::string, int> attributes;
  for (const auto& entry : Listed(tree->Drive(), tree->At("*")))
    attributes[entry.name] = entry.attributes;
  EXPECT_EQ(attributes["sub"] & (faDirectory | faHidden), faDirectory);
  EXPECT_EQ(attributes["plain.txt"] & (faDirectory | faHidden | faReadOnly), 0);
  EXPECT_EQ(attributes[".hidden"] & (faDirectory | faHidden), faHidden);
  EXPECT_EQ(attributes["locked"] & (faDirectory | faReadOnly), faReadOnly);
  EXPECT_EQ(attributes["."] & faDirectory, faDirectory);
  EXPECT_EQ(attributes[".."] & faDirectory, faDirectory);
}

TEST_P(FileListingConformance, TheMaskLeavesOutOnlySpecialEntriesItLacks) {
  tree->Folder("sub");
  tree->File("plain");
  tree->File("locked");
  tree->File(".hidden");
  tree->File("sys");
  ASSERT_TRUE(tree->SetAttributes("locked", faReadOnly));
  // Where the backend cannot make a system file, "sys" is a plain one.
  const bool system = tree->SetAttributes("sys", faSysFile);
  struct MaskCase {
    int attr;
    std::vector<std::string> names;
  };
  const MaskCase cases[] = {
      {0, {"locked", "plain"}},
      {faReadOnly | faArchive, {"locked", "plain"}},
      {faHidden, {".hidden", "locked", "plain"}},
      {faSysFile, {"locked", "plain", "sys"}},
      {faDirectory, {".", "..", "locked", "plain", "sub"}},
      {faAnyFile & ~faDirectory, {".hidden", "locked", "plain", "sys"}},
      {faAnyFile, {".", "..", ".hidden", "locked", "plain", "sub", "sys"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.names;
    if (!system && std::find(expected.begin(), expected.end(), "sys") == expected.end()) {
      expected.push_back("sys");
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(Searched(tree->Drive(), tree->At("*"), c.attr), expected) << c.attr;
  }
}

TEST_P(FileListingConformance, DotEntriesBelongToFoldersButNotToTheDriveRoot) {
  tree->Folder("sub");
  const auto inSub = Listed(tree->Drive(), tree->At("sub\\*"));
  EXPECT_EQ(SortedNames(inSub), (std::vector<std::string>{".", ".."}));
  for (const auto& entry : Listed(tree->Drive(), "C:\\*")) {
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
  }
  EXPECT_FALSE(Listed(tree->Drive(), "C:\\*").empty());
}

TEST_P(FileListingConformance, ListingsThatCannotStart) {
  tree->Folder("sub");
  tree->File("file.txt");
  for (const std::string& pattern :
       {tree->At("missing\\*"), tree->At("file.txt\\*"), tree->At("sub\\"), tree->At("none*"),
        std::string("C:\\"), tree->At("sub\\missing")})
    EXPECT_EQ(tree->Drive().List(pattern), nullptr) << pattern;
}

TEST_P(FileListingConformance, APatternWithoutWildcardsListsTheEntryItself) {
  tree->Folder("Sub");
  tree->File("Sub\\Name.txt");
  EXPECT_EQ(SortedNames(Listed(tree->Drive(), tree->At("sub"))), std::vector<std::string>{"Sub"});
  const auto file = Listed(tree->Drive(), tree->At("Sub\\name.TXT"));
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].name, "Name.txt");
  EXPECT_EQ(file[0].attributes & faDirectory, 0);
}

TEST_P(FileListingConformance, PatternsLongerThanThePathLimitCannotBeListed) {
  // Two nested folders make room; stars fill the pattern to the exact length wanted.
  const std::string deep = std::string(100, 'd') + "\\" + std::string(100, 'e');
  tree->Folder(deep);
  tree->File(deep + "\\f");
  const std::string folder = tree->At(deep) + "\\";
  const std::size_t limit = GetParam().pathLimit;
  ASSERT_LT(folder.size(), limit);
  const std::string fits = folder + std::string(limit - folder.size(), '*');
  EXPECT_EQ(SortedNames(Listed(tree->Drive(), fits)), (std::vector<std::string>{".", "..", "f"}));
  EXPECT_EQ(tree->Drive().List(fits + "*"), nullptr);
}

TEST_P(FileListingConformance, LinksToFoldersAreFoldersAndDanglingOnesAreNotListed) {
  tree->Folder("target");
  tree->File("target\\inside.txt");
  if (!tree->Link("toTarget", "target") || !tree->Link("dangling", "gone"))
    GTEST_SKIP() << "the backend makes no links";
  std::map<std::string, int> attributes;
  for (const auto& entry : Listed(tree->Drive(), tree->At("*")))
    attributes[entry.name] = entry.attributes;
  EXPECT_EQ(attributes.count("dangling"), 0u);
  ASSERT_EQ(attributes.count("toTarget"), 1u);
  EXPECT_EQ(attributes["toTarget"] & faDirectory, faDirectory);
  EXPECT_EQ(SortedNames(Listed(tree->Drive(), tree->At("toTarget\\*.txt"))),
            std::vector<std::string>{"inside.txt"});
}

TEST_P(FileListingConformance, ARefusedFolderCannotBeListedButStillShowsInItsParent) {
  tree->Folder("closed");
  tree->File("closed\\inside.txt");
  if (!tree->RefuseListing("closed"))
    GTEST_SKIP() << "the backend cannot refuse a listing";
  const std::optional<std::string> seen = tree->AsRefusedUser([&] {
    std::string found = tree->Drive().List(tree->At("closed\\*")) ? "listed" : "refused";
    for (const std::string& name : SortedNames(Listed(tree->Drive(), tree->At("c*"))))
      found += "; " + name + " in its parent";
    return found;
  });
  if (!seen)
    GTEST_SKIP() << "no user whom the folder refuses";
  EXPECT_EQ(*seen, "refused; closed in its parent");
}

TEST_P(FileListingConformance, EntriesComeInTheBackendsOwnOrder) {
  if (!GetParam().insertionOrder)
    GTEST_SKIP() << "the backend's order is not the order of making";
  for (const char* name : {"zeta", "Alpha", "mid", "beta"})
    tree->File(name);
  std::vector<std::string> names;
  for (const auto& entry : Listed(tree->Drive(), tree->At("*.*")))
    names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "zeta", "Alpha", "mid", "beta"}));
}

// Name and folder bit of each entry, as the drive search looks at them.
std::vector<std::pair<std::string, int>> Folders(const FolderEntries& entries) {
  std::vector<std::pair<std::string, int>> seen;
  for (std::size_t i = 0; i < entries.Count(); ++i)
    seen.emplace_back(std::string(entries.Name(i)), entries.Attributes(i) & faDirectory);
  return seen;
}

TEST_P(FileListingConformance, AFolderReadForTheSearchHoldsWhatItsListingDoes) {
  tree->Folder("sub");
  tree->File("sub\\inner.txt");
  tree->File("plain.txt");
  tree->File(".hidden");
  std::vector<std::pair<std::string, int>> listed;
  for (const auto& entry : Listed(tree->Drive(), tree->At("*.*")))
    listed.emplace_back(entry.name, entry.attributes & faDirectory);

  auto folder = tree->Drive().OpenFolder(nullptr, "", tree->Base() + "\\");
  ASSERT_NE(folder, nullptr);
  FolderEntries entries;
  ASSERT_TRUE(folder->Read(entries));
  EXPECT_EQ(Folders(entries), listed);
  // The folder below, opened through this one.
  auto sub = tree->Drive().OpenFolder(folder.get(), "sub", tree->At("sub\\"));
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(sub->Read(entries));
  EXPECT_EQ(Folders(entries), (std::vector<std::pair<std::string, int>>{
                                  {".", faDirectory}, {"..", faDirectory}, {"inner.txt", 0}}));
  // A missing folder opens not at all, or cannot be read.
  auto missing = tree->Drive().OpenFolder(nullptr, "", tree->At("missing\\"));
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
  EXPECT_EQ(attributes["toTarget"] & (faDirectory | faSymLink), faDirectory | faSymLink);
  EXPECT_EQ(attributes["target"] & faSymLink, 0);

  FileSystem& drive = tree->Drive();
  const auto target = drive.IdentityOf(tree->At("target\\"));
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(drive.IdentityOf(tree->At("toTarget\\")), target);
  EXPECT_NE(drive.IdentityOf(tree->At("other\\")), target);
  EXPECT_NE(drive.IdentityOf(tree->Base() + "\\"), target);
}

TEST_P(FileListingConformance, EntriesComeInNtfsOrderWhereTheBackendSorts) {
  if (!GetParam().ntfsOrder)
    GTEST_SKIP() << "the backend does not sort";
  for (const char* name : {"b", "_x", "Z", "a1", "A", "~", "e\xE9", "E"})
    tree->File(name);
  std::vector<std::string> names;
  for (const auto& entry : Listed(tree->Drive(), tree->At("*")))
    names.push_back(entry.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{".", "..", "A", "a1", "b", "E", "e\xE9", "Z", "_x", "~"}));
}

TEST_P(FileListingConformance, FilesOpenForReadingByTheirWindowsPath) {
  const std::string contents =
      std::string("line one\r\n") + std::string(100000, 'x') + '\0' + "end";
  tree->Folder("Data");
  tree->File("Data\\Main.ini", contents);
  auto stream = tree->Drive().OpenRead(tree->At("Data\\Main.ini"));
  ASSERT_NE(stream, nullptr);
  std::string read;
  char buffer[4096];
  while (const std::size_t count = stream->Read(buffer, sizeof buffer))
    read.append(buffer, count);
  EXPECT_EQ(read, contents);
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);

  EXPECT_EQ(tree->Drive().OpenRead(tree->At("Data")), nullptr);
  EXPECT_EQ(tree->Drive().OpenRead(tree->At("Data\\missing.ini")), nullptr);
  EXPECT_EQ(tree->Drive().OpenRead(tree->At("missing\\Main.ini")), nullptr);
}

}  // namespace
