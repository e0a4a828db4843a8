// What the in-memory registry refuses when told to, seen through the accessor.
#include <gtest/gtest.h>

#include "RegistryFailure.h"
#include "platform/api/Registry.h"
#include "platform/memory/MemoryHive.h"

namespace {

// RefuseCreate is given the name in lower case and OpenKey asks in mixed case, so the refusal must
// ignore case, as registry key names do.
TEST(MemoryHiveRefusals, RefusedKeysCannotBeMadeOpenedOrWritten) {
  MemoryHive hive;
  hive.CreateKey("Software\\Existing");
  hive.RefuseCreate("software\\new");
  hive.RefuseFullAccess("Software\\Existing");
  hive.CreateKey("Software\\ReadOnly");
  hive.RefuseWrites("Software\\ReadOnly");

  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(registry.OpenKey("Software\\New", true));
  EXPECT_FALSE(hive.KeyExists("Software\\New"));
  EXPECT_FALSE(registry.OpenKey("Software\\Existing", false));
  // Asking to create makes no difference for a key that is there but refuses full access.
  EXPECT_FALSE(registry.OpenKey("Software\\Existing", true));
  ASSERT_TRUE(registry.OpenKey("Software\\ReadOnly", false));
  // This key does open; the refusal comes with the write, which raises and leaves no value behind.
  EXPECT_EQ(FailureOf([&] { registry.WriteString("Location", "C:\\"); }),
            "Failed to set data for 'Location'");
  EXPECT_TRUE(hive.ValueNames("Software\\ReadOnly").empty());
}

}  // namespace
