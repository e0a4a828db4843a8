#pragma once

#include <string>

#include "platform/toolkit/Types.h"

class TCanvas;
class TForm;

// A visible control on a form: a box in the form's client area, drawn in creation order (later
// ones on top), with pointer events. Which control gets an event is decided by its form.
class TControl : public TObject {
 public:
  explicit TControl(TForm& owner) : owner_(owner) {}

  TForm& Owner() const { return owner_; }
  std::string Name;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  virtual void SetBounds(int left, int top, int width, int height);

  // A hidden control is neither drawn nor given pointer events.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // True when the form-relative point lies in the control's box.
  bool Contains(int x, int y) const {
    return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_;
  }

  // Pointer events; X, Y are relative to the control's top-left.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  // Draws the control; the canvas origin is the control's top-left, clipped to its box.
  virtual void Paint(TCanvas& canvas) const = 0;

 protected:
  // Asks the form for a repaint.
  void Invalidate();

 private:
  TForm& owner_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
};
