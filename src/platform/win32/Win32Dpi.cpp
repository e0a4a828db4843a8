/*
 * Tells the dots per inch of a window, a monitor or the system. The two newer functions are looked
 * up by name on first use and kept in function-local statics, null where the library or the export
 * is missing. A monitor without an answer gets the system's figure, while a window without one
 * gets 0.
 */
#include "platform/win32/Win32Dpi.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using DpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

template <class Function>
Function Lookup(HMODULE module, const char* name) {
  if (module == nullptr) {
    return nullptr;
  }
  // Through the one function type that converts to every other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

DpiForWindowFunction DpiForWindow() {
  // GetModuleHandleA takes no reference, which is enough here: GetDC below already ties the
  // program to user32.dll.
  static const DpiForWindowFunction function =
      Lookup<DpiForWindowFunction>(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
  return function;
}

DpiForMonitorFunction DpiForMonitor() {
  // Kept loaded for the whole run: the pointer must stay valid.
  static const DpiForMonitorFunction function =
      Lookup<DpiForMonitorFunction>(LoadLibraryA("shcore.dll"), "GetDpiForMonitor");
  return function;
}

}  // namespace

unsigned Win32DpiForWindow(HWND__* window) {
  const DpiForWindowFunction function = DpiForWindow();
  return function != nullptr && window != nullptr ? function(window) : 0;
}

unsigned Win32DpiForMonitor(HMONITOR__* monitor) {
  if (const DpiForMonitorFunction function = DpiForMonitor()) {
    UINT x = 0;
    UINT y = 0;
    if (monitor != nullptr && SUCCEEDED(function(monitor, kEffectiveDpi, &x, &y)) && y > 0) {
      return y;
    }
  }
  return Win32SystemDpi();
}

unsigned Win32SystemDpi() {
  // 96 stands both when there is no screen DC and when the reported figure is 0.
  unsigned dpi = 96;
  if (HDC dc = GetDC(nullptr)) {
    dpi = static_cast<unsigned>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi : 96;
}
