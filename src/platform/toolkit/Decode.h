#pragma once

#include <span>

#include "platform/toolkit/Bitmap.h"

// Decodes BMP, PNG or JPEG data into `out`; false when it cannot.
bool DecodePicture(std::span<const unsigned char> bytes, TBitmap& out);
// True when the data starts like a JPEG stream.
bool LooksLikeJpeg(std::span<const unsigned char> bytes);
// Reads the width and height from the data's header without decoding it; false when it cannot.
bool PictureSize(std::span<const unsigned char> bytes, int& width, int& height);
