#pragma once

// Whether the tests run under Wine rather than Windows: Wine's ntdll exports its version.
// Only for the Win32 tests: it includes <windows.h>.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

inline bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
