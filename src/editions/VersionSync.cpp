/*
 * Compares the versions through two accessors on the same registry, one for each key, and writes
 * only to the edition's key.
 */
#include "editions/VersionSync.h"

#include <cstdint>
#include <optional>
#include <string>

#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"

void SyncVersions(RegistryHive& registry, Editions table) {
  TRegistry active(registry);
  TRegistry editions(registry);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  editions.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!active.OpenKey(ActiveKeyPath, false))
    return;

  const std::int32_t activeVersion = active.ReadInteger("Version");
  // A host that matches no edition in the table ends the work before any edition key is opened.
  const std::optional<Edition> named = EditionByBuddyHost(active.ReadString("BuddyIP"), table);
  if (!named)
    return;

  editions.OpenKey(EditionsKeyPath + EditionSuffix(*named, table), false);
  // With 5 here and 7 active, 7 is written; an equal or higher number stays.
  if (editions.ReadInteger("Version") < activeVersion) {
    editions.WriteInteger("Version", activeVersion);
  }
  editions.CloseKey();
}
