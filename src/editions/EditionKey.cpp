#include "editions/EditionKey.h"

#include "editions/KeyPaths.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"

const EditionKeyValue* EditionKeyValueNamed(std::string_view name) {
  for (const EditionKeyValue& value : EditionKeyValues) {
    if (value.name == name)
      return &value;
  }
  return nullptr;
}

std::string EditionKeyPath(Edition edition, Editions table) {
  return EditionsKeyPath + EditionSuffix(edition, table);
}

RegistryValue ProfileValue(const EditionKeyValue& value, const EditionProfile& profile) {
  if (value.number)
    return IntegerData(profile.*value.number);
  return TextData(value.text ? profile.*value.text : std::string_view());
}

std::vector<NamedValue> ImportedValues(const TIniFile& ini, Edition edition, Editions table) {
  const EditionProfile& profile = ProfileOf(edition, table);
  std::vector<NamedValue> values;
  values.reserve(EditionKeyValues.size());
  for (const EditionKeyValue& value : EditionKeyValues) {
    RegistryValue data;
    switch (value.source) {
      case KeyValueSource::Folder: {
        const std::string& path = ini.FileName();
        data = TextData(path.substr(0, path.rfind('\\') + 1));
        break;
      }
      case KeyValueSource::File:
        data = TextData(ini.ReadString(value.iniSection, value.iniKey, profile.*value.text));
        break;
      case KeyValueSource::Profile:
        data = ProfileValue(value, profile);
        break;
    }
    values.push_back({std::string(value.name), std::move(data)});
  }
  return values;
}

std::string ShownValue(const RegistryValue& value) {
  if (value.type == RegType::Dword && value.data.size() == 4) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
      bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.data[i])) << (8 * i);
    return std::to_string(static_cast<std::int32_t>(bits));
  }
  return value.data.substr(0, value.data.find('\0'));
}
