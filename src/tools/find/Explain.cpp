/*
 * Searches the drive from its start folder for installation files and reports, for each one found,
 * its path and the values that its edition and INI text lead to. A file without a usable edition
 * gets a single line with the reason instead, and the search result's order is kept. When nothing
 * is found the text is empty.
 */
#include "tools/find/Explain.h"

#include <string>

#include "discovery/FindFiles.h"
#include "discovery/InstallationFile.h"
#include "platform/api/IniFile.h"
#include "platform/api/StringList.h"
#include "tools/find/Drive.h"

namespace {

// ("IP", "x") becomes "  IP: x" on its own line; an empty value still leaves its name visible.
void AddLine(std::string& text, std::string_view name, std::string_view value) {
  text.append("  ").append(name).append(": ").append(value).append("\n");
}

}  // namespace

std::string ExplainInstallations(SearchedDrive& searched) {
  TStringList found;
  FindFiles(*searched.drive, searched.start, InstallationFileName, found, true);
  std::string text;
  for (const std::string& path : found) {
    const TIniFile ini(*searched.profiles, path);
    const InstallationEdition file = EditionOfFile(ini);
    text.append(path).append("\n");
    // Tested before the edition, so that a file without keys is not reported as having an unknown
    // Ip.
    if (!file.hasKeys) {
      AddLine(text, "edition", "none: no [KelLauncher] section with a key");
      continue;
    }
    // Past this point the edition is set, which every dereference below relies on.
    if (!file.edition) {
      AddLine(text, "edition", "none: Ip is '" + file.brokerHost + "'");
      continue;
    }
    const ImportValues values = ImportValuesOf(ini, *file.edition);
    // The subkey is named after the edition.
    AddLine(text, "edition", ProfileOf(*file.edition).subkeyName);
    AddLine(text, "Location", values.location);
    AddLine(text, "Url_Fetch", values.urlFetch);
    AddLine(text, "Url_Notice", values.urlNotice);
    AddLine(text, "Url_ForgotPwd", values.urlForgotPwd);
    AddLine(text, "Url_Signup", values.urlSignup);
    AddLine(text, "IP", values.ip);
    // The rest of the key comes from the edition alone.
    AddLine(text, "BuddyIP", ProfileOf(*file.edition).buddyHost);
    AddLine(text, "Version", std::to_string(ProfileOf(*file.edition).versionAtDetection));
  }
  return text;
}
