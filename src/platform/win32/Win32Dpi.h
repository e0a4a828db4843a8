#pragma once

// Dots per inch per window and per monitor. The functions that tell them came with later
// versions of Windows (and of Wine), so they are looked up when the program runs; where one is
// missing, the system-wide figure stands in.

struct HWND__;
struct HMONITOR__;

// The dots per inch the system scales this window for; 0 when the system cannot tell.
unsigned Win32DpiForWindow(HWND__* window);
// The effective dots per inch of a monitor, else the system's.
unsigned Win32DpiForMonitor(HMONITOR__* monitor);
// The system's dots per inch (the primary screen's at log-on).
unsigned Win32SystemDpi();
