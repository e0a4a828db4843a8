/*
 * Keeps a control's box twice, as laid out and as scaled to its form's dots per inch. SetBounds
 * stores the first and derives the second; a changed box or visibility makes the form repaint.
 */
#include "platform/toolkit/Control.h"

#include "platform/toolkit/Dpi.h"
#include "platform/toolkit/Form.h"

void TControl::SetBounds(int left, int top, int width, int height) {
  layout_ = {left, top, width, height};
  const int dpi = Dpi();
  SetScreenBounds(ScaleToDpi(left, dpi), ScaleToDpi(top, dpi), ScaleExtentToDpi(left, width, dpi),
                  ScaleExtentToDpi(top, height, dpi));
}

void TControl::SetScreenBounds(int left, int top, int width, int height) {
  // Layout is stored already, even when the scaled box stays equal.
  if (left == left_ && top == top_ && width == width_ && height == height_) {
    return;
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

int TControl::ScaledWidth(int layoutWidth) const {
  return ScaleExtentToDpi(layout_.left, layoutWidth, Dpi());
}

int TControl::ScaledHeight(int layoutHeight) const {
  return ScaleExtentToDpi(layout_.top, layoutHeight, Dpi());
}

void TControl::DpiChanged() {
  // Starts from the layout numbers, not the scaled ones, so rounding cannot build up over repeated
  // changes.
  SetBounds(layout_.left, layout_.top, layout_.width, layout_.height);
}

int TControl::Dpi() const {
  return owner_.Dpi();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  visible_ = visible;
  Invalidate();
}

void TControl::Invalidate() {
  owner_.Invalidate();
}
