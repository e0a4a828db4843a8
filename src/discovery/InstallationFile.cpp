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
