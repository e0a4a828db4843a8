#pragma once

#include <string_view>

#include "platform/ProgramStarter.h"

// Starts programs with CreateProcessA and returns at once: unlike WinExec it does not wait for a
// windowed child to become idle.
class Win32ProgramStarter : public ProgramStarter {
 public:
  bool Start(std::string_view commandLine) override;
};
