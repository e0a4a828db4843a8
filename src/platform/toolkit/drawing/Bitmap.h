#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/seams/Exception.h"
#include "platform/toolkit/drawing/Types.h"

// Raised when picture data cannot be decoded.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A picture in memory: Width x Height pixels 0xAARRGGBB, rows top to bottom. Pictures without an
// alpha channel are fully opaque.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TColor fill = clWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Resizes to width x height; every pixel becomes `fill`, opaque.
  void SetSize(int width, int height, TColor fill = clWhite);

  // 0xAARRGGBB of one pixel; (x, y) must lie inside.
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t argb) { pixels_[Index(x, y)] = argb; }
  // The colour of a pixel without its alpha.
  TColor Color(int x, int y) const { return Pixel(x, y) & 0xFFFFFF; }

  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  std::vector<std::uint32_t>& Pixels() { return pixels_; }
  // True when some pixel is not fully opaque (a PNG with transparency, for example).
  bool HasAlpha() const;

  // Decodes BMP or PNG data; raises EInvalidGraphic when it cannot.
  void LoadFromBytes(std::span<const unsigned char> bytes);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};
