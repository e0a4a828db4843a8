#include "platform/toolkit/widgets/Form.h"

#include <algorithm>
#include <cstdlib>

#include "platform/seams/WindowHost.h"
#include "platform/toolkit/access/AccessibleTree.h"
#include "platform/toolkit/drawing/Canvas.h"
#include "platform/toolkit/drawing/Dpi.h"
#include "platform/toolkit/widgets/Application.h"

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

// The screen that holds a desktop point; a point on none belongs to the nearest one.
HostScreen ScreenHolding(const std::vector<HostScreen>& screens, int x, int y) {
  const HostScreen* nearest = nullptr;
  long long nearestDistance = 0;
  for (const HostScreen& screen : screens) {
    const long long dx = x < screen.left                   ? screen.left - x
                         : x >= screen.left + screen.width ? x - (screen.left + screen.width - 1)
                                                           : 0;
    const long long dy = y < screen.top                    ? screen.top - y
                         : y >= screen.top + screen.height ? y - (screen.top + screen.height - 1)
                                                           : 0;
    const long long distance = dx * dx + dy * dy;
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = &screen;
      nearestDistance = distance;
    }
  }
  return nearest != nullptr ? *nearest : HostScreen{};
}

// Where a window of `size` centred at `centred` starts along one axis of the work area: where it
// would pass the area's far edge it is moved back, and where it is larger than the area its start
// is the area's, so that its top and left (title and close glyph) can always be reached.
int KeptReachable(int centred, int size, int areaStart, int areaSize) {
  return std::max(std::min(centred, areaStart + areaSize - size), areaStart);
}

}  // namespace

TForm::TForm(TApplication& application)
    : application_(application),
      accessible_(std::make_unique<AccessibleTree>(*this)),
      dpi_(application.ScreenDpi()) {
  font_.OnChange = [this] { Invalidate(); };
  application_.Register(*this);
}

TForm::~TForm() {
  // Controls go before the native window, and the application forgets the form first.
  application_.Unregister(*this);
  if (native_) {
    native_->SetAccessible(nullptr);
  }
  controls_.clear();
  native_.reset();
}

void TForm::AddControl(std::unique_ptr<TControl> control) {
  controls_.push_back(std::move(control));
  Invalidate();
}

TControl* TForm::ControlAt(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->Contains(x, y)) {
      return it->get();
    }
  }
  return nullptr;
}

void TForm::SetClientSize(int width, int height) {
  layoutWidth_ = std::max(width, 0);
  layoutHeight_ = std::max(height, 0);
  ScaleClientSize();
  if (native_) {
    native_->SetBounds(Left(), Top(), clientWidth_, clientHeight_);
  }
  Invalidate();
}

void TForm::ScaleClientSize() {
  if (windowState_ == wsMaximized && shownOnce_) {
    const HostScreen screen = PrimaryScreen();
    clientWidth_ = screen.width;
    clientHeight_ = screen.height;
    return;
  }
  clientWidth_ = ScaleToDpi(layoutWidth_, dpi_);
  clientHeight_ = ScaleToDpi(layoutHeight_, dpi_);
}

void TForm::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) {
    return;
  }
  dpi_ = dpi;
  ScaleClientSize();
  for (const auto& control : controls_) {
    control->DpiChanged();
  }
  if (native_) {
    native_->SetBounds(Left(), Top(), clientWidth_, clientHeight_);
  }
  Invalidate();
  if (visible_) {
    Repaint();
  }
}

void TForm::FitNativeWindow() {
  if (native_) {
    native_->SetBounds(Left(), Top(), clientWidth_, clientHeight_);
  }
  Invalidate();
}

// Where the user may have moved the window, the host says where it is; a host that does not
// place windows cannot, and the window is where the form last put it.
bool TForm::HostKnowsPosition() const {
  return native_ && (application_.Host().Capabilities() & kHostPlacesWindows) != 0;
}

