#include "discovery/EditionDetection.h"

#include <array>
#include <optional>
#include <string>

#include "discovery/DriveSearch.h"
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

// Whether the edition's key holds every value an import writes, each of the type it writes (a
// text as REG_SZ, or REG_EXPAND_SZ, which reads the same; Version as an integer). A key that a
// crash or an edit left short of one counts as missing, so the search runs again and an import
// makes it whole. A key that cannot be opened with full access is missing too.
bool SoundEditionKey(TRegistry& registry, Edition edition) {
  if (!registry.OpenKey(EditionKeyPath(edition), false))
    return false;
  bool sound = true;
  for (const char* name :
       {"Location", "Url_Fetch", "Url_Notice", "Url_ForgotPwd", "Url_Signup", "IP", "BuddyIP"}) {
    const std::optional<RegistryValue> text = registry.GetData(name);
    sound = sound && text && (text->type == RegType::Sz || text->type == RegType::ExpandSz);
  }
  const std::optional<RegistryValue> version = registry.GetData("Version");
  sound = sound && version && version->type == RegType::Dword && version->data.size() <= 4;
  registry.CloseKey();
  return sound;
}

// The edition whose values the client's key holds, by its BuddyIP; nothing where it names none
// or cannot be read.
std::optional<Edition> CurrentEdition(TRegistry& registry) {
  if (!registry.OpenKey(ActiveKeyPath, false))
    return std::nullopt;
  const std::optional<RegistryValue> buddy = registry.GetData("BuddyIP");
  registry.CloseKey();
  if (!buddy || (buddy->type != RegType::Sz && buddy->type != RegType::ExpandSz))
    return std::nullopt;
  return EditionByBuddyHost(std::string_view(buddy->data).substr(0, buddy->data.find('\0')));
}

}  // namespace

bool DetectionView::AwaitSearch(DriveSearch& search) {
  search.Wait();
  return true;
}

void DetectEditions(RegistryHive& registryHive, FileSystem& drive, ProfileReader& profiles,
                    DetectionView& view, MachineNotes* notes, bool searchAgain) {
  TStringList found;
  TRegistry registry(registryHive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);

  // Fixed before anything is searched or imported; an import does not change them.
  // Searching again counts every key as missing, so that each file found is imported.
  std::array<bool, AllEditions.size()> present{};
  std::array<bool, AllEditions.size()> existed{};
  for (std::size_t i = 0; i < AllEditions.size(); ++i) {
    present[i] = !searchAgain && SoundEditionKey(registry, AllEditions[i]);
    existed[i] = registry.OpenKey(EditionKeyPath(AllEditions[i]), false);
    registry.CloseKey();
  }

  if (present[0] && present[1]) {
    SyncVersions(registryHive);
    for (Edition edition : AllEditions)
      view.ShowChoice(edition);
    return;
  }

  // The banner is on the screen before the search begins, whatever the view does meanwhile.
  view.PaintNow();
  {
    DriveSearch search(drive, found);
    if (!view.AwaitSearch(search))
      return;  // closed: the search is cancelled as it goes out of scope, nothing is written
    search.Wait();
  }
  if (found.Empty()) {
    if (notes)
      notes->NoInstallationFound();
    view.ShowMessage(kNoVersionFound);
    return;
  }

  // A version check that fails only because the client's edition has a damaged key (one that
  // existed but was not sound, and no file of it has been imported yet) does not keep the other
  // editions from being imported and offered: the failure is shown once they are, unless an
  // import of the client's edition mends the key first.
  std::optional<std::string> deferred;
  std::array<bool, AllEditions.size()> imported{};
  const auto syncVersions = [&] {
    try {
      SyncVersions(registryHive);
      deferred.reset();
    } catch (const ERegistryException& failure) {
      const std::optional<Edition> current = CurrentEdition(registry);
      const auto at = current ? static_cast<std::size_t>(*current) : 0;
      if (!current || present[at] || !existed[at] || imported[at])
        throw;
      deferred = failure.Message();
    }
  };

  bool first = true;
  for (const std::string& path : found) {
    // A close waits for the import that runs, never for the ones after it.
    if (!first && !view.MayGoOn())
      return;
    first = false;
    const TIniFile ini(profiles, path);
    const std::optional<Edition> edition = EditionOfFile(ini).edition;
    if (!edition)
      continue;
    if (!present[static_cast<std::size_t>(*edition)]) {
      Import(registry, ini, *edition);
      imported[static_cast<std::size_t>(*edition)] = true;
      syncVersions();
    }
    view.ShowChoice(*edition);
  }
  if (deferred)
    throw ERegistryException(*deferred);
}
