/*
 * Finds an installation's edition by looking up its INI broker host in the table, then, for an
 * edition the caller names, gathers the import texts with that profile's values as defaults.
 */
#include "discovery/InstallationFile.h"

#include "platform/api/IniFile.h"

InstallationEdition EditionOfFile(const TIniFile& ini, Editions table) {
  InstallationEdition result;
  result.hasKeys = ini.SectionExists("KelLauncher");
  if (result.hasKeys) {
    result.brokerHost = ini.ReadString("KelLauncher", "Ip", "");
    result.edition = EditionByBrokerHost(result.brokerHost, table);
  }
  return result;
}

ImportValues ImportValuesOf(const TIniFile& ini, Edition edition, Editions table) {
  const EditionProfile& profile = ProfileOf(edition, table);
  const std::string& path = ini.FileName();
  ImportValues values;
  // Keeps the backslash: in "C:\KelLauncher.INI" it is at 2, so three characters, "C:\", remain;
  // without one, npos + 1 wraps to 0 and the location is empty.
  values.location = path.substr(0, path.rfind('\\') + 1);
  values.urlFetch = ini.ReadString("KelLauncher", "Url_Fetch", profile.defaultUrlFetch);
  // The notice address alone is kept in the game's own section.
  values.urlNotice = ini.ReadString("Skarrow", "Url_Notice", profile.defaultUrlNotice);
  values.urlForgotPwd = ini.ReadString("KelLauncher", "Url_ForgotPwd", profile.defaultUrlForgotPwd);
  values.urlSignup = ini.ReadString("KelLauncher", "Url_Signup", profile.defaultUrlSignup);
  values.ip = ini.ReadString("KelLauncher", "Ip", profile.brokerHost);
  return values;
}
