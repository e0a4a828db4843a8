#include "platform/seams/RegistryHive.h"

std::optional<std::size_t> RegistryHive::WriteValues(RegistryRoot root, std::string_view path,
                                                     bool create,
                                                     const std::vector<NamedValue>& values) {
  const std::unique_ptr<RegistryKey> key = OpenKey(root, path, create);
  if (!key)
    return 0;
  std::vector<std::optional<RegistryValue>> before;
  before.reserve(values.size());
  for (const NamedValue& value : values)
    before.push_back(key->QueryValue(value.name));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (key->SetValue(values[i].name, values[i].value))
      continue;
    // With i = 2, values 0 and 1 are put back; a name listed twice gets its original value both
    // times.
    for (std::size_t j = 0; j < i; ++j) {
      if (before[j])
        key->SetValue(values[j].name, *before[j]);
    }
    return i;
  }
  return std::nullopt;
}

std::optional<RegistryHive::ValueSet> RegistryHive::ReadValues(
    RegistryRoot root, std::string_view path, const std::vector<std::string>& names) {
  const std::unique_ptr<RegistryKey> key = OpenKey(root, path, false);
  if (!key)
    return std::nullopt;
  ValueSet values;
  values.reserve(names.size());
  for (const std::string& name : names)
    values.push_back(key->QueryValue(name));
  return values;
}
