#include "platform/toolkit/widgets/PointerModel.h"

#include <cstdlib>

#include "platform/seams/WindowHost.h"
#include "platform/toolkit/widgets/Control.h"
#include "platform/toolkit/widgets/Form.h"

namespace {

// The system's double-click limits: time between the presses, and a box around the first.
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickHalfBox = 2;

TMouseButton ToolkitButton(HostButton button) {
  switch (button) {
    case HostButton::Right:
      return mbRight;
    case HostButton::Middle:
      return mbMiddle;
    case HostButton::Left:
      break;
  }
  return mbLeft;
}

unsigned ButtonBit(TMouseButton button) {
  return 1u << static_cast<unsigned>(button);
}

}  // namespace

TControl* TPointerModel::TargetAt(int x, int y) const {
  return captured_ ? capture_ : form_.ControlAt(x, y);
}

void TPointerModel::Deliver(const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::PointerPress:
      Press(event);
      break;
    case HostEventKind::PointerRelease:
      Release(event);
      break;
    case HostEventKind::PointerMove:
      Move(event);
      break;
    default:
      break;
  }
}

TShiftState TPointerModel::Shift() const {
  TShiftState shift;
  if ((buttonsDown_ & ButtonBit(mbLeft)) != 0) {
    shift.Include(ssLeft);
  }
  if ((buttonsDown_ & ButtonBit(mbRight)) != 0) {
    shift.Include(ssRight);
  }
  if ((buttonsDown_ & ButtonBit(mbMiddle)) != 0) {
    shift.Include(ssMiddle);
  }
  return shift;
}

void TPointerModel::ReleaseCapture() {
  captured_ = false;
  capture_ = nullptr;
  if (form_.Handle() != nullptr) {
    form_.Handle()->ReleasePointer();
  }
}

void TPointerModel::Reset() {
  if (captured_ && form_.Handle() != nullptr) {
    form_.Handle()->ReleasePointer();
  }
  captured_ = false;
  capture_ = nullptr;
  clickCandidate_ = nullptr;
  buttonsDown_ = 0;
  lastPressValid_ = false;
}

void TPointerModel::Press(const HostEvent& event) {
  const TMouseButton button = ToolkitButton(event.button);
  buttonsDown_ |= ButtonBit(button);
  TControl* target = TargetAt(event.x, event.y);
  bool isDouble = false;
  if (button == mbLeft) {
    isDouble = lastPressValid_ && lastPressButton_ == mbLeft && !lastPressWasDouble_ &&
               event.timeMs - lastPressTime_ < kDoubleClickMs &&
               std::abs(event.x - lastPressX_) <= kDoubleClickHalfBox &&
               std::abs(event.y - lastPressY_) <= kDoubleClickHalfBox;
    // From here on every pointer event goes to this control until the release.
    captured_ = true;
    capture_ = target;
    if (form_.Handle() != nullptr) {
      form_.Handle()->CapturePointer();
    }
    // The second press of a double-click begins no click.
    clickCandidate_ = isDouble ? nullptr : target;
  }
  lastPressValid_ = true;
  lastPressButton_ = button;
  lastPressWasDouble_ = isDouble;
  lastPressX_ = event.x;
  lastPressY_ = event.y;
  lastPressTime_ = event.timeMs;
  if (target == nullptr) {
    return;
  }
  TShiftState shift = Shift();
  if (isDouble) {
    shift.Include(ssDouble);
    if (target->OnDblClick) {
      target->OnDblClick(target);
    }
  }
  if (target->OnMouseDown) {
    target->OnMouseDown(target, button, shift, event.x - target->Left(), event.y - target->Top());
  }
}

void TPointerModel::Release(const HostEvent& event) {
  const TMouseButton button = ToolkitButton(event.button);
  buttonsDown_ &= ~ButtonBit(button);
  TControl* target = TargetAt(event.x, event.y);
  bool click = false;
  if (button == mbLeft) {
    if (captured_) {
      captured_ = false;
      capture_ = nullptr;
      if (form_.Handle() != nullptr) {
        form_.Handle()->ReleasePointer();
      }
    }
    click = target != nullptr && target == clickCandidate_ && target->Contains(event.x, event.y);
    clickCandidate_ = nullptr;
  }
  if (target == nullptr) {
    return;
  }
  if (click && target->OnClick) {
    target->OnClick(target);
  }
  if (target->OnMouseUp) {
    target->OnMouseUp(target, button, Shift(), event.x - target->Left(), event.y - target->Top());
  }
}

void TPointerModel::Move(const HostEvent& event) {
  TControl* target = TargetAt(event.x, event.y);
  if (target != nullptr && target->OnMouseMove) {
    target->OnMouseMove(target, Shift(), event.x - target->Left(), event.y - target->Top());
  }
}
