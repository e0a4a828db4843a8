#pragma once

#include <array>

#include "editions/EditionKey.h"

// The values a click copies from an edition key into the client's key, in the order it copies
// them, by name, for every test that checks them.
inline constexpr std::array<const char*, CopiedValues.size()> kClientValues = [] {
  std::array<const char*, CopiedValues.size()> names{};
  for (std::size_t i = 0; i < CopiedValues.size(); ++i)
    names[i] = CopiedValues[i]->name.data();
  return names;
}();

// Every value of an edition key, in the order an import writes them.
inline constexpr std::array<const char*, EditionKeyValues.size()> kEditionValues = [] {
  std::array<const char*, EditionKeyValues.size()> names{};
  for (std::size_t i = 0; i < EditionKeyValues.size(); ++i)
    names[i] = EditionKeyValues[i].name.data();
  return names;
}();
