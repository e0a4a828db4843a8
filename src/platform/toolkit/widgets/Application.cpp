#include "platform/toolkit/widgets/Application.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/toolkit/access/AccessibleTree.h"
#include "platform/toolkit/drawing/TextEngine.h"
#include "platform/toolkit/widgets/Form.h"
#include "platform/toolkit/widgets/MessageBoxForm.h"

TApplication::TApplication(WindowHost& host, FontSource& fonts)
    : host_(host), text_(std::make_unique<TextEngine>(fonts)) {
#if defined(__GLIBC__)
  // Pictures and frames take megabytes each on a dense screen, and a decoded picture passes
  // through buffers of that size. Buffers that large are mapped on their own, so that freeing
  // one gives it back to the system; by default the C library raises that bound to the
  // largest buffer freed so far and then keeps freed ones in its heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

TApplication::~TApplication() {
  // Forms go in reverse order of creation, the main form last.
  while (!owned_.empty()) {
    owned_.pop_back();
  }
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  if (mainForm_ == nullptr) {
    mainForm_ = form.get();
  }
  owned_.push_back(std::move(form));
}

void TApplication::Register(TForm& form) {
  forms_.push_back(&form);
}

void TApplication::Unregister(TForm& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  std::erase(waitingForRestore_, &form);
  if (focused_ == &form) {
    focused_ = nullptr;
  }
  if (mainForm_ == &form) {
    mainForm_ = nullptr;
  }
}

int TApplication::ScreenDpi() const {
  return host_.PrimaryScreen().dpi;
}

void TApplication::Run() {
  if (mainForm_ != nullptr && !terminated_) {
    switch (startupShowState_) {
      case HostShowState::Minimized:
        if (!HostReportsRestore()) {
          // The restore would never be heard of: shown, then minimized.
          Guarded([this] { mainForm_->Show(); });
          Minimize();
          break;
        }
        // Nothing is shown, nor activated, until the user restores the application.
        showMainOnRestore_ = true;
        Guarded([this] { mainForm_->EnsureNative(); });
        Minimize();
        break;
      case HostShowState::Maximized:
        mainForm_->SetWindowState(wsMaximized);
        Guarded([this] { mainForm_->Show(); });
        break;
      case HostShowState::Normal:
        Guarded([this] { mainForm_->Show(); });
        break;
    }
  }
  LoopUntil([] { return false; });
}

void TApplication::ProcessMessages() {
  Pump([this] { return terminated_; }, {.wait = false, .tasks = true});
}

bool TApplication::HandleSystemMessages() {
  const BusyScope busy(*this);
  Pump([this] { return Ending(); }, {.wait = false, .tasks = false});
  return !Ending();
}

void TApplication::LoopUntil(const std::function<bool()>& done) {
  Pump([&] { return terminated_ || exhausted_ || done(); }, {.wait = true, .tasks = true});
}

void TApplication::Pump(const std::function<bool()>& done, PumpRules rules) {
  const auto dispatch = [this](const HostEvent& event) { Guarded([&] { HandleEvent(event); }); };
  const LoopTasks::Run run = [this](const std::function<void()>& task) { Guarded(task); };
  while (!done()) {
    if (rules.tasks && tasks_.RunPosted(run, [this] { return terminated_; })) {
      continue;
    }
    PaintPending();
    HostEvent event;
    if (host_.PollEvent(event)) {
      dispatch(event);
      continue;
    }
    if (rules.tasks && tasks_.RunIdle(run)) {
      continue;
    }
    if (!rules.wait) {
      break;
    }
    if (rules.tasks && tasks_.HasTimers()) {
      if (host_.WaitEventFor(event, tasks_.UntilNextTimer())) {
        dispatch(event);
      }
      tasks_.RunDueTimers(run);
    } else {
      dispatch(host_.WaitEvent());
    }
  }
  if (!rules.wait) {
    PaintPending();
  }
}

void TApplication::Post(std::function<void()> task) {
  tasks_.Post(std::move(task));
  host_.Wake();
}

void TApplication::PostIdle(std::function<void()> task) {
  tasks_.PostIdle(std::move(task));
}

unsigned TApplication::SetTimer(unsigned intervalMs, std::function<void()> tick) {
  return tasks_.SetTimer(intervalMs, std::move(tick));
}

void TApplication::KillTimer(unsigned timer) {
  tasks_.KillTimer(timer);
}

void TApplication::Terminate() {
  quitPosted_ = true;
  if (OnQuitRequest) {
    OnQuitRequest();
  }
  host_.PostQuit();
}

void TApplication::Minimize() {
  if (minimized_) {
    return;
  }
  host_.MinimizeApplication();
  // Where the host never tells of the restore, nothing may wait for it.
  minimized_ = HostReportsRestore();
}

bool TApplication::HostReportsRestore() const {
  return (host_.Capabilities() & kHostReportsRestore) != 0;
}

void TApplication::Restore() {
  if (!minimized_) {
    return;
  }
  host_.RestoreApplication();
  Restored();
}

bool TApplication::WaitForRestore(TForm& form) {
  if (!minimized_) {
    return false;
  }
  if (std::find(waitingForRestore_.begin(), waitingForRestore_.end(), &form) ==
      waitingForRestore_.end()) {
    waitingForRestore_.push_back(&form);
  }
  return true;
}

void TApplication::Restored() {
  minimized_ = false;
  // The host has brought back what it minimized; what was shown meanwhile comes now.
  const std::vector<TForm*> waiting = std::move(waitingForRestore_);
  waitingForRestore_.clear();
  for (TForm* form : waiting) {
    if (form->Visible() && form->Handle() != nullptr) {
      form->Handle()->Show();
    }
  }
  for (TForm* form : forms_) {
    form->Invalidate();
  }
  if (showMainOnRestore_ && mainForm_ != nullptr) {
    // Started minimized: the first restore is the main form's first showing.
    showMainOnRestore_ = false;
    mainForm_->Show();
  }
}

void TApplication::PaintPending() {
  for (TForm* form : forms_) {
    if (form->NeedsPaint()) {
      form->Repaint();
    }
    // Whatever the handlers changed is announced once they are done, as it is painted.
    NativeWindow* native = form->Handle();
    if (native != nullptr && native->AccessibilityActive()) {
      const std::vector<AccessibleEvent> changes = form->Accessible().TakeChanges();
      if (!changes.empty()) {
        native->AccessibleChanged(changes);
      }
    }
  }
}

TForm* TApplication::FormOf(const HostEvent& event) const {
  if (event.window == nullptr) {
    return nullptr;
  }
  for (TForm* form : forms_) {
    if (form->Handle() == event.window) {
      return form;
    }
  }
  return nullptr;
}

void TApplication::HandleEvent(const HostEvent& event) {
  if (Admit(event)) {
    Dispatch(event);
  }
}

bool TApplication::Admit(const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::Quit:
      terminated_ = true;
      return false;
    case HostEventKind::NoMoreEvents:
      exhausted_ = true;
      return false;
    case HostEventKind::Restored:
      Restored();
      return false;
    case HostEventKind::Minimized:
      MinimizedOutside();
      return false;
    case HostEventKind::KeyPress:
      if (event.key == HostKey::F4 && (event.modifiers & kHostAlt) != 0) {
        // Alt+F4 is the system's close of the window, on every host.
        HostEvent close = event;
        close.kind = HostEventKind::CloseRequest;
        HandleEvent(close);
        return false;
      }
      if (quitPosted_) {
        return false;
      }
      lastInputWasKey_ = true;
      break;
    case HostEventKind::PointerPress:
      if (quitPosted_) {
        return false;
      }
      lastInputWasKey_ = false;
      break;
    case HostEventKind::PointerRelease:
    case HostEventKind::PointerMove:
    case HostEventKind::KeyRelease:
    case HostEventKind::FocusIn:
    case HostEventKind::CloseRequest:
    case HostEventKind::DefaultAction:
      // A quit request goes before the user's input, as on Windows: a second click already
      // waiting must not start the client twice.
      if (quitPosted_) {
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

void TApplication::Dispatch(const HostEvent& event) {
  TForm* form = FormOf(event);
  if (form == nullptr) {
    return;
  }
  switch (event.kind) {
    case HostEventKind::PointerPress:
    case HostEventKind::PointerRelease:
    case HostEventKind::PointerMove:
      form->HandlePointer(event);
      break;
    case HostEventKind::KeyPress:
    case HostEventKind::KeyRelease:
      // While busy, no key reaches the program: a close comes from the system as a request.
      if (!Busy()) {
        form->HandleKey(event);
      }
      break;
    case HostEventKind::FocusIn:
      if (!form->Visible()) {
        break;
      }
      if (form->Enabled()) {
        FocusForm(*form, true);
      } else if (focused_ != nullptr && focused_ != form && focused_->Handle() != nullptr) {
        // A disabled form cannot take the focus while a modal window is up.
        focused_->Handle()->Focus();
      }
      break;
    case HostEventKind::CloseRequest:
      if (form->Enabled()) {
        form->Close();
      }
      break;
    case HostEventKind::Expose:
      form->Invalidate();
      break;
    case HostEventKind::DefaultAction:
      // A screen reader's click: refused where a click is (busy, behind a modal window).
      form->Accessible().DoDefaultAction(event.x);
      break;
    case HostEventKind::DpiChanged:
      // Moved to a screen of another density: laid out anew for it where it is now (the host
      // gave it the system's rectangle at once, and a drag may have gone on since).
      form->SetDpi(event.dpi);
      // Its size is the layout's, whatever the system suggested.
      form->FitNativeWindow();
      break;
    default:
      break;
  }
}

void TApplication::FocusForm(TForm& form, bool raiseActivate) {
  if (focused_ == &form) {
    return;
  }
  focused_ = &form;
  if (raiseActivate && form.OnActivate) {
    form.OnActivate(&form);
  }
}

void TApplication::RestoreFocus(TForm* form) {
  focused_ = form;
  if (form != nullptr && form->Visible() && form->Handle() != nullptr) {
    form->Handle()->Focus();
  }
}

TApplication::ModalScope::ModalScope(TApplication& application, const TForm* modal)
    : application_(application), previous_(application.focused_), busy_(application.busy_) {
  // A modal window takes its input as usual, also when it comes up while the program is busy.
  application_.busy_ = 0;
  for (TForm* form : application_.forms_) {
    if (form != modal && form->Enabled()) {
      form->SetEnabled(false);
      disabled_.push_back(form);
    }
  }
}

TApplication::ModalScope::~ModalScope() {
  application_.busy_ = busy_;
  for (TForm* form : disabled_) {
    // A form destroyed meanwhile is no longer registered.
    if (std::find(application_.forms_.begin(), application_.forms_.end(), form) !=
        application_.forms_.end()) {
      form->SetEnabled(true);
    }
  }
  application_.RestoreFocus(previous_);
}

void TApplication::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EAbort&) {
    // Given up at the user's word: nothing to tell.
  } catch (const std::exception& failure) {
    ShowException(failure);
  }
}

std::string TApplication::ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

void TApplication::ShowException(const std::exception& failure) {
  ShowMessageBox(ErrorBoxText(failure.what()), title_, HostMessageIcon::Stop);
}

void TApplication::ShowMessage(const std::string& text) {
  ShowMessageBox(text, title_, HostMessageIcon::None);
}

void TApplication::ShowMessageBox(const std::string& text, const std::string& caption,
                                  HostMessageIcon icon) {
  // The windows are drawn as they are now while the box is up.
  PaintPending();
  const ModalScope scope(*this, nullptr);
  NativeWindow* owner = nullptr;
  if (scope.Previous() != nullptr) {
    owner = scope.Previous()->Handle();
  } else if (mainForm_ != nullptr) {
    owner = mainForm_->Handle();
  }
  if ((host_.Capabilities() & kHostNativeMessageBoxes) == 0 ||
      !host_.ShowNativeMessageBox(owner, text, caption, icon)) {
    DrawnMessageBox(*this, text, caption, icon);
  }
}
