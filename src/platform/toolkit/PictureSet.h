#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/toolkit/Picture.h"

// One picture drawn at several scales (for screens of 96 dpi and denser ones), each kept encoded
// as JPEG, PNG or BMP and decoded only when first asked for. The decoded pixels are shared by
// everything that shows them and let go when nothing does.
class TPictureSet : public TPictureSource {
 public:
  // `encoded`: the files of one picture, the first one at its layout size. Raises
  // EInvalidGraphic when there is none, when one cannot be read, or when JPEG files are mixed
  // with bitmaps.
  explicit TPictureSet(const std::vector<std::span<const unsigned char>>& encoded);

  int Width() const override { return variants_.front().width; }
  int Height() const override { return variants_.front().height; }
  bool IsBitmap() const override { return !jpeg_; }
  std::shared_ptr<const TBitmap> PixelsFor(int width, int height) const override;

 private:
  struct Variant {
    std::span<const unsigned char> bytes;
    int width = 0;
    int height = 0;
    mutable std::weak_ptr<const TBitmap> decoded;
  };
  std::shared_ptr<const TBitmap> Decode(const Variant& variant) const;

  std::vector<Variant> variants_;
  bool jpeg_ = false;
};
