// duarelle-find run as a program on a real folder standing for drive C:.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/ChildProcess.h"
#include "platform/posix/TempFolder.h"

extern char** environ;

namespace {

struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the tool with `args`, no shell in between; its output is small enough for the pipes.
ToolRun RunFind(std::vector<std::string> args) {
  args.insert(args.begin(), DUARELLE_FIND_PROGRAM);
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  ToolRun run;
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  const ChildDeadline deadline = SecondsFromNow(60);
  run.out = ReadUntilClosed(out[0], deadline);
  run.err = ReadUntilClosed(err[0], deadline);
  const std::optional<int> status = EndOf(pid, deadline);
  if (!status)
    run.err += "(duarelle-find had not ended after 60 s)";
  else if (WIFEXITED(*status))
    run.exitCode = WEXITSTATUS(*status);
  return run;
}

void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path).put('\n');
}

TEST(FindTool, PrintsTheWindowsPathsInSearchOrder) {
  TempFolder drive;
  const auto& root = drive.Path();
  Touch(root / "Juegos" / "Skarrow WC" / "KelLauncher.INI");
  Touch(root / ".oculto" / "kellauncher.ini");
  Touch(root / "Juegos" / "otro.ini");
  Touch(root / "KelLauncher.INI");
  std::filesystem::create_directory_symlink("..", root / "Juegos" / "arriba");
  std::filesystem::create_directory_symlink(root / "nada", root / "roto");

  const ToolRun run = RunFind({root.string(), "KelLauncher.INI"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Folders in NTFS order; the link back to the drive root is not entered.
  EXPECT_EQ(run.out,
            "C:\\.oculto\\kellauncher.ini\n"
            "C:\\Juegos\\Skarrow WC\\KelLauncher.INI\n"
            "C:\\KelLauncher.INI\n");
}

TEST(FindTool, WrongUseIsReportedWithExitCodeTwo) {
  TempFolder drive;
  const std::vector<std::vector<std::string>> uses = {{},
                                                      {drive.Path().string()},
                                                      {drive.Path().string(), "*", "extra"},
                                                      {drive.Path().string(), ""},
                                                      {(drive.Path() / "missing").string(), "*"}};
  for (const auto& use : uses) {
    const ToolRun run = RunFind(use);
    EXPECT_EQ(run.exitCode, 2) << use.size();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

}  // namespace
