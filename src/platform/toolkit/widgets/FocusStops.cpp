#include "platform/toolkit/widgets/FocusStops.h"

#include "platform/toolkit/drawing/Canvas.h"
#include "platform/toolkit/widgets/Control.h"
#include "platform/toolkit/widgets/KeyCodes.h"

void TFocusStops::Set(std::vector<TFocusStop> stops, int initial) {
  EndPush();
  stops_ = std::move(stops);
  initial_ = initial >= 0 && initial < static_cast<int>(stops_.size()) ? initial : -1;
  focused_ = initial_;
  changed_();
}

TControl* TFocusStops::FocusedControl() const {
  const int stop = Focused();
  return stop >= 0 ? stops_[stop].Control : nullptr;
}

int TFocusStops::Focused() const {
  if (focused_ < 0 || focused_ >= static_cast<int>(stops_.size())) {
    return -1;
  }
  const TControl* control = stops_[focused_].Control;
  return control != nullptr && control->Visible() ? focused_ : -1;
}

void TFocusStops::Reset(bool show) {
  EndPush();
  focused_ = initial_;
  shown_ = false;
  if (show) {
    Show();
  }
}

void TFocusStops::Show() {
  if (shown_) {
    return;
  }
  shown_ = true;
  const int stop = Focused();
  if (stop >= 0 && stops_[stop].OnFocusLook) {
    stops_[stop].OnFocusLook(true);
  }
  changed_();
}

void TFocusStops::Move(int step) {
  const int count = static_cast<int>(stops_.size());
  const int from = Focused();
  for (int i = 1; i <= count; ++i) {
    // Without a focused stop, forward begins at the first and backward at the last.
    const int candidate =
        from < 0 ? (step > 0 ? i - 1 : count - i) : ((from + step * i) % count + count) % count;
    const TControl* control = stops_[candidate].Control;
    if (control != nullptr && control->Visible()) {
      Focus(candidate);
      return;
    }
  }
}

void TFocusStops::Focus(int stop) {
  const int previous = Focused();
  if (stop == previous) {
    return;
  }
  EndPush();
  focused_ = stop;
  if (shown_) {
    if (previous >= 0 && stops_[previous].OnFocusLook) {
      stops_[previous].OnFocusLook(false);
    }
    if (stops_[stop].OnFocusLook) {
      stops_[stop].OnFocusLook(true);
    }
  }
  changed_();
}

void TFocusStops::EndPush() {
  if (pushed_ < 0 || pushed_ >= static_cast<int>(stops_.size())) {
    pushed_ = -1;
    return;
  }
  const TFocusStop& stop = stops_[pushed_];
  pushed_ = -1;
  if (stop.OnPushLook) {
    stop.OnPushLook(false);
  }
}

void TFocusStops::Click(int stop) const {
  if (stop >= 0 && stops_[stop].OnClick) {
    // A copy: the click may change the stops.
    const TNotifyEvent click = stops_[stop].OnClick;
    click(stops_[stop].Control);
  }
}

void TFocusStops::KeyDown(unsigned short key, TShiftState shift) {
  Show();
  switch (key) {
    case KeyCode(HostKey::Tab):
      Move(shift.Contains(ssShift) ? -1 : 1);
      break;
    case KeyCode(HostKey::Right):
    case KeyCode(HostKey::Down):
      Move(1);
      break;
    case KeyCode(HostKey::Left):
    case KeyCode(HostKey::Up):
      Move(-1);
      break;
    case KeyCode(HostKey::Enter): {
      const int stop = Focused();
      EndPush();
      Click(stop);
      break;
    }
    case KeyCode(HostKey::Space): {
      // Pushed while held; the release clicks, as the system's buttons do.
      const int stop = Focused();
      if (stop >= 0 && pushed_ != stop) {
        EndPush();
        pushed_ = stop;
        if (stops_[stop].OnPushLook) {
          stops_[stop].OnPushLook(true);
        }
      }
      break;
    }
    default:
      break;
  }
}

void TFocusStops::KeyUp(unsigned short key) {
  if (key != KeyCode(HostKey::Space) || pushed_ < 0) {
    return;
  }
  const int stop = pushed_;
  EndPush();
  if (stop == Focused()) {
    Click(stop);
  }
}

void TFocusStops::Paint(TCanvas& canvas) const {
  const int stop = Focused();
  if (!shown_ || stop < 0 || !stops_[stop].DrawFocusRect) {
    return;
  }
  const TControl& control = *stops_[stop].Control;
  canvas.DrawFocusRect(control.Left(), control.Top(), control.Width(), control.Height());
}
