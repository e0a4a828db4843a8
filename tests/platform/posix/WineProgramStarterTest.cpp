#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/TempFolder.h"
#include "platform/posix/WineProgramStarter.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr long long kInfTime = 1676758571;

void WriteFile(const fs::path& file, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ::chmod(file.c_str(), mode);
}

std::string TextOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first bytes of a Windows program for `machine` (0x14c: 32-bit, 0x8664: 64-bit).
std::string Executable(unsigned machine) {
  std::string bytes(0x80, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3c] = 0x40;
  bytes.replace(0x40, 4, "PE\0\0"s);
  bytes[0x44] = static_cast<char>(machine & 0xFF);
  bytes[0x45] = static_cast<char>(machine >> 8);
  return bytes;
}

// A Wine installed in a folder of its own (bin/wine, share/wine/wine.inf), and a prefix brought
// up to date by it, with drive C: holding the game's folder.
struct WineScene {
  WineScene() {
    // The stand-in for wine notes where, with what and for which prefix it was started.
    WriteFile(Wine(),
              "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$*\" \"$WINEPREFIX\" > \"$0.ran.part\"\n"
              "mv \"$0.ran.part\" \"$0.ran\"\nexit \"${WINE_STAND_IN_EXIT:-0}\"\n",
              0755);
    WriteFile(root.Path() / "wine/share/wine/wine.inf", "[Version]\n");
    const timespec times[2] = {{kInfTime, 0}, {kInfTime, 0}};
    ::utimensat(AT_FDCWD, (root.Path() / "wine/share/wine/wine.inf").c_str(), times, 0);
    Registry("win64");
    WriteFile(Prefix() / ".update-timestamp", std::to_string(kInfTime) + "\r\n");
    fs::create_directories(Prefix() / "dosdevices");
    fs::create_symlink("../drive_c", Prefix() / "dosdevices/c:");
    WriteFile(Game() / "KelLauncher.exe", Executable(0x8664));
  }

  fs::path Prefix() const { return root.Path() / "pfx"; }
  fs::path Wine() const { return root.Path() / "wine/bin/wine"; }
  fs::path Game() const { return Prefix() / "drive_c/Juegos/Skarrow WC Latino"; }
  void Registry(const char* arch) const {
    WriteFile(Prefix() / "system.reg",
              "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch="s +
                  arch + "\n");
  }
  WineProgramStarter Starter() const { return WineProgramStarter(Prefix(), {{Wine().string()}}); }

  TempFolder root;
};

TEST(WinePrefixStart, WhatWineWouldLeaveSilentIsToldBeforeTheStart) {
  struct Case {
    const char* what;
    std::function<void(WineScene&)> make;
    const char* problem;  // empty: it starts
  };
  const std::vector<Case> cases = {
      {"a 64-bit program", [](WineScene&) {}, ""},
      {"a program that is not there",
       [](WineScene& t) { fs::remove(t.Game() / "KelLauncher.exe"); }, "File not found"},
      {"a file that is not a Windows program",
       [](WineScene& t) { WriteFile(t.Game() / "KelLauncher.exe", "#!/bin/sh\n"); },
       "not a Windows program"},
      {"a 32-bit program, the Wine without 32-bit support",
       [](WineScene& t) { WriteFile(t.Game() / "KelLauncher.exe", Executable(0x14c)); },
       "has no 32-bit support"},
      {"a 32-bit program, the Wine with 32-bit support",
       [](WineScene& t) {
         WriteFile(t.Game() / "KelLauncher.exe", Executable(0x14c));
         fs::create_directories(t.root.Path() / "wine/lib/wine/i386-unix");
       },
       ""},
      {"a 64-bit program in a 32-bit prefix", [](WineScene& t) { t.Registry("win32"); },
       "is a 32-bit one"},
      {"a prefix last brought up to date by another Wine",
       [](WineScene& t) { WriteFile(t.Prefix() / ".update-timestamp", "1500000000\n"); },
       "would update the prefix"},
      {"a prefix whose updates are turned off",
       [](WineScene& t) { WriteFile(t.Prefix() / ".update-timestamp", "disable\n"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WineScene scene;
    c.make(scene);
    const std::optional<std::string> problem =
        scene.Starter().Problem(scene.Game() / "KelLauncher.exe");
    // The check a choice makes before it writes anything gives the same verdict.
    std::string checked = "(passes)";
    try {
      scene.Starter().CheckStartable("C:\\Juegos\\Skarrow WC Latino\\KelLauncher.exe");
    } catch (const EProgramStartError& failure) {
      checked = failure.Message();
    }
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_EQ(checked, "(passes)");
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
      EXPECT_NE(checked.find(c.problem), std::string::npos) << checked;
    }
  }
  const WineScene scene;
  const WineProgramStarter withoutWine(scene.Prefix(), {{"/nonexistent/wine"}});
  EXPECT_NE(withoutWine.Problem(scene.Game() / "KelLauncher.exe").value_or("").find("no Wine"),
            std::string::npos);
}

TEST(WinePrefixStart, TheProgramStartsThroughThePrefixsWineInItsFolder) {
  const WineScene t;
  const std::string program = "C:\\Juegos\\Skarrow WC Latino\\KelLauncher.exe";
  t.Starter().Start(program, "", "C:\\Juegos\\Skarrow WC Latino\\");
  const fs::path ran = t.Wine().string() + ".ran";
  // The stand-in runs on its own; a failed start would never write this.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(ran) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(TextOf(ran),
            fs::canonical(t.Game()).string() + "\n" + program + "\n" + t.Prefix().string() + "\n");
  // Wine giving up on the program at once is told.
  ::setenv("WINE_STAND_IN_EXIT", "53", 1);
  try {
    t.Starter().Start(program, "", "C:\\Juegos\\Skarrow WC Latino\\");
    ADD_FAILURE() << "started";
  } catch (const EProgramStartError& refused) {
    EXPECT_NE(std::string(refused.what()).find("exit status 53"), std::string::npos)
        << refused.what();
  }
  ::unsetenv("WINE_STAND_IN_EXIT");
}

TEST(WinePrefixStart, WindowsPathsAreFoundInThePrefixAsWineFindsThem) {
  const WineScene t;
  fs::create_directories(t.Prefix() / "drive_c/Caf\xc3\xa9/Sub");
  fs::create_directories(t.Prefix() / "dosdevices");
  fs::create_symlink("/mnt/games", t.Prefix() / "dosdevices/d:");
  struct Case {
    const char* windows;
    std::optional<fs::path> linux;
  };
  const std::vector<Case> cases = {
      {"C:\\JUEGOS\\skarrow wc latino\\kellauncher.EXE",
       t.Prefix() / "dosdevices/c:/Juegos/Skarrow WC Latino/KelLauncher.exe"},
      {"c:/Juegos/./Nuevo/../Skarrow WC Latino",
       t.Prefix() / "dosdevices/c:/Juegos/Skarrow WC Latino"},
      {"C:\\CAF\xc9\\sub", t.Prefix() / "dosdevices/c:/Caf\xc3\xa9/Sub"},  // Windows-1252, any case
      {"D:\\Juegos\\X", t.Prefix() / "dosdevices/d:/Juegos/X"},
      {"C:\\..\\etc", std::nullopt},
      {"Juegos\\X", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(PrefixPath(t.Prefix(), c.windows), c.linux);
  }
}

}  // namespace
