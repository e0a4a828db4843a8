// What the Win32 hive adds to the registry conformance suite: the 32-bit view and raw values.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Win32Hive.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using namespace std::string_literals;

// Tests Win32Hive on the real registry, under a key of HKEY_LOCAL_MACHINE whose name holds the
// process id, so that parallel runs do not meet. Clear runs before and after each test. In
// between, keys and values are written through the hive and checked through the Windows API in a
// chosen view, or through a second opening of the key. The tests need the right to write there.
class Win32HiveTest : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

  // Whether the key exists in the given view of HKEY_LOCAL_MACHINE.
  static bool ExistsInView(const std::string& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  // Both views are cleared because one test also makes a key in the 64-bit view directly. A tree
  // that is not there is no error, so the result is ignored.
  void Clear() const {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY software = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS | view, &software) ==
          ERROR_SUCCESS) {
        RegDeleteTreeA(software, name.c_str());
        RegCloseKey(software);
      }
    }
  }

  const std::string name = "DuarelleHive" + std::to_string(GetCurrentProcessId());
  const std::string path = "Software\\" + name;
  Win32Hive hive;
};

TEST_F(Win32HiveTest, KeysLiveInThe32BitViewWhereTheGameClientLooks) {
  ASSERT_NE(hive.OpenKey(RegistryRoot::LocalMachine, path + "\\Latino", true), nullptr);
  EXPECT_TRUE(ExistsInView(path + "\\Latino", KEY_WOW64_32KEY));
  // The 64-bit view shows the 32-bit keys under Wow6432Node, so the same key must be found by this
  // path too.
  EXPECT_TRUE(ExistsInView("Software\\Wow6432Node\\" + name + "\\Latino", KEY_WOW64_64KEY));
  EXPECT_FALSE(ExistsInView(path, KEY_WOW64_64KEY));

  // A key only the 64-bit view has is not there for the hive.
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (path + "\\Only64").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &other, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(other);
  EXPECT_EQ(hive.OpenKey(RegistryRoot::LocalMachine, path + "\\Only64", false), nullptr);
}

TEST_F(Win32HiveTest, ValuesKeepTheirTypeAndEveryByte) {
  // The s suffix keeps the NULs, which are part of the stored data. The edge cases are an empty
  // value and one of 70000 bytes, more than 16 bits can count.
  const RegistryValue values[] = {
      {RegType::Sz, "C:\\Juegos\\Skarrow WC\\\0"s},
      {RegType::ExpandSz, "%SystemRoot%\\x\0"s},
      {RegType::MultiSz, "one\0two\0\0"s},
      {RegType::Binary, "\0\x01\xFF\0"s},
      {RegType::Binary, ""s},
      {RegType::Dword, "\xFE\xFF\xFF\xFF"s},
      {RegType::Qword, "\x01\0\0\0\0\0\0\x80"s},
      {RegType::Binary, std::string(70000, '\xA5')},
  };
  auto key = hive.OpenKey(RegistryRoot::LocalMachine, path, true);
  ASSERT_NE(key, nullptr);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    ASSERT_TRUE(key->SetValue("V" + std::to_string(i), values[i])) << i;
  }
  auto reopened = hive.OpenKey(RegistryRoot::LocalMachine, path, false);
  ASSERT_NE(reopened, nullptr);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // Written as V0 and asked for as v0: value names ignore letter case.
    EXPECT_EQ(reopened->QueryValue("v" + std::to_string(i)), values[i]) << i;
  }
  EXPECT_EQ(reopened->QueryValue("Missing"), std::nullopt);
}

}  // namespace
