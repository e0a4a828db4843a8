#pragma once

#include <vector>

#include "platform/seams/Accessibility.h"

class TControl;
class TForm;

// The accessible tree of one form, derived from what the form knows at each asking: the window
// (its caption as name; the application's title for a main form without one), then each control
// that a player meets, in creation order: the focus stops as push buttons named by their text,
// every other control with a text (labels, pictures given one) as static text. Decorations
// without a text are left out.
class AccessibleTree final : public AccessibleWindow {
 public:
  explicit AccessibleTree(TForm& form) : form_(form) {}

  AccessibleObjects Objects() const override;
  bool CanDoDefaultAction(int index) const override;
  // Does what a click on the object does (what Enter does on it as a focus stop); false where
  // a click would be refused now, or the object has no action.
  bool DoDefaultAction(int index);
  // What changed since the last call: at the first, everything that is visible shows.
  std::vector<AccessibleEvent> TakeChanges();

  // The name of a push button's default action.
  static constexpr const char* kPressAction = "Presionar";

 private:
  // The controls behind objects 1, 2, ...
  std::vector<TControl*> Members() const;
  // The focus stop of a control, -1 for none.
  int StopOf(const TControl* control) const;
  bool TakesInput() const;

  TForm& form_;
  AccessibleObjects announced_;
};
