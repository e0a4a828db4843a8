// The conformance suites run against a Wine prefix's system.reg, each test on a prefix of its own.
#include <gtest/gtest.h>

#include <fstream>

#include "conformance/RegistryBackend.h"
#include "platform/posix/WinePrefixFixture.h"

namespace {

struct OwnPrefix {
  OwnPrefix() {
    prefix.Write(
        "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n"
        "\n[Software\\\\Classes\\\\.txt] 1798950799\n#time=1dd9b3b8ee8eb5a\n@=\"txtfile\"\n");
  }
  WinePrefixFolder prefix;
};

// The prefix outlives the hive that writes into it.
class TemporaryWinePrefixHive : private OwnPrefix, public WinePrefixHive {
 public:
  TemporaryWinePrefixHive() : WinePrefixHive(prefix.Path(), {}) {}
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(WinePrefix, RegistryConformance,
                         testing::Values(RegistryBackend{
                             "WinePrefix",
                             [] { return std::make_unique<TemporaryWinePrefixHive>(); }}),
                         RegistryBackendName);
