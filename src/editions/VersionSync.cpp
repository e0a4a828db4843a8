#include "editions/VersionSync.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editions/EditionKey.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"

namespace {

// The value as a text, for telling whether two keys hold the same: a text of either type reads
// the same; nothing where it is missing.
std::optional<std::string> Shown(const std::optional<RegistryValue>& value) {
  if (!value)
    return std::nullopt;
  return std::to_string(value->type == RegType::ExpandSz ? RegType::Sz : value->type) + ":" +
         ShownValue(*value);
}

// Whether every value the client's key holds of those a choice copies, other than the ones the
// client raises itself, is the edition key's: a key that a switch left half made, or that holds
// another installation's values, says nothing about the edition's version. Both hold the copied
// values in CopiedValues' order.
bool WhollyTheEditions(const std::vector<std::optional<RegistryValue>>& client,
                       const std::vector<std::optional<RegistryValue>>& edition) {
  for (std::size_t i = 0; i < CopiedValues.size(); ++i) {
    if (CopiedValues[i]->keepsHigher)
      continue;
    const std::optional<std::string> held = Shown(client[i]);
    if (held && held != Shown(edition[i]))
      return false;
  }
  return true;
}

std::size_t PlaceOf(std::string_view name) {
  for (std::size_t i = 0; i < CopiedValues.size(); ++i) {
    if (CopiedValues[i]->name == name)
      return i;
  }
  return CopiedValues.size();
}

}  // namespace

void SyncVersions(RegistryHive& registry, Editions table) {
  TRegistry active(registry);
  TRegistry editions(registry);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  editions.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!active.OpenKey(ActiveKeyPath, false))
    return;

  // Each key is read whole, from one state of the registry, so that a switch or an import by
  // another launcher meanwhile is never taken for a mixed key, nor a mixed key for a whole one.
  std::vector<std::string> names;
  for (const EditionKeyValue* value : CopiedValues)
    names.emplace_back(value->name);
  static const std::size_t version = PlaceOf("Version");
  static const std::size_t buddy = PlaceOf("BuddyIP");
  const std::vector<std::optional<RegistryValue>> client = active.ReadValues(names);
  const std::int32_t activeVersion = IntegerOf("Version", client[version]);
  const std::optional<Edition> named = EditionByBuddyHost(TextOf("BuddyIP", client[buddy]), table);
  if (!named)
    return;

  editions.OpenKey(EditionKeyPath(*named, table), false);
  const std::vector<std::optional<RegistryValue>> recorded = editions.ReadValues(names);
  if (IntegerOf("Version", recorded[version]) < activeVersion &&
      WhollyTheEditions(client, recorded)) {
    editions.WriteInteger("Version", activeVersion);
  }
  editions.CloseKey();
}
