#pragma once

#include <string>

#include "platform/seams/WindowHost.h"

class TApplication;

// Shows a message box drawn by the toolkit, modally, for hosts that have no box of their own.
void DrawnMessageBox(TApplication& application, const std::string& text, const std::string& caption,
                     HostMessageIcon icon);
