#pragma once

#include <memory>
#include <vector>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Picture.h"

// A store of small pictures of one size (in layout units), addressed by index from 0. Not a
// control.
class TImageList {
 public:
  explicit TImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a picture (cut or padded to the list's size) and returns its index.
  int Add(const TBitmap& image);
  // Adds a picture drawn at several scales, of the list's size; returns its index.
  int Add(std::shared_ptr<const TPictureSource> image);
  // Makes `bitmap` Width x Height and draws image `index` at its top-left; an index out of
  // range leaves it white.
  void GetBitmap(int index, TBitmap& bitmap) const;
  // The same for a screen of another dpi: the image fills `bitmap`, made width x height pixels,
  // from the sharpest pixels it has for that size.
  void GetBitmap(int index, TBitmap& bitmap, int width, int height) const;

 private:
  int width_;
  int height_;
  std::vector<std::shared_ptr<const TPictureSource>> images_;
};
