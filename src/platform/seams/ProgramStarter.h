#pragma once

#include <string>
#include <string_view>

#include "platform/seams/Exception.h"

// Raised when a program cannot be started; the message names the program and the system's
// reason, as in "Failed to start 'C:\Juegos\KelLauncher.exe': File not found."
class EProgramStartError : public Exception {
 public:
  EProgramStartError(std::string_view program, std::string_view reason);
};

// Starts a program in a normal window, without waiting for it. The program is named by its full
// Windows path alone, so nothing in the command line can change which file starts; the command
// line is what the program is told it was started with.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Raises EProgramStartError when the program does not start.
  virtual void Start(std::string_view program, std::string_view commandLine) = 0;
};