int TForm::Left() const {
  return HostKnowsPosition() ? native_->Position().x : left_;
}

int TForm::Top() const {
  return HostKnowsPosition() ? native_->Position().y : top_;
}

void TForm::SetBounds(int left, int top) {
  left_ = left;
  top_ = top;
  if (native_) {
    native_->SetBounds(left_, top_, clientWidth_, clientHeight_);
  }
}

void TForm::SetColor(TColor color) {
  color_ = color;
  Invalidate();
}

bool TForm::IsMain() const {
  return application_.MainForm() == this;
}

void TForm::EnsureNative() {
  if (native_) {
    return;
  }
  if (!shownOnce_) {
    FirstPlacement();
  }
  HostWindowParams params;
  params.title = IsMain() || Caption.empty() ? application_.Title() : Caption;
  params.left = left_;
  params.top = top_;
  params.clientWidth = clientWidth_;
  params.clientHeight = clientHeight_;
  TForm* main = application_.MainForm();
  if (!IsMain() && main != nullptr) {
    main->EnsureNative();
    params.owner = main->native_.get();
  }
  params.modal = modal_;
  params.dpi = dpi_;
  for (const TBitmap& image : application_.Icon()) {
    params.icon.push_back({image.Width(), image.Height(), image.Pixels()});
  }
  native_ = application_.Host().CreateNativeWindow(params);
  native_->SetInputEnabled(enabled_);
  native_->SetAccessible(accessible_.get());
}

HostScreen TForm::PrimaryScreen() const {
  const std::vector<HostScreen> screens = application_.Host().Screens();
  return screens.empty() ? application_.Host().PrimaryScreen() : screens.front();
}

HostScreen TForm::PlacementScreen() const {
  // The main form comes up on the primary screen; the others on the screen that shows the main
  // form (the one holding its centre), as long as it is on screen.
  TForm* main = application_.MainForm();
  if (IsMain() || main == nullptr || !main->Visible() || main->native_ == nullptr) {
    return PrimaryScreen();
  }
  const std::vector<HostScreen> screens = application_.Host().Screens();
  if (screens.empty()) {
    return application_.Host().PrimaryScreen();
  }
  return ScreenHolding(screens, main->Left() + main->ClientWidth() / 2,
                       main->Top() + main->ClientHeight() / 2);
}

void TForm::FirstPlacement() {
  shownOnce_ = true;
  const HostScreen screen = PlacementScreen();
  // Laid out for the screen it comes up on.
  SetDpi(screen.dpi);
  if (position_ == poScreenCenter || position_ == poMainFormCenter) {
    const bool work = screen.workWidth > 0 && screen.workHeight > 0;
    restoredLeft_ =
        KeptReachable(screen.left + (screen.width - clientWidth_) / 2, clientWidth_,
                      work ? screen.workLeft : screen.left, work ? screen.workWidth : screen.width);
    restoredTop_ =
        KeptReachable(screen.top + (screen.height - clientHeight_) / 2, clientHeight_,
                      work ? screen.workTop : screen.top, work ? screen.workHeight : screen.height);
  } else {
    restoredLeft_ = left_;
    restoredTop_ = top_;
  }
  if (windowState_ == wsMaximized) {
    left_ = screen.left;
    top_ = screen.top;
    clientWidth_ = screen.width;
    clientHeight_ = screen.height;
    return;
  }
  left_ = restoredLeft_;
  top_ = restoredTop_;
}

void TForm::SetWindowState(TWindowState state) {
  if (state == windowState_) {
    return;
  }
  if (state == wsMinimized) {
    application_.Minimize();
    return;
  }
  const HostScreen screen = PrimaryScreen();
  if (state == wsMaximized && shownOnce_) {
    restoredLeft_ = Left();
    restoredTop_ = Top();
    clientWidth_ = screen.width;
    clientHeight_ = screen.height;
    SetBounds(screen.left, screen.top);
  } else if (state == wsNormal && windowState_ == wsMaximized && shownOnce_) {
    clientWidth_ = ScaleToDpi(layoutWidth_, dpi_);
    clientHeight_ = ScaleToDpi(layoutHeight_, dpi_);
    SetBounds(restoredLeft_, restoredTop_);
  }
  windowState_ = state;
  Invalidate();
}

