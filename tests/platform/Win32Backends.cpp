// The conformance suites run against the real Win32 backends (under Wine in this build's tests).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance/RegistryBackend.h"
#include "platform/win32/Win32Hive.h"

// Last: its HKEY_* macros would hide the accessor's root constants used by the headers above.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The registry outlives a test program, so each test first clears the key it is going to use.
void ClearConformanceKey() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  HKEY parent = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\DuarelleConformance", 0,
                    KEY_ALL_ACCESS | KEY_WOW64_32KEY, &parent) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteTreeA(parent, name.c_str());
  RegCloseKey(parent);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, RegistryConformance,
                         testing::Values(RegistryBackend{"Win32",
                                                         [] {
                                                           ClearConformanceKey();
                                                           return std::make_unique<Win32Hive>();
                                                         }}),
                         RegistryBackendName);

#endif
