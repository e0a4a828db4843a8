/*
 * Reads the old texts first, then writes the new ones, and on a refusal plays the old ones back
 * before rethrowing.
 */
#include "platform/RegistryWrites.h"

#include <optional>

#include "platform/Registry.h"

void WriteValuesOrRestore(TRegistry& key,
                          const std::vector<std::pair<std::string_view, std::string>>& texts,
                          std::int32_t version) {
  std::vector<std::optional<RegistryValue>> before;
  before.reserve(texts.size());
  for (const auto& text : texts)
    before.push_back(key.GetData(text.first));
  // Declared outside the try so the handler can see it: a refusal at index 2 restores 0 and 1, one
  // at `Version` restores every text that existed.
  std::size_t written = 0;
  try {
    for (; written < texts.size(); ++written)
      key.WriteString(texts[written].first, texts[written].second);
    key.WriteInteger("Version", version);
  } catch (const ERegistryException&) {
    for (std::size_t i = 0; i < written; ++i) {
      if (before[i])
        key.PutData(texts[i].first, *before[i]);
    }
    throw;
  }
}
