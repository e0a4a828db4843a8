#pragma once

#include <string>

#include "platform/toolkit/drawing/Bitmap.h"

// Writes `picture` as an opaque RGB PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, const TBitmap& picture);
