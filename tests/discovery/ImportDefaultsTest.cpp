// An import writes the edition's own default in place of each address its file lacks, and the
// file's value for every other one.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/EditionFixture.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

struct Address {
  const char* name;  // the INI key and the registry value
  const char* section;
  std::string_view EditionProfile::*fallback;
};

constexpr std::array<Address, 4> kAddresses{{
    {"Url_Fetch", "KelLauncher", &EditionProfile::defaultUrlFetch},
    {"Url_Notice", "Skarrow", &EditionProfile::defaultUrlNotice},
    {"Url_ForgotPwd", "KelLauncher", &EditionProfile::defaultUrlForgotPwd},
    {"Url_Signup", "KelLauncher", &EditionProfile::defaultUrlSignup},
}};

// A file of `edition` giving every address but `missing`, each as "http://file/<name>".
std::string IniWithout(Edition edition, std::string_view missing) {
  std::map<std::string, std::string> sections;
  // Ip is the only value taken from the edition's profile, so it alone can tell whose file this
  // is.
  sections["KelLauncher"] = "Ip=" + std::string(ProfileOf(edition).brokerHost) + "\r\n";
  // Creates the section even if it stays empty: without Url_Notice no key would go into it, and
  // its heading would be missing too.
  sections["Skarrow"];
  for (const Address& address : kAddresses) {
    if (address.name != missing)
      sections[address.section] +=
          std::string(address.name) + "=http://file/" + address.name + "\r\n";
  }
  std::string text;
  for (const auto& [name, keys] : sections)
    text += "[" + name + "]\r\n" + keys;
  return text;
}

class ImportDefaults : public testing::TestWithParam<Edition>, protected EditionFixture {};

TEST_P(ImportDefaults, EachMissingAddressGetsItsOwnDefault) {
  const Edition edition = GetParam();
  for (const Address& missing : kAddresses) {
    SCOPED_TRACE(missing.name);
    hive = {};
    MemoryFileSystem drive;
    drive.AddFile("C:\\Juegos\\KelLauncher.INI", IniWithout(edition, missing.name));
    FileProfileReader profiles{drive};
    RecordedDetection(hive, drive, profiles).Run();

    for (const Address& address : kAddresses) {
      const std::string expected = address.name == std::string_view(missing.name)
                                       ? std::string(ProfileOf(edition).*address.fallback)
                                       : "http://file/" + std::string(address.name);
      EXPECT_EQ(hive.Value(KeyOf(edition), address.name),
                (RegistryValue{RegType::Sz, expected + '\0'}))
          << address.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, ImportDefaults,
                         testing::Values(Edition::Latino, Edition::Internacional),
                         [](const auto& param) {
                           return std::string(ProfileOf(param.param).subkeyName);
                         });

}  // namespace
