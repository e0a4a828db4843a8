/*
 * Paints into a bitmap it only refers to, so the bitmap must outlive the canvas and those made by
 * Sub. Callers give coordinates from the canvas's origin; each operation adds the origin, cuts the
 * result to the clip and then works in target coordinates. The clip starts as the whole target and
 * Sub can only narrow it, which is what keeps the unchecked pixel access in range.
 */
#include "platform/toolkit/drawing/Canvas.h"

#include <algorithm>

TCanvas::TCanvas(TBitmap& target) : TCanvas(target, 0, 0, 0, 0, target.Width(), target.Height()) {}

TCanvas::TCanvas(TBitmap& target, int originX, int originY, int clipLeft, int clipTop,
                 int clipRight, int clipBottom)
    : target_(target),
      originX_(originX),
      originY_(originY),
      clipLeft_(clipLeft),
      clipTop_(clipTop),
      clipRight_(clipRight),
      clipBottom_(clipBottom) {}

TCanvas TCanvas::Sub(int x, int y, int width, int height) const {
  // The origin may lie outside the clip. From a fresh canvas, Sub(-5, 0, 20, 20) puts the origin
  // at -5 but clips to columns 0 to 14, so content keeps its place and only loses its hidden part.
  const int left = originX_ + x;
  const int top = originY_ + y;
  return TCanvas(target_, left, top, std::max(clipLeft_, left), std::max(clipTop_, top),
                 std::min(clipRight_, left + std::max(width, 0)),
                 std::min(clipBottom_, top + std::max(height, 0)));
}

void TCanvas::FillRect(int x, int y, int width, int height, TColor color) {
  const int left = std::max(clipLeft_, originX_ + x);
  const int top = std::max(clipTop_, originY_ + y);
  const int right = std::min(clipRight_, originX_ + x + width);
  const int bottom = std::min(clipBottom_, originY_ + y + height);
  const std::uint32_t pixel = 0xFF000000u | (color & 0xFFFFFF);
  for (int ty = top; ty < bottom; ++ty) {
    for (int tx = left; tx < right; ++tx) {
      target_.SetPixel(tx, ty, pixel);
    }
  }
}

void TCanvas::Blend(int tx, int ty, std::uint32_t rgb, unsigned alpha) {
  if (alpha == 0) {
    return;
  }
  // Full coverage needs no look at the pixel below.
  if (alpha >= 255) {
    target_.SetPixel(tx, ty, 0xFF000000u | (rgb & 0xFFFFFF));
    return;
  }
  const std::uint32_t under = target_.Pixel(tx, ty);
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned a = (rgb >> shift) & 0xFF;
    const unsigned b = (under >> shift) & 0xFF;
    // Adding 127 rounds to nearest: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 =
    // 150.
    const unsigned mixed = (a * alpha + b * (255 - alpha) + 127) / 255;
    out |= static_cast<std::uint32_t>(mixed) << shift;
  }
  target_.SetPixel(tx, ty, out);
}

void TCanvas::Draw(int x, int y, const TBitmap& picture, std::optional<TColor> key) {
  const int left = std::max(clipLeft_, originX_ + x);
  const int top = std::max(clipTop_, originY_ + y);
  const int right = std::min(clipRight_, originX_ + x + picture.Width());
  const int bottom = std::min(clipBottom_, originY_ + y + picture.Height());
  for (int ty = top; ty < bottom; ++ty) {
    for (int tx = left; tx < right; ++tx) {
      // Undoing origin and offset gives the source pixel; the clipped bounds keep it inside the
      // picture.
      const std::uint32_t p = picture.Pixel(tx - originX_ - x, ty - originY_ - y);
      // The key is compared without alpha, so it matches at any opacity.
      if (key && (p & 0xFFFFFF) == (*key & 0xFFFFFF)) {
        continue;
      }
      Blend(tx, ty, p, p >> 24);
    }
  }
}

void TCanvas::BlendMask(int x, int y, const unsigned char* coverage, int width, int height,
                        int stride, TColor color) {
  const int left = std::max(clipLeft_, originX_ + x);
  const int top = std::max(clipTop_, originY_ + y);
  const int right = std::min(clipRight_, originX_ + x + width);
  const int bottom = std::min(clipBottom_, originY_ + y + height);
  for (int ty = top; ty < bottom; ++ty) {
    // Rows lie stride bytes apart, which may differ from width.
    const unsigned char* row = coverage + static_cast<std::ptrdiff_t>(ty - originY_ - y) * stride;
    for (int tx = left; tx < right; ++tx) {
      Blend(tx, ty, color, row[tx - originX_ - x]);
    }
  }
}

void TCanvas::FocusDot(int x, int y, std::optional<TColor> color) {
  // Parity is taken before the origin is added, so the pattern moves with the canvas. Testing
  // against 0 also works for negative sums, whose remainder is -1.
  if ((x + y) % 2 != 0) {
    return;
  }
  const int tx = originX_ + x;
  const int ty = originY_ + y;
  if (tx < clipLeft_ || ty < clipTop_ || tx >= clipRight_ || ty >= clipBottom_) {
    return;
  }
  const std::uint32_t rgb = color ? *color : ~target_.Pixel(tx, ty);
  target_.SetPixel(tx, ty, 0xFF000000u | (rgb & 0xFFFFFF));
}

void TCanvas::DrawFocusRect(int left, int top, int width, int height, std::optional<TColor> color) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  // Each edge pixel once: an inverted dot must not be put back by a second visit.
  for (int x = left; x <= right; ++x) {
    FocusDot(x, top, color);
    if (bottom != top) {
      FocusDot(x, bottom, color);
    }
  }
  // The corners belong to the horizontal edges, so the sides start one row in.
  for (int y = top + 1; y < bottom; ++y) {
    FocusDot(left, y, color);
    if (right != left) {
      FocusDot(right, y, color);
    }
  }
}