void TForm::Show() {
  if (visible_) {
    if (native_) {
      native_->Focus();
    }
    application_.FocusForm(*this, true);
    return;
  }
  EnsureNative();
  ResetFocus();
  visible_ = true;
  dirty_ = true;
  if (!application_.WaitForRestore(*this)) {
    native_->Show();
    native_->Focus();
  }
  application_.FocusForm(*this, true);
}

void TForm::Hide() {
  if (!visible_) {
    return;
  }
  visible_ = false;
  ResetPointer();
  EndPush();
  if (native_) {
    native_->Hide();
  }
  if (application_.FocusedForm() == this) {
    application_.SetFocusSilently(nullptr);
  }
}

void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (IsMain()) {
    application_.Terminate();
    return;
  }
  Hide();
}

TModalResult TForm::ShowModal() {
  if (visible_ || modal_) {
    throw Exception("Cannot make a visible window modal");
  }
  const TApplication::ModalScope scope(application_, this);
  modal_ = true;
  modalResult_ = mrNone;
  // Hidden when the showing ends, also by a failure, before the others come back.
  struct Ending {
    TForm& form;
    ~Ending() {
      form.Hide();
      form.modal_ = false;
    }
  } ending{*this};
  Show();
  application_.LoopUntil([this] { return modalResult_ != mrNone || !visible_; });
  if (modalResult_ == mrNone && visible_) {
    // The loop ended without the form being closed: quit request or no more events.
    return application_.EventsExhausted() ? mrNone : mrCancel;
  }
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  if (!enabled_) {
    ResetPointer();
    EndPush();
  }
  if (native_) {
    native_->SetInputEnabled(enabled_);
  }
}

void TForm::ResetPointer() {
  if (captured_ && native_) {
    native_->ReleasePointer();
  }
  captured_ = false;
  capture_ = nullptr;
  clickCandidate_ = nullptr;
  buttonsDown_ = 0;
  // A press after the form was hidden or disabled pairs with no earlier one into a double-click.
  lastPressValid_ = false;
}

void TForm::ReleaseCapture() {
  captured_ = false;
  capture_ = nullptr;
  if (native_) {
    native_->ReleasePointer();
  }
}

void TForm::SystemCommand(unsigned command) {
  switch (command & 0xFFF0) {
    case kScMove:
      if (native_ && visible_) {
        ReleaseCapture();
        native_->DragMove();
        // The move took the button's release: nothing is held or captured any more.
        ResetPointer();
      }
      break;
    case kScMinimize:
      application_.Minimize();
      break;
    case kScClose:
      Close();
      break;
    default:
      break;
  }
}

void TForm::PaintTo(TBitmap& bitmap) const {
  bitmap.SetSize(clientWidth_, clientHeight_, color_);
  TCanvas canvas(bitmap);
  for (const auto& control : controls_) {
    if (!control->Visible()) {
      continue;
    }
    TCanvas area = canvas.Sub(control->Left(), control->Top(), control->Width(), control->Height());
    control->Paint(area);
  }
  PaintFocus(canvas);
}

void TForm::Repaint() {
  dirty_ = false;
  if (!native_) {
    return;
  }
  PaintTo(frame_);
  native_->Present(frame_.Pixels().data(), frame_.Width(), frame_.Height());
}

