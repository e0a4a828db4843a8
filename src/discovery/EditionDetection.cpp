#include "discovery/EditionDetection.h"

#include <array>
#include <string>

#include "discovery/FindFiles.h"
#include "discovery/InstallationFile.h"
#include "editions/KeyPaths.h"
#include "editions/VersionSync.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"
#include "platform/api/StringList.h"
#include "platform/seams/MachineNotes.h"

namespace {

constexpr std::string_view kNoVersionFound = "Error: No se Encontro ninguna version de Skarrow WC";

std::string EditionKeyPath(Edition edition) {
  return EditionsKeyPath + EditionSuffix(edition);
}

void Import(TRegistry& registry, const TIniFile& ini, Edition edition) {
  const EditionProfile& profile = ProfileOf(edition);
  const ImportValues values = ImportValuesOf(ini, edition);
  // The key is made and its eight values stored by one write, so no crash or other launcher
  // ever sees an edition key with part of an import, or with values of two installations. A key
  // that cannot be made fails on the first value, Location.
  registry.WriteValues(EditionKeyPath(edition), true,
                       {{"Location", TextData(values.location)},
                        {"Url_Fetch", TextData(values.urlFetch)},
                        {"Url_Notice", TextData(values.urlNotice)},
                        {"Url_ForgotPwd", TextData(values.urlForgotPwd)},
                        {"Url_Signup", TextData(values.urlSignup)},
                        {"IP", TextData(values.ip)},
                        {"BuddyIP", TextData(profile.buddyHost)},
                        {"Version", IntegerData(profile.versionAtDetection)}});
}

}  // namespace

void DetectEditions(RegistryHive& registryHive, FileSystem& drive, ProfileReader& profiles,
                    DetectionView& view, MachineNotes* notes) {
  TStringList found;
  TRegistry registry(registryHive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);

  // Fixed before anything is searched or imported; an import does not change them.
  std::array<bool, AllEditions.size()> present{};
  for (std::size_t i = 0; i < AllEditions.size(); ++i) {
    present[i] = registry.OpenKey(EditionKeyPath(AllEditions[i]), false);
    registry.CloseKey();
  }

  if (present[0] && present[1]) {
    SyncVersions(registryHive);
    for (Edition edition : AllEditions)
      view.ShowChoice(edition);
    return;
  }

  // The search can take long and handles no messages meanwhile: show the banner before it.
  view.PaintNow();
  FindFiles(drive, "C:\\", InstallationFileName, found, true);
  if (found.Empty()) {
    if (notes)
      notes->NoInstallationFound();
    view.ShowMessage(kNoVersionFound);
    return;
  }

  for (const std::string& path : found) {
    const TIniFile ini(profiles, path);
    const std::optional<Edition> edition = EditionOfFile(ini).edition;
    if (!edition)
      continue;
    if (!present[static_cast<std::size_t>(*edition)]) {
      Import(registry, ini, *edition);
      SyncVersions(registryHive);
    }
    view.ShowChoice(*edition);
  }
}
