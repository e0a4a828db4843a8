#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editions/EditionProfiles.h"

class MemoryHive;

// The launcher's edition keys and the client's active key in a registry held in memory, set up
// by name past the registry's refusals.
struct EditionKeys {
  explicit EditionKeys(MemoryHive& registry) : hive(registry) {}

  static std::string KeyOf(Edition edition);

  // An edition key as detection writes it, with its folder in `location`.
  void PutEditionKey(Edition edition, std::string_view location, std::int32_t version);
  void PutActiveKey(std::string_view buddyHost, std::int32_t version);

  MemoryHive& hive;
};
