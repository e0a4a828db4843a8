// Starting the client's launcher from a Windows command line on the Linux drive C: folder.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixProgramStarter.h"
#include "platform/posix/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The Windows folder that holds a program, as activation gives it: up to its last backslash.
std::string FolderOf(const std::string& program) {
  const std::size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// Sets an environment variable for the length of a test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
      saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class PosixProgramStarterTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(driveC);
    fs::create_directories(work);
    saved = fs::current_path();
    fs::current_path(work);
  }
  void TearDown() override { fs::current_path(saved); }

  // A program that writes, all at once, where it ran, its name, its arguments (counted, then
  // one a line) and one variable of its environment.
  fs::path Script(const fs::path& path, const std::string& marker) const {
    fs::create_directories(path.parent_path());
    std::ofstream out(path);
    out << "#!/bin/sh\n"
        << "{ pwd; printf '%s\\n' \"$0\" \"$#\" \"$@\" \"$DUARELLE_STARTER_TEST\"; } > '" << marker
        << ".part' && mv '" << marker << ".part' '" << marker << "'\n";
    out.close();
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  fs::path Marker(const std::string& name) const { return folder.Path() / name; }

  // The lines of the marker once the program has written it; none, and a failure that says so,
  // when it has not within 10 s.
  static std::vector<std::string> LinesOnceWritten(const fs::path& marker) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(marker)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the started program did not write " << marker << " within 10 s";
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(marker);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  TempFolder folder;
  const fs::path driveC = folder.Path() / "drive_c";
  const fs::path work = folder.Path() / "work";
  fs::path saved;
  ScopedVariable variable{"DUARELLE_STARTER_TEST", "inherited"};
};

// The launcher runs in another folder (`work`) throughout: each program must run in its own.
TEST_F(PosixProgramStarterTest, StartsExactlyTheNamedProgramInItsOwnFolder) {
  struct Case {
    std::string program;
    std::string linuxPath;  // below drive C:
  };
  const Case cases[] = {
      {"C:\\Juegos\\Skarrow WC\\KelLauncher.exe", "Juegos/Skarrow WC/KelLauncher.exe"},
      {"C:\\Juegos\\$(touch injected) x\\KelLauncher.exe",
       "Juegos/$(touch injected) x/KelLauncher.exe"},
      {"C:\\Juegos\\a; touch injected2 ;\\KelLauncher.exe",
       "Juegos/a; touch injected2 ;/KelLauncher.exe"},
      {"C:\\Juegos\\`touch injected3` & touch injected4 | cat > injected5\\KelLauncher.exe",
       "Juegos/`touch injected3` & touch injected4 | cat > injected5/KelLauncher.exe"},
      {"C:\\Juegos\\it's 'quoted'\\KelLauncher.exe", "Juegos/it's 'quoted'/KelLauncher.exe"},
      // Linux names may hold quotation marks, which must not end the path.
      {"C:\\Games\"x\\KelLauncher.exe", "Games\"x/KelLauncher.exe"},
      {"C:\\Games\" \"y\\KelLauncher.exe", "Games\" \"y/KelLauncher.exe"},
      {"C:\\Juegos\\Dise\xF1o\\KelLauncher.exe", "Juegos/Dise\xC3\xB1o/KelLauncher.exe"},
      {"c:\\lower\\KelLauncher.exe", "lower/KelLauncher.exe"},
  };
  PosixProgramStarter starter(driveC);
  // A program at the path cut at the quotation mark, which must not be the one that starts.
  Script(driveC / "Games", Marker("cut").string());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string marker = Marker("started" + std::to_string(n++)).string();
    const fs::path program = Script(driveC / c.linuxPath, marker);
    starter.Start(c.program, "\"" + c.program + "\" -silent \"more\"", FolderOf(c.program));
    const std::vector<std::string> lines = LinesOnceWritten(marker);
    EXPECT_EQ(lines, (std::vector<std::string>{program.parent_path().string(), program.string(),
                                               "0", "inherited"}));
  }
  EXPECT_FALSE(fs::exists(Marker("cut")));
  // Had any name gone through a shell, its commands would have run before the program did.
  for (const auto& entry : fs::directory_iterator(work))
    ADD_FAILURE() << entry.path();
}

TEST_F(PosixProgramStarterTest, ADriveGivenRelativeToTheLaunchersFolderStillNamesItsFiles) {
  const std::string marker = Marker("relative").string();
  const fs::path program = Script(driveC / "Juegos" / "KelLauncher.exe", marker);
  fs::current_path(folder.Path());
  PosixProgramStarter starter("drive_c");
  starter.Start("C:\\Juegos\\KelLauncher.exe", "\"C:\\Juegos\\KelLauncher.exe\"", "C:\\Juegos\\");
  EXPECT_EQ(
      LinesOnceWritten(marker),
      (std::vector<std::string>{(driveC / "Juegos").string(), program.string(), "0", "inherited"}));
}

// The message a start raises, or "(started)".
std::string StartFailure(ProgramStarter& starter, const std::string& program,
                         const std::string& folder) {
  try {
    starter.Start(program, "\"" + program + "\"", folder);
  } catch (const EProgramStartError& failure) {
    return failure.Message();
  }
  return "(started)";
}

std::string StartFailure(ProgramStarter& starter, const std::string& program) {
  return StartFailure(starter, program, FolderOf(program));
}

