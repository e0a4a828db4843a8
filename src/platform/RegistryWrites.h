#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TRegistry;

// Writes the texts into the accessor's current key in order, then `Version`. When a write is
// refused, the values written before it are put back as they were, so the key holds all of the
// new values or its old ones (a value that was missing before stays written), and the failure
// passes on.
void WriteValuesOrRestore(TRegistry& key,
                          const std::vector<std::pair<std::string_view, std::string>>& texts,
                          std::int32_t version);
