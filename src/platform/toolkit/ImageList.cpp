/*
 * Keeps each picture as a source of pixels and draws it into the caller's bitmap at the size asked
 * for. A plain bitmap is first fitted to the list's size and wrapped, so both kinds of Add end in
 * the same store.
 */
#include "platform/toolkit/ImageList.h"

#include <utility>

#include "platform/toolkit/Canvas.h"

int TImageList::Add(const TBitmap& image) {
  TBitmap fitted(width_, height_);
  TCanvas(fitted).Draw(0, 0, image);
  return Add(std::make_shared<const TSinglePicture>(std::move(fitted), true, width_, height_));
}

int TImageList::Add(std::shared_ptr<const TPictureSource> image) {
  images_.push_back(std::move(image));
  return Count() - 1;
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
  GetBitmap(index, bitmap, width_, height_);
}

void TImageList::GetBitmap(int index, TBitmap& bitmap, int width, int height) const {
  bitmap.SetSize(width, height);
  if (index < 0 || index >= Count()) {
    return;
  }
  const std::shared_ptr<const TBitmap> pixels =
      images_[static_cast<std::size_t>(index)]->PixelsFor(width, height);
  if (!pixels) {
    return;
  }
  TCanvas canvas(bitmap);
  // Pixels of the exact size are drawn as they are; a 16 x 16 picture asked for at 24 x 24 is
  // resized first.
  if (pixels->Width() == width && pixels->Height() == height) {
    canvas.Draw(0, 0, *pixels);
  } else {
    canvas.Draw(0, 0, ResizePicture(*pixels, width, height));
  }
}
