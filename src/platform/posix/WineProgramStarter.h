#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/WineRun.h"
#include "platform/seams/ProgramStarter.h"

// The Linux file a Windows path names in a Wine prefix, as Wine finds it: the drive letter through
// the prefix's dosdevices/<letter>: link, each name matched regardless of letter case (ASCII and
// Latin-1 letters) where it is not there as written, Windows-1252 names as their UTF-8. Names
// that match nothing are kept as written. Nothing for a path without a drive letter or whose ".."
// climbs above its drive.
std::optional<std::filesystem::path> PrefixPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath);

// Starts a Windows program in a Wine prefix through the prefix's own Wine, in the program's
// folder, with WINEPREFIX set, never through a shell; the command line is not passed on. What
// Wine would leave silent is refused before the start, with the reason: a program that is not
// there, a file that is not a Windows program, a 32-bit program where the Wine has no 32-bit
// support, a 64-bit program in a 32-bit prefix, a Wine other than the one the prefix was last
// brought up to date with (it would update the prefix). A program Wine cannot open (exit 53 in
// the first moment) is told too. It is not waited for otherwise and leaves no zombie.
class WineProgramStarter : public ProgramStarter {
 public:
  WineProgramStarter(std::filesystem::path prefix, WineCommand wine);

  void Start(std::string_view program, std::string_view commandLine,
             std::string_view folder) override;
  void CheckStartable(std::string_view program) override;

  // Why `program` (a Linux path in the prefix) would not run there; nothing when it would.
  std::optional<std::string> Problem(const std::filesystem::path& program) const;

 private:
  std::filesystem::path prefix_;
  WineCommand wine_;
};

// Whether the Wine that `wine` runs has what 32-bit Windows programs need.
bool WineRuns32Bit(const WineCommand& wine);
// The wine.inf of that Wine, whose time a prefix records when Wine brings it up to date.
std::optional<std::filesystem::path> WineInfOf(const WineCommand& wine);
