#include "tools/find/Explain.h"

#include <string>

#include "discovery/FindFiles.h"
#include "discovery/InstallationFile.h"
#include "editions/EditionKey.h"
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
    if (!file.hasKeys) {
      AddLine(text, "edition", "none: no [KelLauncher] section with a key");
      continue;
    }
    if (!file.edition) {
      AddLine(text, "edition", "none: Ip is '" + file.brokerHost + "'");
      continue;
    }
    // The subkey is named after the edition.
    AddLine(text, "edition", ProfileOf(*file.edition).subkeyName);
    for (const NamedValue& value : ImportedValues(ini, *file.edition))
      AddLine(text, value.name, ShownValue(value.value));
  }
  return text;
}
