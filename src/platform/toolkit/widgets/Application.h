#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seams/WindowHost.h"
#include "platform/toolkit/drawing/Bitmap.h"
#include "platform/toolkit/drawing/Types.h"
#include "platform/toolkit/widgets/LoopTasks.h"

class FontSource;
class TForm;
class TextEngine;

// The application object: its forms, its title, the message loop and the standard error box.
// Everything runs on the one thread that calls Run.
class TApplication : public TObject {
 public:
  // Texts are drawn in the typefaces of `fonts`.
  TApplication(WindowHost& host, FontSource& fonts);
  ~TApplication() override;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The icon of the taskbar button, one picture per size (e.g. 32x32 and 16x16).
  void SetIcon(std::vector<TBitmap> images) { icon_ = std::move(images); }
  const std::vector<TBitmap>& Icon() const { return icon_; }

  // Creates a form owned by the application, built as F(application, args...). The first form
  // created is the main form.
  template <class F, class... Args>
  F* CreateForm(Args&&... args) {
    auto form = std::make_unique<F>(*this, std::forward<Args>(args)...);
    F* raw = form.get();
    AdoptForm(std::move(form));
    return raw;
  }
  TForm* MainForm() const { return mainForm_; }

  // How the main form is first shown (Normal unless set).
  void SetStartupShowState(HostShowState state) { startupShowState_ = state; }
  // Shows the main form as the start-up show state asks (minimized: nothing is shown until
  // the user restores the application) and runs the message loop until the quit request.
  void Run();
  // Handles the events already waiting and the tasks posted, then returns.
  void ProcessMessages();

  // Runs `task` on the application's thread, from its message loop, before the next event is
  // taken; tasks run in the order they were posted. Safe from any thread: from another one it
  // wakes the loop.
  void Post(std::function<void()> task);
  // Runs `task` from the message loop once no event is waiting (after those waiting now);
  // on the application's thread only.
  void PostIdle(std::function<void()> task);
  // Runs `tick` from the message loop every `intervalMs` or a little later, until KillTimer.
  // Returns the timer's number (never 0).
  unsigned SetTimer(unsigned intervalMs, std::function<void()> tick);
  void KillTimer(unsigned timer);
  // Runs when the quit request is posted, before the loops take it.
  std::function<void()> OnQuitRequest;

  // Keeps the windows answering the system while the program waits for something that must
  // block its thread, for the events already waiting. Meanwhile the windows repaint, move,
  // minimize and restore, answer the system's liveness probes, and take a close as usual; keys
  // and the pointer are dropped, but for controls that act while busy; posted tasks and timers
  // wait. Returns false when the program is to end (its main form was closed, or the quit
  // request came). A modal window or message box shown meanwhile is served as usual.
  bool HandleSystemMessages();
  // True while HandleSystemMessages runs or a BusyScope lives (outside a modal showing).
  bool Busy() const { return busy_ > 0; }
  // Busy for its lifetime: the program works on while the loop runs, and no control but those
  // that act while busy takes the user's input.
  class BusyScope {
   public:
    explicit BusyScope(TApplication& application) : application_(application) {
      ++application_.busy_;
    }
    ~BusyScope() { --application_.busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    TApplication& application_;
  };
  // Posts the quit request; the loops end when they take it.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // True once the loops are to end: the quit request was posted or taken, or no event will come.
  bool Ending() const { return terminated_ || quitPosted_ || exhausted_; }
  // True once the host said it will never report another event (a headless run ran dry).
  bool EventsExhausted() const { return exhausted_; }

  void Minimize();
  void Restore();
  bool Minimized() const { return minimized_; }

