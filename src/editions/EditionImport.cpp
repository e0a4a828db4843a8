#include "editions/EditionImport.h"

#include <optional>

#include "editions/EditionKey.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"

void Import(TRegistry& registry, const TIniFile& ini, Edition edition, Editions table) {
  // One write, so that no crash or other launcher ever sees an edition key with part of an
  // import, or with values of two installations.
  registry.WriteValues(EditionKeyPath(edition, table), true, ImportedValues(ini, edition, table));
}

bool SoundEditionKey(TRegistry& registry, const std::string& key) {
  if (!registry.OpenKey(key, false))
    return false;
  bool sound = true;
  for (const EditionKeyValue& expected : EditionKeyValues) {
    const std::optional<RegistryValue> value = registry.GetData(expected.name);
    if (expected.type == RegType::Sz)
      sound = sound && value && (value->type == RegType::Sz || value->type == RegType::ExpandSz);
    else
      sound = sound && value && value->type == expected.type && value->data.size() <= 4;
  }
  registry.CloseKey();
  return sound;
}
