/*
 * Holds a picture as one shared source of pixels, whatever it was assigned from. Each Assign
 * replaces the source first and then calls OnChange, so the listener already sees the new picture.
 */
#include "platform/toolkit/Picture.h"

#include <utility>

void TPicture::Assign(const TBitmap& bitmap) {
  Assign(bitmap, bitmap.Width(), bitmap.Height());
}

void TPicture::Assign(const TBitmap& pixels, int layoutWidth, int layoutHeight) {
  source_ = std::make_shared<const TSinglePicture>(pixels, true, layoutWidth, layoutHeight);
  Changed();
}

void TPicture::Assign(const TJPEGImage& jpeg) {
  source_ =
      std::make_shared<const TSinglePicture>(jpeg.Pixels(), false, jpeg.Width(), jpeg.Height());
  Changed();
}

// The source is shared with the caller; a null one makes the picture empty.
void TPicture::Assign(std::shared_ptr<const TPictureSource> source) {
  source_ = std::move(source);
  Changed();
}

void TPicture::Clear() {
  // Clearing an empty picture is no change and calls nobody.
  if (!source_) {
    return;
  }
  source_.reset();
  Changed();
}

std::shared_ptr<const TBitmap> TPicture::PixelsFor(int width, int height) const {
  return source_ ? source_->PixelsFor(width, height) : nullptr;
}

void TPicture::Changed() {
  if (OnChange) {
    OnChange();
  }
}
