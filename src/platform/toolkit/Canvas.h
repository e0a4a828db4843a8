#pragma once

#include <cstdint>
#include <optional>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Types.h"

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

  TBitmap& Target() { return target_; }

 private:
  TCanvas(TBitmap& target, int originX, int originY, int clipLeft, int clipTop, int clipRight,
          int clipBottom);
  void Blend(int tx, int ty, std::uint32_t rgb, unsigned alpha);

  TBitmap& target_;
  int originX_ = 0;
  int originY_ = 0;
  // Clip in target coordinates, right and bottom exclusive.
  int clipLeft_ = 0;
  int clipTop_ = 0;
  int clipRight_ = 0;
  int clipBottom_ = 0;
};

// Scales a picture to width x height with a filter that averages the covered source pixels when
// shrinking and interpolates when growing. Pixels of colour `key` count as transparent, so the
// result's alpha tells how much of each pixel is picture.
TBitmap ScalePicture(const TBitmap& source, int width, int height,
                     std::optional<TColor> key = std::nullopt);

// Brings a picture drawn at another scale to width x height: by area averaging along an axis
// where it shrinks (a sharp result from a larger picture), as ScalePicture where it grows.
TBitmap ResizePicture(const TBitmap& source, int width, int height,
                      std::optional<TColor> key = std::nullopt);
