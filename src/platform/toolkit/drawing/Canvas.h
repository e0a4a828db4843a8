#pragma once

#include <cstdint>
#include <optional>

#include "platform/toolkit/drawing/Bitmap.h"
#include "platform/toolkit/drawing/Types.h"

// Draws into a bitmap through a moved origin and a clip rectangle.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& target);

  // A canvas whose origin is (x, y) of this one, clipped to width x height there too.
  TCanvas Sub(int x, int y, int width, int height) const;

  void FillRect(int x, int y, int width, int height, TColor color);
  // Draws `picture` with its top-left at (x, y), blending by its alpha; pixels of colour `key`
  // are skipped.
  void Draw(int x, int y, const TBitmap& picture, std::optional<TColor> key = std::nullopt);
  // Blends `color` through an 8-bit coverage mask (a glyph) with its top-left at (x, y).
  void BlendMask(int x, int y, const unsigned char* coverage, int width, int height, int stride,
                 TColor color);

  // The dotted rectangle that marks the keyboard focus: every other pixel of its edge, counted
  // from this canvas's origin, in `color`, or inverted where no colour is given (as the system
  // draws it, so that it shows on any ground).
  void DrawFocusRect(int left, int top, int width, int height,
                     std::optional<TColor> color = std::nullopt);

  TBitmap& Target() { return target_; }

 private:
  TCanvas(TBitmap& target, int originX, int originY, int clipLeft, int clipTop, int clipRight,
          int clipBottom);
  void Blend(int tx, int ty, std::uint32_t rgb, unsigned alpha);
  void FocusDot(int x, int y, std::optional<TColor> color);

  TBitmap& target_;
  int originX_ = 0;
  int originY_ = 0;
  // Clip in target coordinates, right and bottom exclusive.
  int clipLeft_ = 0;
  int clipTop_ = 0;
  int clipRight_ = 0;
  int clipBottom_ = 0;
};
