#include "discovery/EditionDetection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "discovery/DriveSearch.h"
#include "discovery/InstallationFile.h"
#include "editions/ClientKey.h"
#include "editions/EditionImport.h"
#include "editions/EditionKey.h"
#include "editions/VersionSync.h"
#include "editions/WriteRecord.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"
#include "platform/api/StringList.h"
#include "platform/seams/MachineNotes.h"

namespace {

constexpr std::string_view kNoVersionFound = "Error: No se Encontro ninguna version de Skarrow WC";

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
  // Before any key is looked at: a switch or an import that an earlier run left unfinished is
  // finished.
  FinishInterruptedWrite(registryHive, table);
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
      Import(registryHive, ini, *edition, table);
      imported[IndexOf(*edition)] = true;
      syncVersions();
    }
    view.ShowChoice(*edition);
  }
  if (deferred)
    throw ERegistryException(*deferred);
}
