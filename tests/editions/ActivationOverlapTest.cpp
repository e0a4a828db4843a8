// A click's reads overlapped by another launcher's import of the same edition.
#include <gtest/gtest.h>

#include "editions/OverlappingImport.h"
#include "platform/memory/MemoryHive.h"

namespace {

TEST(ActivationOverlap, TheClientKeyIsWhollyOneImportInMemory) {
  MemoryHive hive;
  ExpectTheClientKeyWholeAcrossAnImport(hive, hive);
}

}  // namespace
