#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "RegistryFailure.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/Registry.h"
#include "platform/memory/MemoryHive.h"

// A machine's registry with edition keys and an active key set up by name.
struct EditionFixture {
  MemoryHive hive;

  static std::string KeyOf(Edition edition) { return EditionsKeyPath + EditionSuffix(edition); }

  // An edition key as detection writes it, with its folder in `location`.
  void PutEditionKey(Edition edition, const std::string& location, std::int32_t version) {
    const EditionProfile& profile = ProfileOf(edition);
    const std::string key = KeyOf(edition);
    hive.PutString(key, "Location", location);
    hive.PutString(key, "Url_Fetch", profile.defaultUrlFetch);
    hive.PutString(key, "Url_Notice", profile.defaultUrlNotice);
    hive.PutString(key, "Url_ForgotPwd", profile.defaultUrlForgotPwd);
    hive.PutString(key, "Url_Signup", profile.defaultUrlSignup);
    hive.PutString(key, "IP", profile.brokerHost);
    hive.PutString(key, "BuddyIP", profile.buddyHost);
    hive.PutInteger(key, "Version", version);
  }

  void PutActiveKey(std::string_view buddyHost, std::int32_t version) {
    hive.PutString(ActiveKeyPath, "BuddyIP", buddyHost);
    hive.PutInteger(ActiveKeyPath, "Version", version);
  }

  std::optional<std::int32_t> VersionOf(const std::string& key) {
    const auto value = hive.Value(key, "Version");
    if (!value || value->type != RegType::Dword || value->data.size() != 4)
      return std::nullopt;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= std::uint32_t{static_cast<unsigned char>(value->data[i])} << (8 * i);
    return static_cast<std::int32_t>(bits);
  }
};
