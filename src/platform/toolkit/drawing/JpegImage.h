#pragma once

#include <span>

#include "platform/toolkit/drawing/Bitmap.h"

// A JPEG picture, held decoded.
class TJPEGImage {
 public:
  // Decodes JPEG (JFIF) data; raises EInvalidGraphic when it cannot.
  void LoadFromBytes(std::span<const unsigned char> bytes);

  int Width() const { return pixels_.Width(); }
  int Height() const { return pixels_.Height(); }
  bool Empty() const { return pixels_.Empty(); }
  // The decoded pixels, opaque.
  const TBitmap& Pixels() const { return pixels_; }

 private:
  TBitmap pixels_;
};
