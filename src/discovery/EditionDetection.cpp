#include "discovery/EditionDetection.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/InstallationFile.h"
#include "editions/ClientKey.h"
#include "editions/EditionImport.h"
#include "editions/EditionKey.h"
#include "editions/VersionSync.h"
#include "editions/WriteRecord.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"
#include "platform/seams/FileSystem.h"

EditionDetection::EditionDetection(RegistryHive& registry, FileSystem& drive,
                                   ProfileReader& profiles, bool searchAgain, Editions table)
    : hive_(registry),
      drive_(drive),
      profiles_(profiles),
      searchAgain_(searchAgain),
      table_(table),
      present_(table.size()),
      existed_(table.size()),
      imported_(table.size()),
      seen_(table.size()) {}

std::vector<Edition> EditionDetection::ReadKeys() {
  // Before any key is looked at: a switch or an import that an earlier run left unfinished is
  // finished.
  FinishInterruptedWrite(hive_, table_);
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
  searched_ = true;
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

bool EditionDetection::TooLarge(const std::string& path) const {
  const std::unique_ptr<ByteStream> stream = drive_.OpenRead(path);
  if (!stream)
    return false;  // the profile reader finds it unreadable as well
  if (const std::optional<FileVersion> version = stream->Version())
    return version->size > kLargestInstallationFile;
  // No size told: counted, never further than the bound.
  std::uint64_t size = 0;
  char block[64 * 1024];
  for (std::size_t count;
       size <= kLargestInstallationFile && (count = stream->Read(block, sizeof block)) > 0;)
    size += count;
  return size > kLargestInstallationFile;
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
  const std::optional<Edition> edition =
      TooLarge(path) ? std::nullopt : EditionOfFile(ini, table_).edition;
  if (edition) {
    seen_[IndexOf(*edition)] = true;
    if (!present_[IndexOf(*edition)]) {
      Import(hive_, ini, *edition, table_);
      imported_[IndexOf(*edition)] = true;
      syncDue_ = true;
    }
    waiting_.push_back(*edition);
  }
  // The version check reads the key of the client's edition: it waits until that edition's
  // file, wherever it comes in the search's order, has been imported, or until every file has
  // been examined. The choices found meanwhile wait for it.
  if (syncDue_ && (Done() || ClientEditionImported())) {
    syncDue_ = false;
    try {
      SyncVersionsOrDefer();
    } catch (const ERegistryException&) {
      return FailedCheck(edition.has_value());
    }
  }
  if (syncDue_)
    return {};
  std::vector<Edition> shown;
  shown.swap(waiting_);
  return shown;
}

std::vector<Edition> EditionDetection::FailedCheck(bool ofThisFile) {
  failure_ = std::current_exception();
  // Detection ends here: Finish raises the failure.
  abandoned_ = next_ < found_.size();
  next_ = found_.size();
  // The choices found before this file show as a check after each import would have let them:
  // where the client's edition had a damaged key that check's failure waited for the end; where
  // it had none, the first check failed.
  TRegistry registry(hive_);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  const std::optional<Edition> current = CurrentEdition(registry, table_);
  std::vector<Edition> shown;
  if (current && existed_[IndexOf(*current)]) {
    shown.swap(waiting_);
    if (ofThisFile)
      shown.pop_back();
  }
  waiting_.clear();
  return shown;
}

void EditionDetection::Finish() {
  if (failure_)
    std::rethrow_exception(failure_);
  if (deferred_)
    throw ERegistryException(*deferred_);
}
