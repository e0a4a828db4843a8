#pragma once

#include <filesystem>
#include <string_view>

#include "platform/ProgramStarter.h"

// Starts the program a Windows command line names, from the folder that stands for drive C:.
// The path goes to the system as one argument, never through a shell. A Windows executable runs
// through wine when wine is on PATH; anything else must be executable itself. The program
// inherits the current folder and the environment, is not waited for, and leaves no zombie.
class PosixProgramStarter : public ProgramStarter {
 public:
  explicit PosixProgramStarter(std::filesystem::path driveC);

  bool Start(std::string_view commandLine) override;

 private:
  std::filesystem::path driveC_;
};
