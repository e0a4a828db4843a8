#pragma once

#include <functional>
#include <memory>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/JpegImage.h"

// What a picture control shows: nothing, a bitmap or a JPEG image (each held as a copy).
class TPicture {
 public:
  void Assign(const TBitmap& bitmap);
  void Assign(const TJPEGImage& jpeg);
  // Makes the picture empty.
  void Clear();

  bool Empty() const { return !pixels_; }
  bool IsBitmap() const { return pixels_ && isBitmap_; }
  int Width() const { return pixels_ ? pixels_->Width() : 0; }
  int Height() const { return pixels_ ? pixels_->Height() : 0; }
  // The pixels shown; null when empty.
  const TBitmap* Pixels() const { return pixels_.get(); }

  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::shared_ptr<const TBitmap> pixels_;
  bool isBitmap_ = false;
};
