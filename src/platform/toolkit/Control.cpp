#include "platform/toolkit/Control.h"

#include "platform/toolkit/Form.h"

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) {
    return;
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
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