  // The standard error box: caption = Title, stop icon, one OK button, text = the failure's
  // message with a full stop appended when it is not empty and its last character sorts after
  // "."; the other windows are disabled while it is up.
  void ShowException(const std::exception& failure);
  static std::string ErrorBoxText(std::string_view message);
  // A plain message box: caption = Title, no icon, one OK button, centred on the screen.
  void ShowMessage(const std::string& text);
  // A message box with any caption and icon; returns when it is closed.
  void ShowMessageBox(const std::string& text, const std::string& caption, HostMessageIcon icon);

  // True when the latest input was a key press rather than a pointer press.
  bool LastInputWasKey() const { return lastInputWasKey_; }
  // The form that has the application's focus, or null.
  TForm* FocusedForm() const { return focused_; }
  WindowHost& Host() const { return host_; }
  int ScreenDpi() const;
  TextEngine& Text() const { return *text_; }

  // Runs an event handler; a failure it raises is shown in the standard error box, but for
  // EAbort, which ends it without a word.
  void Guarded(const std::function<void()>& handler);

  // --- what its forms tell the application, and ask of it ---
  // A form is made (registered) and destroyed (unregistered).
  void Register(TForm& form);
  void Unregister(TForm& form);
  // The form becomes focused; OnActivate when another form, or none, had the focus.
  void FocusForm(TForm& form, bool raiseActivate);
  void SetFocusSilently(TForm* form) { focused_ = form; }
  // While the application is minimized a form that is shown waits for the restore to come on
  // screen, on every host; true when it waits.
  bool WaitForRestore(TForm& form);
  // A modal showing's loop: until `done` says so, the quit request is taken or the host runs dry.
  void LoopUntil(const std::function<bool()>& done);
  // While a modal form or a message box is up: every other form is disabled; at the end, also
  // by a failure, they are enabled again and the focus goes back to the form that had it.
  class ModalScope {
   public:
    ModalScope(TApplication& application, const TForm* modal);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    // The form that had the focus when the scope began.
    TForm* Previous() const { return previous_; }

   private:
    TApplication& application_;
    TForm* previous_;
    std::vector<TForm*> disabled_;
    int busy_;  // the busy depth outside, set aside while the modal window is up
  };

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  // What the message loop may do.
  struct PumpRules {
    bool wait = true;   // waits for events; else ends once none is waiting
    bool tasks = true;  // runs posted tasks and timers
  };
  // The one message loop: runs until `done` says so (or, not waiting, once nothing waits).
  void Pump(const std::function<bool()>& done, PumpRules rules);
  // One event from the host: admitted, then dispatched to its form.
  void HandleEvent(const HostEvent& event);
  // What the application itself takes of an event (the quit request, the host running dry, a
  // restore, Alt+F4 as the system's close) and what it drops (input behind the quit request):
  // true when the event goes on to its form.
  bool Admit(const HostEvent& event);
  // An admitted event, to the form of its window.
  void Dispatch(const HostEvent& event);
  void PaintPending();
  TForm* FormOf(const HostEvent& event) const;
  // Gives the focus back to `form` without an activation (after a modal showing or a box).
  void RestoreFocus(TForm* form);
  // The application was minimized by the user or the system, not by Minimize.
  void MinimizedOutside() { minimized_ = HostReportsRestore(); }
  void Restored();
  bool HostReportsRestore() const;

  WindowHost& host_;
  std::unique_ptr<TextEngine> text_;
  std::string title_;
  std::vector<TBitmap> icon_;
  std::vector<std::unique_ptr<TForm>> owned_;
  std::vector<TForm*> forms_;  // every live form, in creation order
  TForm* mainForm_ = nullptr;
  TForm* focused_ = nullptr;
  bool terminated_ = false;
  bool quitPosted_ = false;
  bool exhausted_ = false;
  bool minimized_ = false;
  bool showMainOnRestore_ = false;
  HostShowState startupShowState_ = HostShowState::Normal;
  std::vector<TForm*> waitingForRestore_;  // in the order they were shown
  bool lastInputWasKey_ = false;
  int busy_ = 0;
  LoopTasks tasks_;
};
