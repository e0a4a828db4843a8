#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/toolkit/drawing/Types.h"

class TCanvas;
class TForm;

// A visible control on a form: a box in the form's client area, drawn in creation order (later
// ones on top), with pointer events. Which control gets an event is decided by its form.
// Its box is set in layout units (pixels at 96 dpi) and lies on the screen scaled to its form's
// dpi, every edge rounded on its own (see ScaleToDpi); Left, Top, Width and Height are those
// screen pixels, in which pointer events and painting work.
class TControl : public TObject {
 public:
  explicit TControl(TForm& owner) : owner_(owner) {}

  TForm& Owner() const { return owner_; }
  std::string Name;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Sets the box in layout units.
  virtual void SetBounds(int left, int top, int width, int height);
  // The box as last set, in layout units.
  const TBounds& LayoutBounds() const { return layout_; }
  // Screen pixels of a layout extent that starts at the box's top-left (a picture drawn there).
  int ScaledWidth(int layoutWidth) const;
  int ScaledHeight(int layoutHeight) const;
  // The form's dpi changed: the box is laid out again at it.
  virtual void DpiChanged();

  // A hidden control is neither drawn nor given pointer events.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Whether the control gets pointer events while the application is busy (see
  // TApplication::Busy): true for what stands for the window's own frame,
  // such as a drag handle or a close button.
  bool ActsWhileBusy() const { return actsWhileBusy_; }
  void SetActsWhileBusy(bool acts) { actsWhileBusy_ = acts; }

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

  // What a screen reader reads for the control, or nothing where the control is not one of the
  // window's accessible objects (a picture that only decorates): the text set here, else what
  // the control shows (a label's caption).
  virtual std::optional<std::string> AccessibleText() const { return accessibleText_; }
  void SetAccessibleText(std::string text) { accessibleText_ = std::move(text); }

  // Draws the control; the canvas origin is the control's top-left, clipped to its box.
  virtual void Paint(TCanvas& canvas) const = 0;

 protected:
  // Asks the form for a repaint.
  void Invalidate();
  // Sets the box in screen pixels, leaving the layout box as it is (a box that follows its text).
  void SetScreenBounds(int left, int top, int width, int height);
  int Dpi() const;

 private:
  TForm& owner_;
  TBounds layout_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool actsWhileBusy_ = false;
  std::optional<std::string> accessibleText_;
};
