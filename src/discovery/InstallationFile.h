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

// The texts an import of the file writes into the edition's key, INI defaults filled in from
// the edition's profile. BuddyIP and Version come from the profile alone.
struct ImportValues {
  std::string location;  // the file's folder, ending in a backslash ("C:\" for the drive root)
  std::string urlFetch;
  std::string urlNotice;
  std::string urlForgotPwd;
  std::string urlSignup;
  std::string ip;
};
ImportValues ImportValuesOf(const TIniFile& ini, Edition edition, Editions table = EditionTable);
