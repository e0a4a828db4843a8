/*
 * Draws a picture in a control and keeps the pixels made for the current size, so that painting
 * again needs no new scaling. Paint fills drawn_ when it is empty, with drawnKey_ as the colour to
 * leave out. A change of picture, bounds, dpi or drawing mode empties drawn_, and the next Paint
 * makes it anew.
 */
#include "platform/toolkit/Image.h"

#include "platform/toolkit/Canvas.h"

TImage::TImage(TForm& owner) : TControl(owner) {
  // An Assign made straight on the picture reaches the control through this callback.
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
  // The natural size on the screen depends on where the box starts, too.
  drawn_.reset();
  TControl::SetBounds(left, top, width, height);
}

void TImage::DpiChanged() {
  drawn_.reset();
  TControl::DpiChanged();
  Invalidate();
}

void TImage::PictureChanged() {
  drawn_.reset();
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) const {
  if (picture_.Empty()) {
    return;
  }
  if (!drawn_) {
    const int width = stretch_ ? Width() : ScaledWidth(picture_.Width());
    const int height = stretch_ ? Height() : ScaledHeight(picture_.Height());
    std::shared_ptr<const TBitmap> pixels = picture_.PixelsFor(width, height);
    // Nothing is stored here, so the next Paint asks for the pixels again.
    if (!pixels || pixels->Empty() || width <= 0 || height <= 0) {
      return;
    }
    // A bitmap's transparent colour is that of its bottom-left pixel.
    std::optional<TColor> key;
    if (transparent_ && picture_.IsBitmap()) {
      key = pixels->Color(0, pixels->Height() - 1);
    }
    // Pixels of the right size are shared, not copied; the key is then applied while drawing.
    if (width == pixels->Width() && height == pixels->Height()) {
      drawn_ = std::move(pixels);
      drawnKey_ = key;
    } else {
      // Scaling turns the left-out colour into transparency.
      drawn_ =
          std::make_shared<const TBitmap>(stretch_ ? ScalePicture(*pixels, width, height, key)
                                                   : ResizePicture(*pixels, width, height, key));
      // Keying the scaled pixels again could drop opaque ones that blending happened to turn into
      // that colour.
      drawnKey_.reset();
    }
  }
  canvas.Draw(0, 0, *drawn_, drawnKey_);
}
