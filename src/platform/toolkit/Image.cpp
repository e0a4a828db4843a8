#include "platform/toolkit/Image.h"

#include "platform/toolkit/Canvas.h"

TImage::TImage(TForm& owner) : TControl(owner) {
  picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetStretch(bool stretch) {
  if (stretch == stretch_) {
    return;
  }
  stretch_ = stretch;
  PictureChanged();
}

void TImage::SetTransparent(bool transparent) {
  if (transparent == transparent_) {
    return;
  }
  transparent_ = transparent;
  PictureChanged();
}

void TImage::SetBounds(int left, int top, int width, int height) {
  if (width != Width() || height != Height()) {
    scaled_.reset();
  }
  TControl::SetBounds(left, top, width, height);
}

void TImage::PictureChanged() {
  scaled_.reset();
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) const {
  const TBitmap* pixels = picture_.Pixels();
  if (pixels == nullptr || pixels->Empty()) {
    return;
  }
  // A bitmap's transparent colour is that of its bottom-left pixel.
  std::optional<TColor> key;
  if (transparent_ && picture_.IsBitmap()) {
    key = pixels->Color(0, pixels->Height() - 1);
  }
  const bool scale = stretch_ && (Width() != pixels->Width() || Height() != pixels->Height());
  if (!scale) {
    canvas.Draw(0, 0, *pixels, key);
    return;
  }
  if (!scaled_) {
    scaled_ = std::make_shared<const TBitmap>(ScalePicture(*pixels, Width(), Height(), key));
  }
  canvas.Draw(0, 0, *scaled_);
}
