#include "platform/toolkit/widgets/Form.h"

#include <algorithm>

#include "platform/seams/WindowHost.h"
#include "platform/toolkit/access/AccessibleTree.h"
#include "platform/toolkit/drawing/Canvas.h"
#include "platform/toolkit/drawing/Dpi.h"
#include "platform/toolkit/widgets/Application.h"
#include "platform/toolkit/widgets/FormPlacement.h"
#include "platform/toolkit/widgets/KeyCodes.h"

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
  const FirstPlace place =
      FirstPlaceOn(screen, position_, windowState_, {left_, top_}, clientWidth_, clientHeight_);
  restoredLeft_ = place.restored.x;
  restoredTop_ = place.restored.y;
  left_ = place.shown.left;
  top_ = place.shown.top;
  clientWidth_ = place.shown.width;
  clientHeight_ = place.shown.height;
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
  // Each showing starts on the initial stop; focus is shown at once where a key showed the form,
  // as the system does for a dialog opened from the keyboard.
  focus_.Reset(application_.LastInputWasKey());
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
  pointer_.Reset();
  focus_.EndPush();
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
    pointer_.Reset();
    focus_.EndPush();
  }
  if (native_) {
    native_->SetInputEnabled(enabled_);
  }
}

void TForm::ReleaseCapture() {
  pointer_.ReleaseCapture();
}

void TForm::SystemCommand(unsigned command) {
  switch (command & 0xFFF0) {
    case kScMove:
      if (native_ && visible_) {
        pointer_.ReleaseCapture();
        native_->DragMove();
        // The move took the button's release: nothing is held or captured any more.
        pointer_.Reset();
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
  focus_.Paint(canvas);
}

void TForm::Repaint() {
  dirty_ = false;
  if (!native_) {
    return;
  }
  PaintTo(frame_);
  native_->Present(frame_.Pixels().data(), frame_.Width(), frame_.Height());
}

void TForm::HandlePointer(const HostEvent& event) {
  if (!enabled_ || !visible_) {
    return;
  }
  if (application_.Busy()) {
    // Only the window's own frame acts while the program is busy: the control that holds the
    // capture, else the one under the pointer, must be one that acts while busy.
    const TControl* target = pointer_.TargetAt(event.x, event.y);
    if (target == nullptr || !target->ActsWhileBusy()) {
      return;
    }
  }
  pointer_.Deliver(event);
}

void TForm::HandleKey(const HostEvent& event) {
  if (!enabled_ || !visible_) {
    return;
  }
  TShiftState shift = pointer_.Shift();
  if ((event.modifiers & kHostShift) != 0) {
    shift.Include(ssShift);
  }
  if ((event.modifiers & kHostAlt) != 0) {
    shift.Include(ssAlt);
  }
  const bool down = event.kind == HostEventKind::KeyPress;
  unsigned short key = KeyCode(event.key);
  const TKeyEvent& handler = down ? OnKeyDown : OnKeyUp;
  if (handler) {
    handler(this, key, shift);
  }
  // The handler may have taken the key, or closed or disabled the form.
  if (key == 0 || !enabled_ || !visible_) {
    return;
  }
  if (!down) {
    focus_.KeyUp(key);
  } else if (!shift.Contains(ssAlt)) {
    DialogKeyDown(key, shift);
  }
}

void TForm::SetFocusStops(std::vector<TFocusStop> stops, int initial) {
  focus_.Set(std::move(stops), initial);
}

void TForm::DialogKeyDown(unsigned short key, TShiftState shift) {
  focus_.KeyDown(key, shift);
  if (key == KeyCode(HostKey::Escape) && OnCancel) {
    const TNotifyEvent cancel = OnCancel;
    cancel(this);
  }
}
