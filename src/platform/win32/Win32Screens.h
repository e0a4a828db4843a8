#pragma once

// The monitors, each with its own density.

#include <vector>

#include "platform/seams/WindowHost.h"

// The primary monitor: the one whose top-left is the desktop's origin.
HostScreen Win32PrimaryScreen();
// Every monitor, the primary first (at least one).
std::vector<HostScreen> Win32Screens();
