#include "platform/toolkit/Picture.h"

void TPicture::Assign(const TBitmap& bitmap) {
  pixels_ = std::make_shared<const TBitmap>(bitmap);
  isBitmap_ = true;
  Changed();
}

void TPicture::Assign(const TJPEGImage& jpeg) {
  pixels_ = std::make_shared<const TBitmap>(jpeg.Pixels());
  isBitmap_ = false;
  Changed();
}

void TPicture::Clear() {
  if (!pixels_) {
    return;
  }
  pixels_.reset();
  isBitmap_ = false;
  Changed();
}

void TPicture::Changed() {
  if (OnChange) {
    OnChange();
  }
}