TEST_F(PosixProgramStarterTest, WhatCannotBeStartedRaisesTheSystemsReason) {
  Script(driveC / "Juegos" / "KelLauncher.exe", Marker("ran").string());
  Script(folder.Path() / "Outside.exe", Marker("ran").string());
  fs::create_directories(driveC / "Juegos" / "Folder.exe");
  {
    std::ofstream plain(driveC / "Juegos" / "Plain.exe");
    plain << "#!/bin/sh\ntouch '" << Marker("ran").string() << "'\n";
  }
  fs::permissions(driveC / "Juegos" / "Plain.exe", fs::perms::owner_read | fs::perms::owner_write);
  { std::ofstream(driveC / "Juegos" / "Text.exe") << "neither a script nor a program\n"; }
  fs::permissions(driveC / "Juegos" / "Text.exe", fs::perms::owner_all);
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {
      {"C:\\Juegos\\Missing.exe", ENOENT},
      {"C:\\Nowhere\\KelLauncher.exe", ENOENT},
      {"C:\\Juegos\\Folder.exe", EACCES},
      {"C:\\Juegos\\Plain.exe", EACCES},
      {"C:\\Juegos\\Text.exe", ENOEXEC},
      {"D:\\Juegos\\KelLauncher.exe", ENOENT},
      {"C:\\Juegos\\..\\..\\Outside.exe", ENOENT},
      {"Juegos\\KelLauncher.exe", ENOENT},
      {"", ENOENT},
  };
  PosixProgramStarter starter(driveC);
  for (const Case& c : cases) {
    EXPECT_EQ(StartFailure(starter, c.program),
              "Failed to start '" + c.program + "': " + std::strerror(c.error));
  }
  // A folder that cannot be entered starts nothing, even where the program is there.
  const Case folders[] = {
      {"C:\\Juegos\\Missing\\", ENOENT},
      {"C:\\Juegos\\Text.exe\\", ENOTDIR},
      {"D:\\Juegos\\", ENOENT},
      {"C:\\..\\", ENOENT},
      {"", ENOENT},
  };
  for (const Case& c : folders) {
    SCOPED_TRACE("folder " + c.program);
    EXPECT_EQ(
        StartFailure(starter, "C:\\Juegos\\KelLauncher.exe", c.program),
        "Failed to start 'C:\\Juegos\\KelLauncher.exe': " + std::string(std::strerror(c.error)));
  }
  EXPECT_FALSE(fs::exists(Marker("ran")));

  // The check before a start passes the file of the program's path alone.
  const Case checks[] = {
      {"C:\\Juegos\\KelLauncher.exe", 0},       {"C:\\Juegos\\Missing.exe", ENOENT},
      {"C:\\Nowhere\\KelLauncher.exe", ENOENT}, {"C:\\Juegos\\Folder.exe", EACCES},
      {"D:\\Juegos\\KelLauncher.exe", ENOENT},  {"C:\\Juegos\\..\\..\\Outside.exe", ENOENT},
      {"Juegos\\KelLauncher.exe", ENOENT},      {"", ENOENT},
  };
  for (const Case& c : checks) {
    SCOPED_TRACE("check " + c.program);
    std::string message = "(passes)";
    try {
      starter.CheckStartable(c.program);
    } catch (const EProgramStartError& failure) {
      message = failure.Message();
    }
    EXPECT_EQ(message, c.error == 0
                           ? "(passes)"
                           : "Failed to start '" + c.program + "': " + std::strerror(c.error));
  }
}

TEST_F(PosixProgramStarterTest, AWindowsProgramRunsThroughWineFromPath) {
  const fs::path bin = folder.Path() / "bin";
  const std::string marker = Marker("wine").string();
  Script(bin / "wine", marker);
  {
    const std::string original = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ScopedVariable path("PATH", bin.string() + ":" + original);
    fs::create_directories(driveC / "Skarrow WC");
    std::ofstream(driveC / "Skarrow WC" / "KelLauncher.exe") << "MZ\x90";
    PosixProgramStarter starter(driveC);
    starter.Start("C:\\Skarrow WC\\KelLauncher.exe", "\"C:\\Skarrow WC\\KelLauncher.exe\"",
                  "C:\\Skarrow WC\\");
  }
  // The fake wine reports its folder, its own path and its argument count; the program is its
  // argument.
  EXPECT_EQ(LinesOnceWritten(marker),
            (std::vector<std::string>{(driveC / "Skarrow WC").string(), (bin / "wine").string(),
                                      "1", (driveC / "Skarrow WC" / "KelLauncher.exe").string(),
                                      "inherited"}));
}

TEST_F(PosixProgramStarterTest, AWindowsProgramWithoutWineDoesNotStart) {
  const fs::path empty = folder.Path() / "empty";
  fs::create_directories(empty);
  ScopedVariable path("PATH", empty.string());
  fs::create_directories(driveC / "Skarrow WC");
  std::ofstream(driveC / "Skarrow WC" / "KelLauncher.exe") << "MZ\x90";
  PosixProgramStarter starter(driveC);
  EXPECT_EQ(
      StartFailure(starter, "C:\\Skarrow WC\\KelLauncher.exe"),
      "Failed to start 'C:\\Skarrow WC\\KelLauncher.exe': " + std::string(std::strerror(EACCES)));
}

TEST_F(PosixProgramStarterTest, TheStartedProgramIsNotTheLaunchersChild) {
  const std::string marker = Marker("orphan").string();
  Script(driveC / "KelLauncher.exe", marker);
  PosixProgramStarter starter(driveC);
  starter.Start("C:\\KelLauncher.exe", "\"C:\\KelLauncher.exe\"", "C:\\");
  // Nothing is left to reap, now or once the program has finished.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  LinesOnceWritten(marker);
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
