#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/posix/PrefixChoice.h"
#include "platform/posix/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string Header(const char* arch) {
  return std::string(
             "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
             "#arch=") +
         arch + "\n";
}

const std::string kClient64 =
    "\n[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] 1798950800\n\"BuddyIP\"=\"b\"\n";

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string TextOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A home folder laid out from the launchers' configuration files in tests/app/posix/launchers
// (their @HOME@ made this home), with the prefixes they name.
class LauncherHome : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path fixtures = DUARELLE_LAUNCHER_FIXTURES;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures)) {
      if (!entry.is_regular_file())
        continue;
      std::string text = TextOf(entry.path());
      for (std::size_t at; (at = text.find("@HOME@")) != std::string::npos;)
        text.replace(at, 6, Home().string());
      WriteFile(Home() / fs::relative(entry.path(), fixtures), text);
    }
  }

  const fs::path& Home() const { return home_.Path(); }
  void Prefix(const std::string& folder, const std::string& registry) const {
    WriteFile(Home() / folder / "system.reg", registry);
  }
  void Program(const std::string& file) const { WriteFile(Home() / file, "#!/bin/sh\n"); }
  void UsedAt(const std::string& folder, long long seconds) const {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, (Home() / folder / "system.reg").c_str(), times, 0);
  }

  // The environment of the tests: this home and the variables set in `variables`.
  WineEnvironment Environment() const {
    return [this](const char* name) -> const char* {
      if (std::string(name) == "HOME")
        return Home().c_str();
      const auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    };
  }
  PrefixMemory Memory() const { return {Home() / ".local/share/duarelle/wine-prefix"}; }

  std::map<std::string, std::string> variables;

 private:
  TempFolder home_;
};

TEST_F(LauncherHome, EveryLauncherListsItsPrefixesWithTheirWine) {
  const std::string client = Header("win64") + kClient64;
  Prefix(".wine", client);
  Prefix("Games/skarrow-wc", client);
  Prefix("Games/another", Header("win64"));
  Prefix("Games/Heroic/Prefixes/Skarrow WC", client);
  Prefix("Games/Heroic/Prefixes/Proton Game/pfx", client);
  Prefix(".local/share/bottles/bottles/Skarrow WC", client);
  Prefix(".var/app/com.usebottles.bottles/data/bottles/bottles/Other", Header("win64"));
  Prefix("SteamLibrary/steamapps/compatdata/1240/pfx", client);
  Program(".local/share/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine");
  Program(".config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine");
  Program(".steam/steam/steamapps/common/Proton 8.0/files/bin/wine");
  const std::string proton = ".steam/steam/steamapps/common/Proton 8.0/files/bin/wine";
  struct Expected {
    std::string folder, wine, source;
  };
  const std::vector<Expected> expected = {
      {".wine", "", "~/.wine"},
      {"Games/another", "", "Lutris (another-game-1700000001.yml)"},
      {"Games/skarrow-wc", ".local/share/lutris/runners/wine/lutris-GE-Proton8-26-x86_64/bin/wine",
       "Lutris (skarrow-wc-latino-1700000000.yml)"},
      {"Games/Heroic/Prefixes/Skarrow WC", ".config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine",
       "Heroic (Fa6Kel.json)"},
      {"Games/Heroic/Prefixes/Proton Game/pfx", proton, "Heroic (Flatpak) (Qz9.json)"},
      // Its runner is not there: the system's Wine then.
      {".local/share/bottles/bottles/Skarrow WC", "", "Bottles (Skarrow WC)"},
      {".var/app/com.usebottles.bottles/data/bottles/bottles/Other", "",
       "Bottles (Flatpak) (Other)"},
      {"SteamLibrary/steamapps/compatdata/1240/pfx", proton, "Steam (app 1240)"},
  };
  const std::vector<ListedPrefix> listed = ListedPrefixes(Environment());
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(expected[i].source);
    EXPECT_EQ(listed[i].folder, Home() / expected[i].folder);
    EXPECT_EQ(listed[i].source, expected[i].source);
    EXPECT_EQ(
        listed[i].wine.Text(),
        expected[i].wine.empty() ? "" : WineCommand{{(Home() / expected[i].wine).string()}}.Text());
  }
  // Those holding the game, the one Wine used last first.
  UsedAt("SteamLibrary/steamapps/compatdata/1240/pfx", 2000000000);
  const std::vector<ListedPrefix> holding = PrefixesWithClient(Environment());
  ASSERT_EQ(holding.size(), 6u);
  EXPECT_EQ(holding[0].source, "Steam (app 1240)");
}

