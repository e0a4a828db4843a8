#include "editions/memory/EditionKeys.h"

#include "editions/EditionKey.h"
#include "editions/KeyPaths.h"
#include "platform/memory/MemoryHive.h"

std::string EditionKeys::KeyOf(Edition edition) {
  return EditionKeyPath(edition);
}

void EditionKeys::PutEditionKey(Edition edition, std::string_view location, std::int32_t version) {
  const EditionProfile& profile = ProfileOf(edition);
  const std::string key = KeyOf(edition);
  for (const EditionKeyValue& value : EditionKeyValues) {
    if (value.source == KeyValueSource::Folder)
      hive.PutString(key, value.name, location);
    else if (value.number == &EditionProfile::versionAtDetection)
      hive.PutInteger(key, value.name, version);
    else
      hive.PutValue(key, value.name, ProfileValue(value, profile));
  }
}

// Takes the host as text, so a host that belongs to no edition can be set too.
void EditionKeys::PutActiveKey(std::string_view buddyHost, std::int32_t version) {
  hive.PutString(ActiveKeyPath, "BuddyIP", buddyHost);
  hive.PutInteger(ActiveKeyPath, "Version", version);
}
