#include "platform/toolkit/ImageList.h"

#include "platform/toolkit/Canvas.h"

int TImageList::Add(const TBitmap& image) {
  TBitmap fitted(width_, height_);
  TCanvas(fitted).Draw(0, 0, image);
  images_.push_back(std::move(fitted));
  return Count() - 1;
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
  bitmap.SetSize(width_, height_);
  if (index < 0 || index >= Count()) {
    return;
  }
  TCanvas(bitmap).Draw(0, 0, images_[static_cast<std::size_t>(index)]);
}
