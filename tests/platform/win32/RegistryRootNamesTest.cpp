// The accessor's root named by <windows.h>'s macros, that header included first: the same keys
// as the accessor's own names give.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/api/Registry.h"
#include "platform/win32/Win32Hive.h"

namespace {

// Checks that a registry accessor given a Windows root handle works on the same root as one given
// the project's own name for it. The first test reads the root back after setting each handle; the
// second writes through one accessor and reads through the other, in the real registry, so it
// needs the right to write to HKEY_LOCAL_MACHINE.
TEST(RegistryRootNames, SystemHandlesNameTheSameRoots) {
  Win32Hive hive;
  TRegistry registry(hive);
  const struct {
    HKEY handle;
    RegistryRoot root;
  } cases[] = {
      {HKEY_CLASSES_ROOT, RegistryRoot::ClassesRoot},
      {HKEY_CURRENT_USER, RegistryRoot::CurrentUser},
      {HKEY_LOCAL_MACHINE, RegistryRoot::LocalMachine},
      {HKEY_USERS, RegistryRoot::Users},
      {HKEY_CURRENT_CONFIG, RegistryRoot::CurrentConfig},
  };
  for (const auto& c : cases) {
    registry.SetRootKey(c.handle);
    EXPECT_EQ(registry.RootKey(), c.root);
  }
}

TEST(RegistryRootNames, LocalMachineByHandleOpensTheSameKey) {
  Win32Hive hive;
  TRegistry byHandle(hive);
  TRegistry byName(hive);
  byHandle.SetRootKey(HKEY_LOCAL_MACHINE);
  byName.SetRootKey(RegistryRoot::LocalMachine);
  ASSERT_TRUE(byName.OpenKey("Software\\DuarelleRootNamesTest", true));
  byName.WriteString("Probe", "seen");
  // Opened without leave to create, so it succeeds only if the key made by name is found.
  ASSERT_TRUE(byHandle.OpenKey("Software\\DuarelleRootNamesTest", false));
  EXPECT_EQ(byHandle.ReadString("Probe"), "seen");
  byName.CloseKey();
  byHandle.CloseKey();
  // The key is deleted from the 32-bit view, after both accessors have closed it.
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\DuarelleRootNamesTest", KEY_WOW64_32KEY, 0);
}

}  // namespace
