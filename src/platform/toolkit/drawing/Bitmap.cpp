/*
 * Fills and loads a picture's pixels. Negative sizes count as zero, giving an empty picture.
 */
#include "platform/toolkit/drawing/Bitmap.h"

#include <algorithm>

#include "platform/toolkit/drawing/PictureDecoder.h"

TBitmap::TBitmap(int width, int height, TColor fill) {
  SetSize(width, height, fill);
}

void TBitmap::SetSize(int width, int height, TColor fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                 0xFF000000u | (fill & 0xFFFFFF));
}

bool TBitmap::HasAlpha() const {
  return std::any_of(pixels_.begin(), pixels_.end(),
                     [](std::uint32_t p) { return (p >> 24) != 0xFF; });
}

void TBitmap::LoadFromBytes(std::span<const unsigned char> bytes) {
  // Decoding goes into a temporary, so a failed load throws with the present picture untouched.
  // JPEG data is refused here, before any decoding is tried.
  TBitmap decoded;
  if (LooksLikeJpeg(bytes) || !DecodePicture(bytes, decoded)) {
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  *this = std::move(decoded);
}
