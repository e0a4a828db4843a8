#pragma once

#include <functional>
#include <memory>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/JpegImage.h"

// Where a picture's pixels come from: its size in layout units (pixels at 96 dpi) and, for a
// size on the screen, the pixels to make it from. A picture drawn at several scales gives the
// sharpest it has for that size.
class TPictureSource {
 public:
  virtual ~TPictureSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // A bitmap's pixels of its bottom-left colour may be left out; a JPEG has no such colour.
  virtual bool IsBitmap() const = 0;
  // The smallest pixels it has that are at least width x height, else its largest; null when
  // they cannot be had.
  virtual std::shared_ptr<const TBitmap> PixelsFor(int width, int height) const = 0;
};

// What a picture control shows: nothing, a bitmap or a JPEG image (each held as a copy), or a
// picture drawn at several scales.
class TPicture {
 public:
  void Assign(const TBitmap& bitmap);
  // A bitmap made for a screen of another dpi: `pixels` stand for layoutWidth x layoutHeight.
  void Assign(const TBitmap& pixels, int layoutWidth, int layoutHeight);
  void Assign(const TJPEGImage& jpeg);
  void Assign(std::shared_ptr<const TPictureSource> source);
  // Makes the picture empty.
  void Clear();

  bool Empty() const { return !source_; }
  bool IsBitmap() const { return source_ && source_->IsBitmap(); }
  // The size in layout units.
  int Width() const { return source_ ? source_->Width() : 0; }
  int Height() const { return source_ ? source_->Height() : 0; }
  // The pixels at the layout size (at 96 dpi); null when empty.
  std::shared_ptr<const TBitmap> Pixels() const { return PixelsFor(Width(), Height()); }
  // The pixels to draw it width x height on the screen from; null when empty.
  std::shared_ptr<const TBitmap> PixelsFor(int width, int height) const;

  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::shared_ptr<const TPictureSource> source_;
};

// A picture source of one bitmap.
class TSinglePicture : public TPictureSource {
 public:
  TSinglePicture(TBitmap pixels, bool isBitmap, int layoutWidth, int layoutHeight)
      : pixels_(std::make_shared<const TBitmap>(std::move(pixels))),
        isBitmap_(isBitmap),
        width_(layoutWidth),
        height_(layoutHeight) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool IsBitmap() const override { return isBitmap_; }
  std::shared_ptr<const TBitmap> PixelsFor(int, int) const override { return pixels_; }

 private:
  std::shared_ptr<const TBitmap> pixels_;
  bool isBitmap_;
  int width_;
  int height_;
};
