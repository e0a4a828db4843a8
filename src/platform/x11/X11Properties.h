#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/seams/WindowHost.h"

// What the X11 host puts into window properties, in forms that need no display.

// Windows-1252 text as UTF-8 (for _NET_WM_NAME). The five bytes Windows-1252 leaves undefined
// become the C1 control characters of the same value, as Windows converts them.
std::string Cp1252ToUtf8(std::string_view text);

// True when every byte of `text` means the same in ISO 8859-1 as in Windows-1252 (WM_NAME's
// STRING type is ISO 8859-1).
bool IsLatin1Compatible(std::string_view text);

// _NET_WM_ICON's CARDINAL list: per image its width, height and then its ARGB pixels, rows top
// to bottom. Xlib takes format-32 data as C longs. Images without pixels are left out.
std::vector<long> IconCardinals(const std::vector<HostIconImage>& images);