TShiftState TForm::Shift() const {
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

void TForm::HandlePointer(const HostEvent& event) {
  if (!enabled_ || !visible_) {
    return;
  }
  if (application_.Busy()) {
    // Only the window's own frame acts while the program is busy: the control that holds the
    // capture, else the one under the pointer, must be one that acts while busy.
    const TControl* target = captured_ ? capture_ : ControlAt(event.x, event.y);
    if (target == nullptr || !target->ActsWhileBusy()) {
      return;
    }
  }
  switch (event.kind) {
    case HostEventKind::PointerPress:
      DeliverPress(event);
      break;
    case HostEventKind::PointerRelease:
      DeliverRelease(event);
      break;
    case HostEventKind::PointerMove:
      DeliverMove(event);
      break;
    default:
      break;
  }
}

void TForm::HandleKey(const HostEvent& event) {
  if (!enabled_ || !visible_) {
    return;
  }
  TShiftState shift = Shift();
  if ((event.modifiers & kHostShift) != 0) {
    shift.Include(ssShift);
  }
  if ((event.modifiers & kHostAlt) != 0) {
    shift.Include(ssAlt);
  }
  const bool down = event.kind == HostEventKind::KeyPress;
  unsigned short key = static_cast<unsigned short>(event.key);
  const TKeyEvent& handler = down ? OnKeyDown : OnKeyUp;
  if (handler) {
    handler(this, key, shift);
  }
  // The handler may have taken the key, or closed or disabled the form.
  if (key == 0 || !enabled_ || !visible_) {
    return;
  }
  if (!down) {
    DialogKeyUp(key);
  } else if (!shift.Contains(ssAlt)) {
    DialogKeyDown(key, shift);
  }
}

void TForm::SetFocusStops(std::vector<TFocusStop> stops, int initial) {
  EndPush();
  stops_ = std::move(stops);
  initialStop_ = initial >= 0 && initial < static_cast<int>(stops_.size()) ? initial : -1;
  focusedStop_ = initialStop_;
  Invalidate();
}

TControl* TForm::FocusedControl() const {
  const int stop = FocusedStop();
  return stop >= 0 ? stops_[stop].Control : nullptr;
}

int TForm::FocusedStop() const {
  if (focusedStop_ < 0 || focusedStop_ >= static_cast<int>(stops_.size())) {
    return -1;
  }
  const TControl* control = stops_[focusedStop_].Control;
  return control != nullptr && control->Visible() ? focusedStop_ : -1;
}

void TForm::ResetFocus() {
  // Each showing starts on the initial stop; focus is shown at once where a key showed the form,
  // as the system does for a dialog opened from the keyboard.
  EndPush();
  focusedStop_ = initialStop_;
  focusShown_ = false;
  if (application_.LastInputWasKey()) {
    ShowFocus();
  }
}

void TForm::ShowFocus() {
  if (focusShown_) {
    return;
  }
  focusShown_ = true;
  const int stop = FocusedStop();
  if (stop >= 0 && stops_[stop].OnFocusLook) {
    stops_[stop].OnFocusLook(true);
  }
  Invalidate();
}

void TForm::MoveFocus(int step) {
  const int count = static_cast<int>(stops_.size());
  const int from = FocusedStop();
  for (int i = 1; i <= count; ++i) {
    // Without a focused stop, forward begins at the first and backward at the last.
    const int candidate =
        from < 0 ? (step > 0 ? i - 1 : count - i) : ((from + step * i) % count + count) % count;
    const TControl* control = stops_[candidate].Control;
    if (control != nullptr && control->Visible()) {
      SetFocusedStop(candidate);
      return;
    }
  }
}

void TForm::SetFocusedStop(int stop) {
  const int previous = FocusedStop();
  if (stop == previous) {
    return;
  }
  EndPush();
  focusedStop_ = stop;
  if (focusShown_) {
    if (previous >= 0 && stops_[previous].OnFocusLook) {
      stops_[previous].OnFocusLook(false);
    }
    if (stops_[stop].OnFocusLook) {
      stops_[stop].OnFocusLook(true);
    }
  }
  Invalidate();
}

void TForm::EndPush() {
  if (pushedStop_ < 0 || pushedStop_ >= static_cast<int>(stops_.size())) {
    pushedStop_ = -1;
    return;
  }
  const TFocusStop& stop = stops_[pushedStop_];
  pushedStop_ = -1;
  if (stop.OnPushLook) {
    stop.OnPushLook(false);
  }
}

void TForm::DialogKeyDown(unsigned short key, TShiftState shift) {
  ShowFocus();
  switch (key) {
    case vkTab:
      MoveFocus(shift.Contains(ssShift) ? -1 : 1);
      break;
    case vkRight:
    case vkDown:
      MoveFocus(1);
      break;
    case vkLeft:
    case vkUp:
      MoveFocus(-1);
      break;
    case vkReturn: {
      const int stop = FocusedStop();
      EndPush();
      if (stop >= 0 && stops_[stop].OnClick) {
        // A copy: the click may change the stops.
        const TNotifyEvent click = stops_[stop].OnClick;
        click(stops_[stop].Control);
      }
      break;
    }
    case vkSpace: {
      // Pushed while held; the release clicks, as the system's buttons do.
      const int stop = FocusedStop();
      if (stop >= 0 && pushedStop_ != stop) {
        EndPush();
        pushedStop_ = stop;
        if (stops_[stop].OnPushLook) {
          stops_[stop].OnPushLook(true);
        }
      }
      break;
    }
    case vkEscape:
      if (OnCancel) {
        const TNotifyEvent cancel = OnCancel;
        cancel(this);
      }
      break;
    default:
      break;
  }
}

void TForm::DialogKeyUp(unsigned short key) {
  if (key != vkSpace || pushedStop_ < 0) {
    return;
  }
  const int stop = pushedStop_;
  EndPush();
  if (stop == FocusedStop() && stops_[stop].OnClick) {
    const TNotifyEvent click = stops_[stop].OnClick;
    click(stops_[stop].Control);
  }
}

void TForm::PaintFocus(TCanvas& canvas) const {
  const int stop = FocusedStop();
  if (!focusShown_ || stop < 0 || !stops_[stop].DrawFocusRect) {
    return;
  }
  const TControl& control = *stops_[stop].Control;
  canvas.DrawFocusRect(control.Left(), control.Top(), control.Width(), control.Height());
}

void TForm::DeliverPress(const HostEvent& event) {
  const TMouseButton button = ToolkitButton(event.button);
  buttonsDown_ |= ButtonBit(button);
  // While a left press holds the capture, every pointer event goes to its control.
  TControl* target = captured_ ? capture_ : ControlAt(event.x, event.y);
  bool isDouble = false;
  if (button == mbLeft) {
    isDouble = lastPressValid_ && lastPressButton_ == mbLeft && !lastPressWasDouble_ &&
               event.timeMs - lastPressTime_ < kDoubleClickMs &&
               std::abs(event.x - lastPressX_) <= kDoubleClickHalfBox &&
               std::abs(event.y - lastPressY_) <= kDoubleClickHalfBox;
    captured_ = true;
    capture_ = target;
    if (native_) {
      native_->CapturePointer();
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

void TForm::DeliverRelease(const HostEvent& event) {
  const TMouseButton button = ToolkitButton(event.button);
  buttonsDown_ &= ~ButtonBit(button);
  TControl* target = captured_ ? capture_ : ControlAt(event.x, event.y);
  bool click = false;
  if (button == mbLeft) {
    if (captured_) {
      captured_ = false;
      capture_ = nullptr;
      if (native_) {
        native_->ReleasePointer();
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

void TForm::DeliverMove(const HostEvent& event) {
  TControl* target = captured_ ? capture_ : ControlAt(event.x, event.y);
  if (target != nullptr && target->OnMouseMove) {
    target->OnMouseMove(target, Shift(), event.x - target->Left(), event.y - target->Top());
  }
}
