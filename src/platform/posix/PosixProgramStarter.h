#pragma once

#include <filesystem>
#include <string_view>

#include "platform/seams/ProgramStarter.h"

// Starts a program named by its Windows path, from the folder that stands for drive C:. The
// path goes to the system as one argument, never through a shell; the command line is not passed
// on (the program gets no arguments). A Windows executable runs through wine when wine is on
// PATH; anything else must be executable itself. The program runs in the given folder of the
// drive, inherits the environment, is not waited for, and leaves no zombie.
class PosixProgramStarter : public ProgramStarter {
 public:
  explicit PosixProgramStarter(std::filesystem::path driveC);

  void Start(std::string_view program, std::string_view commandLine,
             std::string_view folder) override;
  void CheckStartable(std::string_view program) override;

 private:
  std::filesystem::path driveC_;
};
