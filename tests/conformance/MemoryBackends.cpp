// The conformance suites run against the in-memory backends.
#include <gtest/gtest.h>

#include "conformance/RegistryBackend.h"
#include "platform/memory/MemoryHive.h"

INSTANTIATE_TEST_SUITE_P(Memory, RegistryConformance,
                         testing::Values(RegistryBackend{
                             "Memory", [] { return std::make_unique<MemoryHive>(); }}),
                         RegistryBackendName);
