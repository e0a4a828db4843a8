#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"

// A registry file in a folder of its own, with the bytes on disk at hand.
class RegFileFixture : public testing::Test {
 protected:
  std::filesystem::path File() const { return folder.Path() / "registry.reg"; }

  std::string FileText() const {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::filesystem::path& path, const std::string& text) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  void WriteFile(const std::string& text) const { WriteFile(File(), text); }

  // A hive that has read nothing yet, as a launcher started now would be.
  std::unique_ptr<RegFileHive> FreshHive() const { return std::make_unique<RegFileHive>(File()); }

  bool Put(RegFileHive& hive, const std::string& path, const std::string& name,
           const RegistryValue& value) const {
    auto key = hive.OpenKey(RegistryRoot::LocalMachine, path, true);
    return key && key->SetValue(name, value);
  }
  std::optional<RegistryValue> Get(RegFileHive& hive, const std::string& path,
                                   const std::string& name) const {
    auto key = hive.OpenKey(RegistryRoot::LocalMachine, path, false);
    if (!key)
      return std::nullopt;
    return key->QueryValue(name);
  }

  TempFolder folder;
};
