#pragma once

#include <string>

#include "platform/toolkit/drawing/Bitmap.h"

// Writes `picture` as an opaque RGB PNG file; false when the file cannot be written, with the
// system's reason in `problem`.
bool WritePng(const std::string& path, const TBitmap& picture, std::string& problem);
