#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editions/EditionProfiles.h"

class TIniFile;

// The client's settings file that marks an installation; detection searches the drive for it.
inline constexpr std::string_view InstallationFileName = "KelLauncher.INI";

// What one installation file says about its edition.
struct InstallationEdition {
  bool hasKeys = false;            // section [KelLauncher] exists and holds at least one key
  std::string brokerHost;          // its key Ip (empty when absent); read only when hasKeys
  std::optional<Edition> edition;  // the edition whose broker host that is, letter case included
};
InstallationEdition EditionOfFile(const TIniFile& ini, Editions table = EditionTable);
