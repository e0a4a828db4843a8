/*
 * Gives each fixture object its own in-memory hive with the EditionKeys helpers bound to it, and
 * reads a Version back as a number, or nothing unless it is a four-byte Dword.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "RegistryFailure.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "editions/memory/EditionKeys.h"
#include "platform/Registry.h"
#include "platform/memory/MemoryHive.h"

// A machine's registry with edition keys and an active key set up by name.
struct EditionFixture : EditionKeys {
  // The base is constructed before ownHive_, so here it can keep the reference but not yet use the
  // hive.
  EditionFixture() : EditionKeys(ownHive_) {}

  std::optional<std::int32_t> VersionOf(const std::string& key) {
    const auto value = hive.Value(key, "Version");
    if (!value || value->type != RegType::Dword || value->data.size() != 4)
      return std::nullopt;
    std::uint32_t bits = 0;
    // Lowest byte first: AF 01 00 00 gives 175 + 256 = 431.
    for (int i = 0; i < 4; ++i)
      bits |= std::uint32_t{static_cast<unsigned char>(value->data[i])} << (8 * i);
    return static_cast<std::int32_t>(bits);
  }

 private:
  MemoryHive ownHive_;
};
