#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editions/EditionProfiles.h"
#include "platform/seams/RegistryHive.h"

class TIniFile;

// Where an import takes one value of an edition key from.
enum class KeyValueSource : std::uint8_t {
  Folder,   // the installation file's folder, ending in a backslash ("C:\" for the drive root)
  File,     // the file's key, the profile's text where the file lacks it
  Profile,  // the edition's profile alone
};

// One value of an edition key: what an import writes, and whether a choice copies it into the
// client's key.
struct EditionKeyValue {
  std::string_view name;  // the registry value's name
  std::uint32_t type;     // RegType::Sz or RegType::Dword, as an import writes it
  KeyValueSource source;
  std::string_view iniSection;  // for File: where the file holds it
  std::string_view iniKey;
  std::string_view EditionProfile::*text = nullptr;  // a text's default, or its value for Profile
  std::int32_t EditionProfile::*number = nullptr;    // an integer's value
  // Its place among the values a choice copies into the client's key, written in that order;
  // -1 for a value the client never reads.
  int copiedAt = -1;
  // For an integer: an import that finds a higher one recorded keeps it (the client raises its
  // Version as it updates itself, and a search again must not make it older).
  bool keepsHigher = false;
};

// The edition key, in the order an import writes it.
inline constexpr std::array<EditionKeyValue, 8> EditionKeyValues{{
    {"Location", RegType::Sz, KeyValueSource::Folder, "", "", nullptr, nullptr, 0},
    {"Url_Fetch", RegType::Sz, KeyValueSource::File, "KelLauncher", "Url_Fetch",
     &EditionProfile::defaultUrlFetch, nullptr, 3},
    // The notice address alone is kept in the game's own section.
    {"Url_Notice", RegType::Sz, KeyValueSource::File, "Skarrow", "Url_Notice",
     &EditionProfile::defaultUrlNotice, nullptr, 5},
    {"Url_ForgotPwd", RegType::Sz, KeyValueSource::File, "KelLauncher", "Url_ForgotPwd",
     &EditionProfile::defaultUrlForgotPwd, nullptr, 4},
    {"Url_Signup", RegType::Sz, KeyValueSource::File, "KelLauncher", "Url_Signup",
     &EditionProfile::defaultUrlSignup, nullptr, -1},
    {"IP", RegType::Sz, KeyValueSource::File, "KelLauncher", "Ip", &EditionProfile::brokerHost,
     nullptr, 2},
    {"BuddyIP", RegType::Sz, KeyValueSource::Profile, "", "", &EditionProfile::buddyHost, nullptr,
     1},
    {"Version", RegType::Dword, KeyValueSource::Profile, "", "", nullptr,
     &EditionProfile::versionAtDetection, 6, true},
}};

// How many values a choice copies into the client's key.
inline constexpr std::size_t CopiedValueCount = [] {
  std::size_t count = 0;
  for (const EditionKeyValue& value : EditionKeyValues)
    count += value.copiedAt >= 0 ? 1 : 0;
  return count;
}();

// The values a choice copies, in the order it writes them.
inline constexpr std::array<const EditionKeyValue*, CopiedValueCount> CopiedValues = [] {
  std::array<const EditionKeyValue*, CopiedValueCount> copied{};
  for (const EditionKeyValue& value : EditionKeyValues) {
    if (value.copiedAt >= 0)
      copied[static_cast<std::size_t>(value.copiedAt)] = &value;
  }
  return copied;
}();

// Whether every row says where its value comes from, of the type it is written as, and the
// copied ones take each place of the copy once.
constexpr bool WellFormedEditionKey() {
  std::array<int, EditionKeyValues.size()> places{};
  for (const EditionKeyValue& value : EditionKeyValues) {
    const bool text = value.type == RegType::Sz;
    if (!text && value.type != RegType::Dword)
      return false;
    if (text ? value.number != nullptr : value.number == nullptr || value.text != nullptr)
      return false;
    if (text && value.source != KeyValueSource::Folder && value.text == nullptr)
      return false;
    if ((value.source == KeyValueSource::File) != !value.iniKey.empty() ||
        (!text && value.source != KeyValueSource::Profile))
      return false;
    if (value.keepsHigher && text)
      return false;
    if (value.copiedAt >= static_cast<int>(EditionKeyValues.size()))
      return false;
    if (value.copiedAt >= 0 && places[static_cast<std::size_t>(value.copiedAt)]++ > 0)
      return false;
  }
  for (std::size_t i = 0; i < CopiedValueCount; ++i) {
    if (places[i] != 1)
      return false;
  }
  return EditionKeyValues[0].source == KeyValueSource::Folder;
}
static_assert(WellFormedEditionKey());

// The row of the value named `name` (as the table spells it), or null.
const EditionKeyValue* EditionKeyValueNamed(std::string_view name);

// The edition's key below HKEY_LOCAL_MACHINE.
std::string EditionKeyPath(Edition edition, Editions table = EditionTable);

// The value as the profile gives it: a Profile value, or a File value's default. Not for Folder.
RegistryValue ProfileValue(const EditionKeyValue& value, const EditionProfile& profile);

// The values an import of `ini` writes into the edition's key, in the table's order.
std::vector<NamedValue> ImportedValues(const TIniFile& ini, Edition edition,
                                       Editions table = EditionTable);

// The value as the program shows it: a text without its NUL, an integer in decimal.
std::string ShownValue(const RegistryValue& value);
