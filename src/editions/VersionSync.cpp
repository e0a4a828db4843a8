#include "editions/VersionSync.h"

#include <cstdint>
#include <optional>
#include <string>

#include "editions/EditionKey.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"

namespace {

// The value as a text, for telling whether two keys hold the same: a text of either type reads
// the same; nothing where it is missing.
std::optional<std::string> Shown(const TRegistry& key, std::string_view name) {
  const std::optional<RegistryValue> value = key.GetData(name);
  if (!value)
    return std::nullopt;
  return std::to_string(value->type == RegType::ExpandSz ? RegType::Sz : value->type) + ":" +
         ShownValue(*value);
}

// Whether every value the client's key holds of those a choice copies, other than the ones the
// client raises itself, is the edition key's: a key that a switch left half made, or that holds
// another installation's values, says nothing about the edition's version.
bool WhollyTheEditions(const TRegistry& active, const TRegistry& edition) {
  for (const EditionKeyValue* value : CopiedValues) {
    if (value->keepsHigher)
      continue;
    const std::optional<std::string> held = Shown(active, value->name);
    if (held && held != Shown(edition, value->name))
      return false;
  }
  return true;
}

}  // namespace

void SyncVersions(RegistryHive& registry, Editions table) {
  TRegistry active(registry);
  TRegistry editions(registry);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  editions.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!active.OpenKey(ActiveKeyPath, false))
    return;

  const std::int32_t activeVersion = active.ReadInteger("Version");
  const std::optional<Edition> named = EditionByBuddyHost(active.ReadString("BuddyIP"), table);
  if (!named)
    return;

  editions.OpenKey(EditionKeyPath(*named, table), false);
  if (editions.ReadInteger("Version") < activeVersion && WhollyTheEditions(active, editions)) {
    editions.WriteInteger("Version", activeVersion);
  }
  editions.CloseKey();
}
