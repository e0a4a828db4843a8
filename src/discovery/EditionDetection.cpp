#include "discovery/EditionDetection.h"

#include <array>
#include <string>

#include "discovery/FindFiles.h"
#include "discovery/InstallationFile.h"
#include "editions/KeyPaths.h"
#include "editions/VersionSync.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"
#include "platform/api/RegistryWrites.h"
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
  // Whether the key opened is not looked at: if it did not, the first write reports it.
  registry.OpenKey(EditionKeyPath(edition), true);
  // A write refused part-way puts back what an earlier file of this edition wrote, so the key
  // never holds values of two installations.
  WriteValuesOrRestore(registry,
                       {{"Location", values.location},
                        {"Url_Fetch", values.urlFetch},
                        {"Url_Notice", values.urlNotice},
                        {"Url_ForgotPwd", values.urlForgotPwd},
                        {"Url_Signup", values.urlSignup},
                        {"IP", values.ip},
                        {"BuddyIP", std::string(profile.buddyHost)}},
                       profile.versionAtDetection);
  registry.CloseKey();
}

}  // namespace

void DetectEditions(RegistryHive& registryHive, FileSystem& drive, ProfileReader& profiles,
                    DetectionView& view, MachineNotes* notes, bool searchAgain) {
  TStringList found;
  TRegistry registry(registryHive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);

  // Fixed before anything is searched or imported; an import does not change them.
  // Searching again counts every key as missing, so that each file found is imported.
  std::array<bool, AllEditions.size()> present{};
  for (std::size_t i = 0; i < AllEditions.size() && !searchAgain; ++i) {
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
