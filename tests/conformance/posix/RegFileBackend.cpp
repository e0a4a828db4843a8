// The conformance suites run against the registry file, each test on a file of its own.
#include <gtest/gtest.h>

#include "conformance/RegistryBackend.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"

namespace {

struct OwnFolder {
  TempFolder folder;
};

// The folder outlives the hive that writes into it.
class TemporaryRegFileHive : private OwnFolder, public RegFileHive {
 public:
  TemporaryRegFileHive() : RegFileHive(folder.Path() / "registry.reg") {}
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RegFile, RegistryConformance,
                         testing::Values(RegistryBackend{
                             "RegFile", [] { return std::make_unique<TemporaryRegFileHive>(); }}),
                         RegistryBackendName);
