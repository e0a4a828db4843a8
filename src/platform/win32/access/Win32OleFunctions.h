#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <oleacc.h>
#include <windows.h>

#include <string_view>

// The few calls of oleacc, ole32 and oleaut32 that the window's accessibility needs, found at the
// first use, so that the program loads none of them until a screen reader asks.
struct Win32OleFunctions {
  decltype(&::LresultFromObject) lresultFromObject = nullptr;
  decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
  decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
  // Whether COM is set up on the window thread (COM marshals the objects to other processes).
  bool comReady = false;

  bool Loaded() const {
    return lresultFromObject != nullptr && createStdAccessibleObject != nullptr &&
           sysAllocStringLen != nullptr;
  }
};

// Loads them at the first call, on the window thread; later calls give the same.
const Win32OleFunctions& OleFunctions();

// A Windows-1252 text as a BSTR the caller owns; null where oleaut32 is missing.
BSTR AllocWindows1252(std::string_view text);
