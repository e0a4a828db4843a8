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
// line is what the program is told it was started with. It runs in `folder` (a full Windows
// path), as a shortcut starts a program in its own folder, so that a program which opens its
// files relative to its folder finds them wherever the launcher was started from.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Raises EProgramStartError when the program does not start, or the folder cannot be entered.
  virtual void Start(std::string_view program, std::string_view commandLine,
                     std::string_view folder) = 0;
  // Raises EProgramStartError, with the system's reason, when `program` is not a file there is
  // to start: asked before anything is changed for a start.
  virtual void CheckStartable(std::string_view program) = 0;
};
