#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/WinePrefixes.h"
#include "platform/posix/WineRun.h"

// Which machine the Linux program runs on: a Wine prefix where the game is installed, or (when
// there is none) its own data folder. The first that applies: --prefix DIR (and --wine COMMAND);
// WINEPREFIX (and WINE); the prefix remembered from the last run; the one prefix that the known
// launchers list and whose registry holds the game client's key (remembered then); of several,
// the one Wine used last.

// The Linux program's own options, which duarelle.exe does not take.
struct PrefixOptions {
  std::optional<std::string> prefix;  // --prefix DIR
  std::optional<std::string> wine;    // --wine COMMAND
  bool list = false;                  // --list-prefixes
};

// Takes those options out of `arguments` (the rest is left for the common command line). Sets
// `problem` when one lacks its value.
PrefixOptions TakePrefixOptions(std::vector<std::string>& arguments, std::string& problem);

// The usage lines of those options.
std::string PrefixUsageText();

struct ChosenPrefix {
  std::filesystem::path folder;
  WineCommand wine;
  std::string how;  // "--prefix", "WINEPREFIX", "remembered", "found by Lutris (x.yml)", ...
};

// Where the choice is remembered between runs.
struct PrefixMemory {
  std::filesystem::path file;
};

// The listed prefixes whose registry holds the client's key, the one Wine used last first.
std::vector<ListedPrefix> PrefixesWithClient(const WineEnvironment& environment);

// The prefix to run on; nothing for the data folder. What standard error should say (a prefix
// given that is not one, several found) is added to `notes`, one line each.
// With `rememberFound` false a prefix found alone is not remembered (for telling the choice).
std::optional<ChosenPrefix> ChoosePrefix(const PrefixOptions& options,
                                         const WineEnvironment& environment,
                                         const PrefixMemory& memory,
                                         std::vector<std::string>& notes,
                                         bool rememberFound = true);

// Remembers `chosen` for the next run (a failure to is only said).
void RememberPrefix(const PrefixMemory& memory, const ChosenPrefix& chosen,
                    std::vector<std::string>& notes);

// The --list-prefixes text: every prefix listed, who lists it, its Wine and the editions its
// registry records, one a line.
std::string PrefixListText(const WineEnvironment& environment, const PrefixOptions& options);
