#pragma once

#include <cstdint>

#include "platform/toolkit/drawing/Types.h"

class TControl;
class TForm;
struct HostEvent;

// The pointer as the controls of one form see it: which control a press, release or move goes
// to (the topmost visible one, or the one a left press captured), clicks (press and release on
// the same control), double-clicks, and the buttons held.
class TPointerModel {
 public:
  explicit TPointerModel(TForm& form) : form_(form) {}

  // The control a pointer event at this point goes to: the capture's while a left press holds
  // it (null for the form's bare background), else the topmost visible one there.
  TControl* TargetAt(int x, int y) const;
  // Delivers one press, release or move to its control's handlers.
  void Deliver(const HostEvent& event);
  // The buttons held now, as shift state.
  TShiftState Shift() const;
  // Ends the capture of a left press, the toolkit's and the system's.
  void ReleaseCapture();
  // Forgets every press: nothing is held or captured, and the next press pairs with no earlier
  // one into a double-click (after the form was hidden or disabled, or a move took the release).
  void Reset();

 private:
  void Press(const HostEvent& event);
  void Release(const HostEvent& event);
  void Move(const HostEvent& event);

  TForm& form_;
  bool captured_ = false;               // a left press holds the capture
  TControl* capture_ = nullptr;         // its control (null: the form's bare background)
  TControl* clickCandidate_ = nullptr;  // the control where the current left press began a click
  unsigned buttonsDown_ = 0;            // bit per TMouseButton
  bool lastPressValid_ = false;         // the previous press, for double-clicks
  TMouseButton lastPressButton_ = mbLeft;
  bool lastPressWasDouble_ = false;
  int lastPressX_ = 0;
  int lastPressY_ = 0;
  std::uint32_t lastPressTime_ = 0;
};
