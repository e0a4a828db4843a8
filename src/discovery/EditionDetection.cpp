#include "discovery/EditionDetection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

std::string EditionKeyPath(Edition edition, Editions table) {
  return EditionsKeyPath + EditionSuffix(edition, table);
}

void Import(TRegistry& registry, const TIniFile& ini, Edition edition, Editions table) {
  const EditionProfile& profile = ProfileOf(edition, table);
  const ImportValues values = ImportValuesOf(ini, edition, table);
  // The key is made and its eight values stored by one write, so no crash or other launcher
  // ever sees an edition key with part of an import, or with values of two installations. A key
  // that cannot be made fails on the first value, Location.
  registry.WriteValues(EditionKeyPath(edition, table), true,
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
bool SoundEditionKey(TRegistry& registry, const std::string& key) {
  if (!registry.OpenKey(key, false))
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
std::optional<Edition> CurrentEdition(TRegistry& registry, Editions table) {
  if (!registry.OpenKey(ActiveKeyPath, false))
    return std::nullopt;
  const std::optional<RegistryValue> buddy = registry.GetData("BuddyIP");
  registry.CloseKey();
  if (!buddy || (buddy->type != RegType::Sz && buddy->type != RegType::ExpandSz))
    return std::nullopt;
  return EditionByBuddyHost(std::string_view(buddy->data).substr(0, buddy->data.find('\0')), table);
}

// What each edition's key held before anything was searched or imported, by the edition's place
// in its table; an import does not change it.
struct KeysBefore {
  std::vector<bool> present;  // sound: every value an import writes, each of its type
  std::vector<bool> existed;  // there, sound or not

  // Searching again counts every key as missing, so that each file found is imported.
  KeysBefore(TRegistry& registry, Editions table, bool searchAgain)
      : present(table.size()), existed(table.size()) {
    for (const EditionProfile& profile : table) {
      const std::string key = EditionKeyPath(profile.edition, table);
      present[IndexOf(profile.edition)] = !searchAgain && SoundEditionKey(registry, key);
      existed[IndexOf(profile.edition)] = registry.OpenKey(key, false);
      registry.CloseKey();
    }
  }
  bool AllPresent() const {
    return std::find(present.begin(), present.end(), false) == present.end();
  }
};

}  // namespace

bool DetectionView::AwaitSearch(DriveSearch& search) {
  search.Wait();
  return true;
}

void DetectEditions(RegistryHive& registryHive, FileSystem& drive, ProfileReader& profiles,
                    DetectionView& view, MachineNotes* notes, bool searchAgain, Editions table) {
  TStringList found;
  TRegistry registry(registryHive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);

  const KeysBefore before(registry, table, searchAgain);
  if (before.AllPresent()) {
    SyncVersions(registryHive, table);
    for (const EditionProfile& profile : table)
      view.ShowChoice(profile.edition);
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
  std::vector<bool> imported(table.size());
  const auto syncVersions = [&] {
    try {
      SyncVersions(registryHive, table);
      deferred.reset();
    } catch (const ERegistryException& failure) {
      const std::optional<Edition> current = CurrentEdition(registry, table);
      const std::size_t at = current ? IndexOf(*current) : 0;
      if (!current || before.present[at] || !before.existed[at] || imported[at])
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
    const std::optional<Edition> edition = EditionOfFile(ini, table).edition;
    if (!edition)
      continue;
    if (!before.present[IndexOf(*edition)]) {
      Import(registry, ini, *edition, table);
      imported[IndexOf(*edition)] = true;
      syncVersions();
    }
    view.ShowChoice(*edition);
  }
  if (deferred)
    throw ERegistryException(*deferred);
}
