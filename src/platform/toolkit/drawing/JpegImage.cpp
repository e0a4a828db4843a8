#include "platform/toolkit/drawing/JpegImage.h"

#include "platform/toolkit/drawing/PictureDecoder.h"

void TJPEGImage::LoadFromBytes(std::span<const unsigned char> bytes) {
  TBitmap decoded;
  if (!LooksLikeJpeg(bytes) || !DecodePicture(bytes, decoded)) {
    throw EInvalidGraphic("JPEG image is not valid");
  }
  // JPEG has no transparency: whatever alpha the decoder gave, the picture is opaque.
  for (std::uint32_t& p : decoded.Pixels()) {
    p |= 0xFF000000u;
  }
  pixels_ = std::move(decoded);
}
