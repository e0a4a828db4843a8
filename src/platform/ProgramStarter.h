#pragma once

#include <string_view>

// Starts a program from a Windows command line in a normal window, without waiting for it.
// The command line's first element is the program's full path, quoted when it holds blanks.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // True when the program was started; callers may ignore it.
  virtual bool Start(std::string_view commandLine) = 0;
};
