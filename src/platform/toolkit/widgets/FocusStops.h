#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/toolkit/drawing/Types.h"

class TCanvas;
class TControl;

// One control of a form that takes the keyboard focus, as a button of a dialog does.
struct TFocusStop {
  // Takes the focus while it is visible; the focus rectangle is drawn on its box.
  TControl* Control = nullptr;
  // Enter, or Space pressed and released, on the focused control.
  TNotifyEvent OnClick;
  // The control gains (true) or loses (false) the focus while focus is shown.
  std::function<void(bool focused)> OnFocusLook;
  // Space went down (true) on the control, or came up or left it (false).
  std::function<void(bool pushed)> OnPushLook;
  // False where the control draws its focus itself.
  bool DrawFocusRect = true;
};

// The keyboard focus among a form's stops, as in a dialog: Tab and Shift+Tab, and the arrow
// keys (Right and Down forward), move it among the visible stops, round at the ends; Enter, or
// Space pressed and released, clicks the focused one. Whether focus is shown (the rectangle and
// the stops' focus look) is kept here too.
class TFocusStops {
 public:
  // `changed` runs whenever what is drawn changes (the focus, or whether it is shown).
  explicit TFocusStops(std::function<void()> changed) : changed_(std::move(changed)) {}

  // `initial` is the stop focused at each Reset, -1 (or out of range) for none.
  void Set(std::vector<TFocusStop> stops, int initial);
  const std::vector<TFocusStop>& Stops() const { return stops_; }
  // The focused control, or null (none, or the focused one is hidden).
  TControl* FocusedControl() const;
  bool Shown() const { return shown_; }
  // Back to the initial stop with focus hidden, then shown at once where `show` says so.
  void Reset(bool show);
  // From now on focus is shown.
  void Show();
  // A key went down or came up (a KeyCode); focus is shown from the first key down on.
  void KeyDown(unsigned short key, TShiftState shift);
  void KeyUp(unsigned short key);
  // Ends a push of Space without a click (the form was hidden or disabled, the stops changed).
  void EndPush();
  // The focus rectangle of the focused stop, where focus is shown.
  void Paint(TCanvas& canvas) const;

 private:
  // The focused stop when it can take the focus now, else -1.
  int Focused() const;
  void Move(int step);
  void Focus(int stop);
  void Click(int stop) const;

  std::function<void()> changed_;
  std::vector<TFocusStop> stops_;
  int initial_ = -1;
  int focused_ = -1;
  bool shown_ = false;
  int pushed_ = -1;  // where Space went down, until it comes up
};
