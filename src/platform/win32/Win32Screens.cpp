// The monitors, the primary first, each with its own density.
#include <vector>

#include "platform/win32/Win32Screens.h"

#include "platform/win32/Win32Dpi.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

HostScreen ScreenOf(HMONITOR monitor) {
  HostScreen screen;
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the size is filled in first.
  info.cbSize = sizeof(info);
  if (monitor != nullptr && GetMonitorInfoA(monitor, &info)) {
    screen.left = info.rcMonitor.left;
    screen.top = info.rcMonitor.top;
    // The right and bottom edges are exclusive, and a monitor left of the primary has negative
    // coordinates: from -1920 to 0 the width is 1920.
    screen.width = info.rcMonitor.right - info.rcMonitor.left;
    screen.height = info.rcMonitor.bottom - info.rcMonitor.top;
    // Less the taskbar and the desktop toolbars.
    screen.workLeft = info.rcWork.left;
    screen.workTop = info.rcWork.top;
    screen.workWidth = info.rcWork.right - info.rcWork.left;
    screen.workHeight = info.rcWork.bottom - info.rcWork.top;
  } else {
    // Without monitor information, the size comes from the primary screen's metrics.
    screen.width = GetSystemMetrics(SM_CXSCREEN);
    screen.height = GetSystemMetrics(SM_CYSCREEN);
  }
  screen.dpi = static_cast<int>(Win32DpiForMonitor(monitor));
  return screen;
}

// EnumDisplayMonitors calls this once per monitor, with the result vector's address in `list`. The
// primary goes to the front and the others keep their order: A, B (primary), C becomes B, A, C.
BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  auto& screens = *reinterpret_cast<std::vector<HostScreen>*>(list);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  const bool primary = GetMonitorInfoA(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY);
  const HostScreen screen = ScreenOf(monitor);
  if (primary)
    screens.insert(screens.begin(), screen);
  else
    screens.push_back(screen);
  // FALSE would end the enumeration early.
  return TRUE;
}

}  // namespace

HostScreen Win32PrimaryScreen() {
  return ScreenOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<HostScreen> Win32Screens() {
  std::vector<HostScreen> screens;
  // The enumeration finishes before this call returns, so the callback may hold a pointer to the
  // local vector.
  EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&screens));
  if (screens.empty())
    screens.push_back(Win32PrimaryScreen());
  return screens;
}
