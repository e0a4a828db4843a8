#pragma once

#include <string_view>

#include "platform/seams/ProgramStarter.h"

// Starts programs with CreateProcessA, naming the program as its application and handing it the
// command line as given, in the folder given as its current one, and returns at once: unlike
// WinExec it does not wait for a windowed child to become idle.
class Win32ProgramStarter : public ProgramStarter {
 public:
  void Start(std::string_view program, std::string_view commandLine,
             std::string_view folder) override;
  void CheckStartable(std::string_view program) override;
};
