#pragma once

#include <span>

#include "platform/toolkit/Bitmap.h"

// Decodes BMP, PNG or JPEG data into `out`; false when it cannot.
bool DecodePicture(std::span<const unsigned char> bytes, TBitmap& out);
// True when the data starts like a JPEG stream.
bool LooksLikeJpeg(std::span<const unsigned char> bytes);
