#include "editions/ClientKey.h"

#include <string_view>

#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"

std::optional<Edition> CurrentEdition(TRegistry& registry, Editions table) {
  if (!registry.OpenKey(ActiveKeyPath, false))
    return std::nullopt;
  const std::optional<RegistryValue> buddy = registry.GetData("BuddyIP");
  registry.CloseKey();
  if (!buddy || (buddy->type != RegType::Sz && buddy->type != RegType::ExpandSz))
    return std::nullopt;
  return EditionByBuddyHost(std::string_view(buddy->data).substr(0, buddy->data.find('\0')), table);
}
