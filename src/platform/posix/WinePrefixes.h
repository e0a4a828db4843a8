#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/WineRun.h"

// The Wine prefixes this user's launchers know of, and what tells them apart.

// Looks an environment variable up; null when it is not set.
using WineEnvironment = std::function<const char*(const char*)>;

struct ListedPrefix {
  std::filesystem::path folder;
  WineCommand wine;    // the prefix's own Wine; empty: the system's
  std::string source;  // who lists it: "~/.wine", "Lutris (name.yml)", "Steam (app 123)", ...
};

// Every prefix folder (holding a system.reg) that plain Wine (~/.wine), Lutris, Heroic, Bottles
// and Steam list, in their native and Flatpak places; each folder once.
//   Lutris:  ~/.config/lutris/games/*.yml (game: prefix:, wine: version: a runner's bin/wine)
//   Heroic:  ~/.config/heroic/GamesConfig/*.json (winePrefix, wineVersion bin; pfx/ with Proton)
//   Bottles: $XDG_DATA_HOME/bottles/bottles/*/bottle.yml (Runner: a runner's bin/wine)
//   Steam:   steamapps/libraryfolders.vdf, then <library>/steamapps/compatdata/<app>/pfx
//            (its Proton named in config_info)
std::vector<ListedPrefix> ListedPrefixes(const WineEnvironment& environment);

// Whether the prefix's system.reg holds the key at `path` (below HKEY_LOCAL_MACHINE, as a
// 32-bit program names it; letter case ignored), read without a wineserver.
bool PrefixHoldsKey(const std::filesystem::path& prefix, std::string_view path);

// When Wine last wrote the prefix's registry (seconds); nothing when it cannot be told.
std::optional<long long> PrefixLastUsed(const std::filesystem::path& prefix);

// The words of a command given as one text (--wine, WINE): split at blanks, no shell.
WineCommand CommandFromText(std::string_view text);
