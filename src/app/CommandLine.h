#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editions/EditionProfiles.h"

// What the program is asked to do by its command line. Without arguments it is the launcher,
// exactly as when started from its icon.
enum class StartMode {
  Launcher,     // show the launcher
  SearchAgain,  // search drive C: now, even where both edition keys exist, then show the launcher
  Edition,      // make one edition current and start it, without offering the choices
  Help,         // print the usage and end
  Version,      // print the version and end
  Refused,      // an argument the program does not take: print the usage and end
};

struct StartRequest {
  StartMode mode = StartMode::Launcher;
  Edition edition = Edition::Latino;  // for StartMode::Edition
  std::string problem;                // for StartMode::Refused: what was wrong, one line
};

// The process's exit codes.
namespace ExitCode {
inline constexpr int Success = 0;       // ended normally; --edition: the client was started
inline constexpr int Failure = 1;       // start-up failed, or --edition could not start it
inline constexpr int Usage = 2;         // a command line the program does not take
inline constexpr int NotInstalled = 3;  // --edition: that edition was not found on drive C:
}  // namespace ExitCode

// Reads the arguments that follow the program's name.
StartRequest ParseCommandLine(const std::vector<std::string>& arguments);

// "duarelle 1.0.0".
std::string VersionText();
// The usage, several lines, each ending in a line feed.
std::string UsageText();
