// Where the Linux machine's registry file and drive C: live.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/posix/DataRoot.h"
#include "platform/posix/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The order tried is DUARELLE_ROOT, XDG_DATA_HOME, HOME. A relative DUARELLE_ROOT counts from the
// current folder, "machine" giving cwd/machine, while a relative XDG_DATA_HOME is passed over: "d"
// with HOME "/h" gives /h/.local/share/duarelle.
TEST(DataRootTest, EnvironmentChoosesTheRoot) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    fs::path expected;
  };
  const fs::path cwd = fs::current_path();
  const Case cases[] = {
      {"own root wins",
       {{"DUARELLE_ROOT", "/srv/m"}, {"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}},
       "/srv/m"},
      {"relative own root is taken from here",
       {{"DUARELLE_ROOT", "machine"}, {"HOME", "/h"}},
       cwd / "machine"},
      {"empty own root is unset", {{"DUARELLE_ROOT", ""}, {"XDG_DATA_HOME", "/d"}}, "/d/duarelle"},
      {"data home", {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "/d/duarelle"},
      {"empty data home", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/duarelle"},
      {"relative data home", {{"XDG_DATA_HOME", "d"}, {"HOME", "/h"}}, "/h/.local/share/duarelle"},
      {"home only", {{"HOME", "/h"}}, "/h/.local/share/duarelle"},
  };
  for (const Case& c : cases) {
    const DataRoot root = DataRoot::FromEnvironment([&](const char* name) -> const char* {
      // Stands in for getenv, where null means unset. The pointer stays good because the map
      // belongs to the case, which outlives the call.
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(root.Root(), c.expected) << c.what;
    EXPECT_EQ(root.RegistryFile(), c.expected / "registry.reg") << c.what;
    EXPECT_EQ(root.DriveC(), c.expected / "drive_c") << c.what;
  }
}

TEST(DataRootTest, ReadsTheProcessEnvironment) {
  TempFolder folder;
  const char* before = std::getenv("DUARELLE_ROOT");
  // Copied out, because setenv may change or free the text that getenv's pointer leads to.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("DUARELLE_ROOT", folder.Path().c_str(), 1);
  // Taken while the variable is changed and compared after it is put back, so that later tests see
  // the environment as it was.
  const fs::path chosen = DataRoot::FromEnvironment().Root();
  if (saved) {
    ::setenv("DUARELLE_ROOT", saved->c_str(), 1);
  } else {
    ::unsetenv("DUARELLE_ROOT");
  }
  EXPECT_EQ(chosen, folder.Path());
}

TEST(DataRootTest, TheLinesForTheUserNameTheFolders) {
  const DataRoot root("/srv/m");
  EXPECT_EQ(root.Announcement(), "data folder /srv/m (registry.reg, drive_c/)");
  const std::vector<std::string> hint =
      root.NoInstallationHint("/usr/share/doc/duarelle/README.md");
  ASSERT_EQ(hint.size(), 4u);
  // Where the game goes, how to check it, what the client's key needs, where to read more: an
  // installed program has no source folder to point to.
  EXPECT_NE(hint[0].find(" /srv/m/drive_c/"), std::string::npos) << hint[0];
  EXPECT_NE(hint[1].find("duarelle-find --explain /srv/m/drive_c"), std::string::npos) << hint[1];
  EXPECT_NE(hint[2].find("SkarrowWC] in /srv/m/registry.reg"), std::string::npos) << hint[2];
  EXPECT_NE(hint[2].find("\"BuddyIP\""), std::string::npos) << hint[2];
  EXPECT_NE(hint[2].find("\"Version\" (a dword)"), std::string::npos) << hint[2];
  EXPECT_NE(hint[3].find("/usr/share/doc/duarelle/README.md"), std::string::npos) << hint[3];
  for (const std::string& line : hint) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find("scripts/"), std::string::npos) << line;
  }
}

}  // namespace
