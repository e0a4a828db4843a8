#pragma once

#include <string>

#include "platform/seams/WindowHost.h"

struct HWND__;

// The system's message box with one OK button. Without an owner (a failure before any window
// was shown) it is task-modal, so every window of the thread is disabled while it is up.
void ShowWin32MessageBox(HWND__* owner, const std::string& text, const std::string& caption,
                         HostMessageIcon icon);