TEST_F(LauncherHome, OnlyTheClientsOwnViewCounts) {
  struct Case {
    std::string registry;
    bool holds;
  };
  const std::vector<Case> cases = {
      {Header("win64") + kClient64, true},
      {Header("win32") + "\n[Software\\\\Kelvora\\\\SkarrowWC] 1\n", true},
      {Header("win64") + "\n[software\\\\wow6432node\\\\kelvora\\\\skarrowwc\\\\Sub] 1\n", true},
      // A 64-bit program's key is not the 32-bit client's.
      {Header("win64") + "\n[Software\\\\Kelvora\\\\SkarrowWC] 1\n", false},
      {Header("win64") + "\n[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWCX] 1\n", false},
      {"REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registry);
    Prefix("p", c.registry);
    EXPECT_EQ(PrefixHoldsKey(Home() / "p", "Software\\Kelvora\\SkarrowWC"), c.holds);
  }
}

TEST_F(LauncherHome, ThePrefixIsChosenInTheOrderOfItsSources) {
  const std::string client = Header("win64") + kClient64;
  Prefix(".wine", client);
  Prefix("Games/skarrow-wc", client);
  Prefix("given", Header("win64"));
  Prefix("from-environment", Header("win64"));
  std::vector<std::string> notes;
  // --prefix first, then WINEPREFIX, each with --wine, else WINE, else wine.
  variables["WINEPREFIX"] = (Home() / "from-environment").string();
  variables["WINE"] = "/opt/wine/bin/wine";
  PrefixOptions options;
  options.prefix = (Home() / "given").string();
  options.wine = "proton  run";
  std::optional<ChosenPrefix> chosen = ChoosePrefix(options, Environment(), Memory(), notes);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, Home() / "given");
  EXPECT_EQ(chosen->wine.words, (std::vector<std::string>{"proton", "run"}));
  options = {};
  chosen = ChoosePrefix(options, Environment(), Memory(), notes);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->how, "WINEPREFIX");
  EXPECT_EQ(chosen->wine.words, (std::vector<std::string>{"/opt/wine/bin/wine"}));
  // Neither: of the two found, the one Wine used last; nothing remembered then.
  variables.clear();
  UsedAt(".wine", 1000000000);
  UsedAt("Games/skarrow-wc", 1900000000);
  notes.clear();
  chosen = ChoosePrefix(options, Environment(), Memory(), notes);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, Home() / "Games/skarrow-wc");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("2 Wine prefixes hold the game"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("--prefix"), std::string::npos);
  EXPECT_FALSE(fs::exists(Memory().file));
  // One found: used and remembered, and the next run takes it even where another is found.
  fs::remove(Home() / "Games/skarrow-wc/system.reg");
  chosen = ChoosePrefix(options, Environment(), Memory(), notes);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, Home() / ".wine");
  EXPECT_EQ(TextOf(Memory().file), (Home() / ".wine").string() + "\nwine\n");
  Prefix("Games/skarrow-wc", client);
  UsedAt("Games/skarrow-wc", 1900000000);
  chosen = ChoosePrefix(options, Environment(), Memory(), notes);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, Home() / ".wine");
  EXPECT_EQ(chosen->how, "remembered from the last run");
}

TEST_F(LauncherHome, WithoutAPrefixTheDataFolderIsUsed) {
  std::vector<std::string> notes;
  PrefixOptions options;
  // A prefix given that is not one is said; a game nowhere leaves the data folder.
  options.prefix = (Home() / "nothing").string();
  EXPECT_FALSE(ChoosePrefix(options, Environment(), Memory(), notes));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("is not a Wine prefix"), std::string::npos);
  Prefix(".wine", Header("win64"));
  variables["WINEPREFIX"] = (Home() / "missing").string();
  notes.clear();
  EXPECT_FALSE(ChoosePrefix({}, Environment(), Memory(), notes));
  EXPECT_EQ(notes.size(), 1u);
}

TEST(PrefixOptions, TheLinuxProgramsOptionsAreTakenOutOfTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> rest;
    std::optional<std::string> prefix, wine;
    bool list = false;
    bool refused = false;
  };
  const std::vector<Case> cases = {
      {{"--prefix", "/p", "--edition", "latino"}, {"--edition", "latino"}, "/p", {}},
      {{"--prefix=/p q", "--wine=/w/bin/wine"}, {}, "/p q", "/w/bin/wine"},
      {{"--list-prefixes"}, {}, {}, {}, true},
      {{"--search-again", "--wine", "proton run"}, {"--search-again"}, {}, "proton run"},
      {{"--prefix"}, {}, {}, {}, false, true},
      {{"--prefix="}, {}, "", {}, false, true},
      {{"--wine", " "}, {}, {}, " ", false, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    std::string problem;
    const PrefixOptions options = TakePrefixOptions(arguments, problem);
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(arguments, c.rest);
    EXPECT_EQ(options.prefix, c.prefix);
    EXPECT_EQ(options.wine, c.wine);
    EXPECT_EQ(options.list, c.list);
    EXPECT_EQ(!problem.empty(), c.refused) << problem;
  }
}

}  // namespace
