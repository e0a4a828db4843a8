// The project's wildcard rules against Windows' own directory search (FindFirstFileA), name
// pattern by name pattern, in one folder of the real drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "UnderWine.h"
#include "platform/rules/Wildcard.h"

namespace {

const char* const kNames[] = {
    "Alpha.txt",           "beta", "x.tx", "x.txt", "Gamma.TXT", "KelLauncher.INI",
    "kellauncher.ini.bak", "a.b.c"};

// What Windows lists for the name pattern in `folder`, sorted; empty when the search cannot start.
std::vector<std::string> FoundByWindows(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE handle = FindFirstFileA((folder + pattern).c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE)
    return names;
  do
    names.emplace_back(data.cFileName);
  while (FindNextFileA(handle, &data));
  FindClose(handle);
  std::sort(names.begin(), names.end());
  return names;
}

// What the wildcard rules pick of the folder's entries, "." and ".." among them, sorted.
std::vector<std::string> MatchedByRules(const std::string& pattern) {
  std::vector<std::string> names;
  const Wildcard wildcard(pattern);
  for (const char* name : {".", ".."}) {
    if (wildcard.Matches(name))
      names.emplace_back(name);
  }
  for (const char* name : kNames) {
    if (wildcard.Matches(name))
      names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WildcardOracle, TheRulesPickWhatWindowsListsIgnoringLetterCase) {
  const ScratchFolder folder("wildcards");
  for (const char* name : kNames)
    ASSERT_TRUE(folder.Write(name, {})) << name;
  struct Case {
    const char* pattern;
    std::vector<std::string> names;  // sorted; empty: the search cannot start
    bool dosOnly = false;            // Wine matches these its own way
  };
  const std::vector<std::string> all = {
      ".",     "..",   "Alpha.txt",           "Gamma.TXT", "KelLauncher.INI",
      "a.b.c", "beta", "kellauncher.ini.bak", "x.tx",      "x.txt"};
  const Case cases[] = {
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
  for (const Case& c : cases) {
    EXPECT_EQ(MatchedByRules(c.pattern), c.names) << c.pattern;
    if (!(c.dosOnly && UnderWine())) {
      EXPECT_EQ(FoundByWindows(folder.Path(), c.pattern), c.names) << c.pattern;
    }
  }
}

}  // namespace
