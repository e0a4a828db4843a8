// What the Win32 hive adds to the registry conformance suite: the 32-bit view and raw values.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/api/Registry.h"
#include "platform/win32/Win32Hive.h"
#include "platform/win32/Win32RegistryLock.h"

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

// A name longer than Windows allows (16,383 characters) is refused in the middle of a set: the
// values already replaced are put back, on the one-by-one path as in a transaction.
TEST_F(Win32HiveTest, AValueRefusedInTheMiddleOfASetLeavesTheKeyAsItWas) {
  auto key = hive.OpenKey(RegistryRoot::LocalMachine, path, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetValue("Location", TextData("C:\\Old\\")));
  ASSERT_TRUE(key->SetValue("IP", TextData("old broker")));
  EXPECT_EQ(hive.WriteValues(RegistryRoot::LocalMachine, path, false,
                             {{"Location", TextData("C:\\New\\")},
                              {std::string(20000, 'N'), TextData("refused")},
                              {"IP", TextData("new broker")}}),
            std::optional<std::size_t>(1));
  EXPECT_EQ(key->QueryValue("Location"), TextData("C:\\Old\\"));
  EXPECT_EQ(key->QueryValue("IP"), TextData("old broker"));
}

// Another launcher's turn, held on a thread of its own until told to end.
class OtherLauncher {
 public:
  OtherLauncher()
      : taken_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        thread_(CreateThread(nullptr, 0, &OtherLauncher::Hold, this, 0, nullptr)) {}
  OtherLauncher(const OtherLauncher&) = delete;
  OtherLauncher& operator=(const OtherLauncher&) = delete;
  ~OtherLauncher() {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
    CloseHandle(taken_);
  }
  bool Took() const { return WaitForSingleObject(taken_, 10000) == WAIT_OBJECT_0; }

 private:
  static DWORD WINAPI Hold(void* self) {
    auto* other = static_cast<OtherLauncher*>(self);
    const Win32RegistryLock lock(RegistryWait{});
    if (lock.Held())
      SetEvent(other->taken_);
    WaitForSingleObject(other->done_, INFINITE);
    return 0;
  }

  HANDLE taken_;
  HANDLE done_;
  HANDLE thread_;
};

TEST_F(Win32HiveTest, WhileAnotherLauncherHoldsTheLockAWriteWaitsThenIsRefusedNamingIt) {
  ASSERT_NE(hive.OpenKey(RegistryRoot::LocalMachine, path, true), nullptr);
  int answered = 0;
  hive.SetWait({[&answered] { ++answered; }, std::chrono::milliseconds(300)});
  {
    const OtherLauncher other;
    ASSERT_TRUE(other.Took());
    TRegistry registry(hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    std::string failure;
    try {
      registry.WriteValues(path, false, {{"Location", TextData("C:\\Juegos\\")}});
    } catch (const ERegistryBusy& busy) {
      failure = busy.Message();
    }
    char module[MAX_PATH] = {};
    const std::string self(module, GetModuleFileNameA(nullptr, module, MAX_PATH));
    EXPECT_EQ(failure, "The game's settings are in use by another program, process " +
                           std::to_string(GetCurrentProcessId()) + " (" +
                           self.substr(self.find_last_of("\\/") + 1) +
                           "), so nothing was changed. Close that program or wait until it has "
                           "finished, then try again.");
    EXPECT_GE(answered, 1);
    EXPECT_EQ(hive.OpenKey(RegistryRoot::LocalMachine, path, false)->QueryValue("Location"),
              std::nullopt);
  }
  // Once the other launcher is done, the same write goes through.
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.WriteValues(path, false, {{"Location", TextData("C:\\Juegos\\")}});
  EXPECT_EQ(hive.HeldBy(), std::nullopt);
}

// The window's hook gives the wait up (the user closed the window): the writer hears of it,
// nothing is written, and nothing of the lock is kept.
TEST_F(Win32HiveTest, AWaitGivenUpByItsHookWritesNothingAndHoldsNothing) {
  ASSERT_NE(hive.OpenKey(RegistryRoot::LocalMachine, path, true), nullptr);
  hive.SetWait({[] { throw EAbort(); }, std::chrono::seconds(30)});
  {
    const OtherLauncher other;
    ASSERT_TRUE(other.Took());
    TRegistry registry(hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_THROW(registry.WriteValues(path, false, {{"Location", TextData("C:\\Juegos\\")}}),
                 EAbort);
    EXPECT_EQ(hive.OpenKey(RegistryRoot::LocalMachine, path, false)->QueryValue("Location"),
              std::nullopt);
  }
  hive.SetWait({nullptr, std::chrono::milliseconds(300)});
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.WriteValues(path, false, {{"Location", TextData("C:\\Juegos\\")}});
  EXPECT_EQ(hive.HeldBy(), std::nullopt);
}

}  // namespace
