#include "platform/toolkit/access/AccessibleTree.h"

#include <optional>
#include <string>

#include "platform/toolkit/widgets/Application.h"
#include "platform/toolkit/widgets/Control.h"
#include "platform/toolkit/widgets/Form.h"

std::vector<TControl*> AccessibleTree::Members() const {
  std::vector<TControl*> members;
  for (const auto& control : form_.Controls()) {
    if (StopOf(control.get()) >= 0 || control->AccessibleText()) {
      members.push_back(control.get());
    }
  }
  return members;
}

int AccessibleTree::StopOf(const TControl* control) const {
  const std::vector<TFocusStop>& stops = form_.FocusStops();
  for (std::size_t stop = 0; stop < stops.size(); ++stop) {
    if (stops[stop].Control == control) {
      return static_cast<int>(stop);
    }
  }
  return -1;
}

bool AccessibleTree::TakesInput() const {
  // As for a click: nothing while the program is busy, or while a modal window holds the form.
  return form_.Enabled() && !form_.Application().Busy();
}

AccessibleObjects AccessibleTree::Objects() const {
  const bool shown = form_.Visible();
  const bool focusedForm = shown && form_.Application().FocusedForm() == &form_;
  const unsigned unavailable = TakesInput() ? 0u : kAccessibleUnavailable;
  const TControl* focused = focusedForm ? form_.FocusedControl() : nullptr;

  AccessibleObjects objects;
  AccessibleObject& window = objects.emplace_back();
  window.role = form_.WindowRole;
  window.name = form_.Caption.empty() && form_.Application().MainForm() == &form_
                    ? form_.Application().Title()
                    : form_.Caption;
  window.left = form_.Left();
  window.top = form_.Top();
  window.width = form_.ClientWidth();
  window.height = form_.ClientHeight();
  window.states = kAccessibleFocusable | unavailable;
  window.states |= shown ? 0u : kAccessibleInvisible;
  window.states |= focusedForm && focused == nullptr ? kAccessibleFocused : 0u;

  // The window's place is copied: adding the controls' objects moves the window's.
  const int windowLeft = window.left;
  const int windowTop = window.top;
  for (const TControl* control : Members()) {
    AccessibleObject& object = objects.emplace_back();
    const std::optional<std::string> text = control->AccessibleText();
    object.name = text ? *text : std::string();
    object.left = windowLeft + control->Left();
    object.top = windowTop + control->Top();
    object.width = control->Width();
    object.height = control->Height();
    object.states = unavailable;
    object.states |= shown && control->Visible() ? 0u : kAccessibleInvisible;
    if (StopOf(control) >= 0) {
      object.role = AccessibleRole::PushButton;
      object.defaultAction = kPressAction;
      object.states |= kAccessibleFocusable;
      object.states |= control == focused ? kAccessibleFocused : 0u;
    } else {
      object.role = AccessibleRole::StaticText;
    }
  }
  return objects;
}

bool AccessibleTree::CanDoDefaultAction(int index) const {
  const std::vector<TControl*> members = Members();
  if (index < 1 || index > static_cast<int>(members.size()) || !TakesInput()) {
    return false;
  }
  const TControl* control = members[index - 1];
  // A hidden control takes no click.
  return form_.Visible() && control->Visible() && StopOf(control) >= 0;
}

bool AccessibleTree::DoDefaultAction(int index) {
  if (!CanDoDefaultAction(index)) {
    return false;
  }
  TControl* control = Members()[index - 1];
  // A copy: the handler may change the form's stops.
  const TNotifyEvent click = form_.FocusStops()[StopOf(control)].OnClick;
  if (click) {
    click(control);
  }
  return true;
}

std::vector<AccessibleEvent> AccessibleTree::TakeChanges() {
  AccessibleObjects now = Objects();
  std::vector<AccessibleEvent> events;
  int focusedBefore = -1;
  int focusedNow = -1;
  for (std::size_t index = 0; index < now.size(); ++index) {
    const AccessibleObject& object = now[index];
    const int at = static_cast<int>(index);
    const bool known = index < announced_.size();
    const unsigned before = known ? announced_[index].states : kAccessibleInvisible;
    if ((before & kAccessibleFocused) != 0) {
      focusedBefore = at;
    }
    if ((object.states & kAccessibleFocused) != 0) {
      focusedNow = at;
    }
    const bool wasVisible = (before & kAccessibleInvisible) == 0;
    const bool isVisible = (object.states & kAccessibleInvisible) == 0;
    if (wasVisible != isVisible) {
      events.push_back({isVisible ? AccessibleEventKind::Show : AccessibleEventKind::Hide, at});
    }
    if (known && announced_[index].name != object.name) {
      events.push_back({AccessibleEventKind::NameChange, at});
    }
    constexpr unsigned kOwnEvents = kAccessibleFocused | kAccessibleInvisible;
    if (known && ((before ^ object.states) & ~kOwnEvents) != 0) {
      events.push_back({AccessibleEventKind::StateChange, at});
    }
  }
  if (focusedNow >= 0 && focusedNow != focusedBefore) {
    events.push_back({AccessibleEventKind::Focus, focusedNow});
  }
  announced_ = std::move(now);
  return events;
}
