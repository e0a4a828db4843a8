#pragma once

#include <memory>
#include <optional>

#include "platform/toolkit/drawing/Picture.h"
#include "platform/toolkit/widgets/Control.h"

// A picture control: shows its picture at its top-left at natural size, or scaled to its box
// with Stretch. With Transparent, a bitmap's pixels of the colour of its bottom-left pixel are
// not drawn. It takes pointer events over its whole box, also where it draws nothing.
// The natural size is the picture's layout size scaled to the form's dpi as the box's edges are,
// drawn from the sharpest pixels the picture has for it.
class TImage : public TControl {
 public:
  explicit TImage(TForm& owner);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  void SetStretch(bool stretch);
  void SetTransparent(bool transparent);

  void SetBounds(int left, int top, int width, int height) override;
  void DpiChanged() override;
  void Paint(TCanvas& canvas) const override;

 private:
  void PictureChanged();
  TPicture picture_;
  bool stretch_ = false;
  bool transparent_ = false;
  // The pixels as last drawn, scaled to the box, so repaints need not scale again; with the
  // colour left out of them where they were not scaled.
  mutable std::shared_ptr<const TBitmap> drawn_;
  mutable std::optional<TColor> drawnKey_;
};
