// A click's reads overlapped by another launcher's import, each launcher with its own registry
// on one registry file.
#include <gtest/gtest.h>

#include "editions/OverlappingImport.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"

namespace {

TEST(ActivationOverlap, TheClientKeyIsWhollyOneImportOnTheRegistryFile) {
  const TempFolder folder;
  RegFileHive click(folder.Path() / "registry.reg");
  RegFileHive other(folder.Path() / "registry.reg");
  ExpectTheClientKeyWholeAcrossAnImport(click, other);
}

}  // namespace
