/*
 * Chooses among encoded copies of one picture by size and decodes the chosen one on demand. The
 * constructor reads just the format and size of each, so PixelsFor can choose without decoding.
 * Decoded pixels are remembered through a weak pointer: the callers own them, and the set alone
 * doesn't keep them alive.
 */
#include "platform/toolkit/PictureSet.h"

#include "platform/toolkit/Decode.h"

TPictureSet::TPictureSet(const std::vector<std::span<const unsigned char>>& encoded) {
  if (encoded.empty()) {
    throw EInvalidGraphic("Picture has no image");
  }
  // The first file sets the format that the others must share.
  jpeg_ = LooksLikeJpeg(encoded.front());
  for (const std::span<const unsigned char> bytes : encoded) {
    Variant variant;
    // Only the view is stored, so the encoded bytes must outlive the set.
    variant.bytes = bytes;
    if (LooksLikeJpeg(bytes) != jpeg_ || !PictureSize(bytes, variant.width, variant.height)) {
      throw EInvalidGraphic(jpeg_ ? "JPEG image is not valid" : "Bitmap image is not valid");
    }
    variants_.push_back(variant);
  }
}

std::shared_ptr<const TBitmap> TPictureSet::PixelsFor(int width, int height) const {
  // The smallest that needs no enlarging, else the largest.
  const Variant* best = nullptr;
  const Variant* largest = &variants_.front();
  for (const Variant& variant : variants_) {
    if (variant.width * variant.height > largest->width * largest->height) {
      largest = &variant;
    }
    // With sizes 16, 24 and 32, a request for 20 x 20 gets 24, and one for 40 x 40 gets 32. Both
    // dimensions must be large enough.
    if (variant.width >= width && variant.height >= height &&
        (best == nullptr || variant.width * variant.height < best->width * best->height)) {
      best = &variant;
    }
  }
  return Decode(best != nullptr ? *best : *largest);
}

std::shared_ptr<const TBitmap> TPictureSet::Decode(const Variant& variant) const {
  if (std::shared_ptr<const TBitmap> held = variant.decoded.lock()) {
    return held;
  }
  TBitmap pixels;
  if (!DecodePicture(variant.bytes, pixels)) {
    return nullptr;
  }
  if (jpeg_) {
    // JPEG has no transparency.
    for (std::uint32_t& p : pixels.Pixels()) {
      p |= 0xFF000000u;
    }
  }
  auto shared = std::make_shared<const TBitmap>(std::move(pixels));
  variant.decoded = shared;
  return shared;
}
