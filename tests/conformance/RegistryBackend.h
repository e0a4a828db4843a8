#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/api/Registry.h"
#include "platform/seams/RegistryHive.h"

// One registry backend under test: how to make a hive on which each test starts afresh.
struct RegistryBackend {
  std::string name;
  std::function<std::unique_ptr<RegistryHive>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const RegistryBackend& backend) {
  return out << backend.name;
}

// gtest's instantiation name for a backend.
inline std::string RegistryBackendName(const testing::TestParamInfo<RegistryBackend>& info) {
  return info.param.name;
}

// Each test works below a key of its own, so a real registry needs no cleaning between tests.
class RegistryConformance : public testing::TestWithParam<RegistryBackend> {
 protected:
  void SetUp() override {
    hive = GetParam().make();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    base = std::string("Software\\DuarelleConformance\\") + info->name();
    for (char& c : base) {
      if (c == '/')
        c = '_';
    }
  }

  // Stores raw bytes of a given type, as another program could have left them.
  void Put(const std::string& name, std::uint32_t type, const std::string& data) {
    auto key = hive->OpenKey(RegistryRoot::LocalMachine, base, true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetValue(name, {type, data}));
  }

  std::optional<RegistryValue> Stored(const std::string& name) {
    auto key = hive->OpenKey(RegistryRoot::LocalMachine, base, false);
    if (!key)
      return std::nullopt;
    return key->QueryValue(name);
  }

  TRegistry Opened() {
    TRegistry registry(*hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry.OpenKey(base, true));
    return registry;
  }

  std::unique_ptr<RegistryHive> hive;
  std::string base;
};
