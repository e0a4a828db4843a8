#include "discovery/EditionDetection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "discovery/InstallationFile.h"
#include "editions/KeyPaths.h"
#include "editions/VersionSync.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"

namespace {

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

}  // namespace

EditionDetection::EditionDetection(RegistryHive& registry, ProfileReader& profiles,
                                   bool searchAgain, Editions table)
    : hive_(registry),
      profiles_(profiles),
      searchAgain_(searchAgain),
      table_(table),
      present_(table.size()),
      existed_(table.size()),
      imported_(table.size()) {}

std::vector<Edition> EditionDetection::ReadKeys() {
  TRegistry registry(hive_);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Searching again counts every key as missing, so that each file found is imported.
  for (const EditionProfile& profile : table_) {
    const std::string key = EditionKeyPath(profile.edition, table_);
    present_[IndexOf(profile.edition)] = !searchAgain_ && SoundEditionKey(registry, key);
    existed_[IndexOf(profile.edition)] = registry.OpenKey(key, false);
    registry.CloseKey();
  }
  needsSearch_ = std::find(present_.begin(), present_.end(), false) != present_.end();
  if (needsSearch_)
    return {};
  SyncVersions(hive_, table_);
  std::vector<Edition> offered;
  for (const EditionProfile& profile : table_)
    offered.push_back(profile.edition);
  return offered;
}

void EditionDetection::TakeFound(const TStringList& found) {
  found_.clear();
  for (const std::string& path : found)
    found_.push_back(path);
  next_ = 0;
}

// A version check that fails only because the client's edition has a damaged key (one that
// existed but was not sound, and no file of it has been imported yet) does not keep the other
// editions from being imported and offered: the failure is shown once they are, unless an import
// of the client's edition mends the key first.
void EditionDetection::SyncVersionsOrDefer() {
  try {
    SyncVersions(hive_, table_);
    deferred_.reset();
  } catch (const ERegistryException& failure) {
    TRegistry registry(hive_);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    const std::optional<Edition> current = CurrentEdition(registry, table_);
    const std::size_t at = current ? IndexOf(*current) : 0;
    if (!current || present_[at] || !existed_[at] || imported_[at])
      throw;
    deferred_ = failure.Message();
  }
}

bool EditionDetection::ClientEditionImported() {
  TRegistry registry(hive_);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  const std::optional<Edition> current = CurrentEdition(registry, table_);
  return !current || present_[IndexOf(*current)] || imported_[IndexOf(*current)];
}

std::vector<Edition> EditionDetection::ExamineNext() {
  const std::string& path = found_[next_++];
  const TIniFile ini(profiles_, path);
  const std::optional<Edition> edition = EditionOfFile(ini, table_).edition;
  if (edition) {
    if (!present_[IndexOf(*edition)]) {
      TRegistry registry(hive_);
      registry.SetRootKey(HKEY_LOCAL_MACHINE);
      Import(registry, ini, *edition, table_);
      imported_[IndexOf(*edition)] = true;
      syncDue_ = true;
    }
    waiting_.push_back(*edition);
  }
  // The version check reads the key of the client's edition: it waits until that edition's
  // file, wherever it comes in the search's order, has been imported, or until every file has
  // been examined. The choices found meanwhile wait for it.
  if (syncDue_ && (Done() || ClientEditionImported())) {
    SyncVersionsOrDefer();
    syncDue_ = false;
  }
  if (syncDue_)
    return {};
  std::vector<Edition> shown;
  shown.swap(waiting_);
  return shown;
}

void EditionDetection::Finish() {
  if (deferred_)
    throw ERegistryException(*deferred_);
}
