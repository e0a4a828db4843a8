#include "editions/EditionImport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editions/ClientFolder.h"
#include "editions/EditionKey.h"
#include "editions/WriteRecord.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"

namespace {

// The current key's integer, where it holds a sound one.
std::optional<std::int32_t> RecordedInteger(const TRegistry& registry, std::string_view name) {
  const std::optional<RegistryValue> value = registry.GetData(name);
  if (!value || value->type != RegType::Dword || value->data.size() > 4)
    return std::nullopt;
  return registry.ReadInteger(name);
}

std::int32_t IntegerOf(const RegistryValue& value) {
  return static_cast<std::int32_t>(std::stoll(ShownValue(value)));
}

}  // namespace

void Import(RegistryHive& hive, const TIniFile& ini, Edition edition, Editions table) {
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  std::vector<NamedValue> values = ImportedValues(ini, edition, table);
  const std::string key = EditionKeyPath(edition, table);
  // A key already recorded keeps what it holds higher than the file's installation would give.
  if (registry.OpenKey(key, false)) {
    for (std::size_t i = 0; i < EditionKeyValues.size(); ++i) {
      const std::optional<std::int32_t> recorded =
          EditionKeyValues[i].keepsHigher ? RecordedInteger(registry, EditionKeyValues[i].name)
                                          : std::nullopt;
      if (recorded && *recorded > IntegerOf(values[i].value))
        values[i].value = IntegerData(*recorded);
    }
    registry.CloseKey();
  }
  // One write, recorded while it runs, so that no crash or other launcher ever leaves an edition
  // key with part of an import, or with values of two installations.
  WriteRecorded(hive, key, true, values);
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
    // A folder that is empty or counts from a current folder names no installation.
    if (sound && expected.source == KeyValueSource::Folder)
      sound = AbsoluteWindowsPath(ShownValue(*value));
  }
  registry.CloseKey();
  return sound;
}
