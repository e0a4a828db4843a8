#include "platform/x11/X11WindowHost.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/atspi/AtSpiBridge.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11WindowUnderPointer.h"

std::unique_ptr<X11WindowHost> X11WindowHost::Open() {
  std::string problem;
  return Open(problem);
}

// Returns null when no connection could be opened; `problem` is handed to X11Display::Open for the
// reason.
std::unique_ptr<X11WindowHost> X11WindowHost::Open(std::string& problem) {
  std::unique_ptr<X11Display> display = X11Display::Open(problem);
  if (!display) {
    return nullptr;
  }
  return std::unique_ptr<X11WindowHost>(new X11WindowHost(std::move(display)));
}

X11WindowHost::X11WindowHost(std::unique_ptr<X11Display> display) : display_(std::move(display)) {
  // Monitors are added, removed and resized through the root window's size.
  XSelectInput(display_->Get(), display_->Root(), StructureNotifyMask);
  // A held key repeats as presses alone, as on Windows, not as release and press pairs.
  XkbSetDetectableAutoRepeat(display_->Get(), True, nullptr);
  // Measured after the root's events were asked for, so a resize in between still arrives as an
  // event. X11Screens keeps a reference to the connection, which must outlive it.
  screens_ = std::make_unique<X11Screens>(*display_);
  const X11Atoms& atoms = display_->Atoms();
  names_ = {display_->Root(), atoms.wmProtocols, atoms.wmDeleteWindow,
            atoms.netWmPing,  atoms.wmState,     atoms.netWmState};
}

X11WindowHost::~X11WindowHost() = default;

std::unique_ptr<NativeWindow> X11WindowHost::CreateNativeWindow(const HostWindowParams& params) {
  // A screen reader finds the application under the main window's title.
  if (params.owner == nullptr && applicationTitle_.empty()) {
    applicationTitle_ = params.title;
  }
  X11WindowOwner& owner = *this;
  auto window = std::make_unique<X11NativeWindow>(owner, params);
  windows_.push_back(window.get());
  return window;
}

void X11WindowHost::SetAccessible(X11NativeWindow& window, AccessibleWindow* tree) {
  std::erase_if(trees_, [&](const auto& entry) { return entry.first == &window; });
  if (tree != nullptr) {
    trees_.emplace_back(&window, tree);
  }
  if (atspi_ == nullptr) {
    return;
  }
  if (tree == nullptr) {
    atspi_->RemoveWindow(&window);
    return;
  }
  ShowToScreenReaders(window, *tree);
}

void X11WindowHost::ShowToScreenReaders(X11NativeWindow& window, AccessibleWindow& tree) {
  atspi_->AddWindow(&window, tree, [this, &window](int index) {
    HostEvent event{HostEventKind::DefaultAction, &window};
    event.x = index;
    queue_.Push(event);
  });
}

void X11WindowHost::ConnectScreenReaders() {
  // Once, at the first wait with a window made (for the user, or for a long search): the
  // windows are on the screen as soon as without, and a run that never waits (an edition
  // started at once) never asks.
  if (accessibilityAsked_ || applicationTitle_.empty()) {
    return;
  }
  accessibilityAsked_ = true;
  atspi_ = AtSpiBridge::Connect(applicationTitle_);
  if (atspi_ != nullptr) {
    for (const auto& [window, tree] : trees_) {
      ShowToScreenReaders(*window, *tree);
    }
  }
}

void X11WindowHost::AccessibleChanged(X11NativeWindow& window,
                                      const std::vector<AccessibleEvent>& events) {
  if (atspi_ != nullptr) {
    atspi_->Announce(&window, events);
  }
}

void X11WindowHost::Forget(X11NativeWindow& window) {
  std::erase(windows_, &window);
  std::erase_if(trees_, [&](const auto& entry) { return entry.first == &window; });
  minimizer_.Forget(&window);
  // Events for a window that is gone cannot be delivered.
  queue_.Forget(window);
}

X11NativeWindow* X11WindowHost::Find(unsigned long id) const {
  for (X11NativeWindow* window : windows_) {
    if (window->Id() == id) {
      return window;
    }
  }
  return nullptr;
}

void X11WindowHost::DropQueuedReleases(unsigned button) {
  HostButton dropped = HostButton::Left;
  // A button that has no HostButton equivalent leaves the queue alone.
  if (ToHostButton(button, dropped)) {
    queue_.DropReleases(dropped);
  }
}

namespace {

// Only the latest of a run of moves over one window matters: `event` becomes it.
void TakeLatestMove(Display* display, XEvent& event) {
  // Peeks before taking, so the first event that is not a move over this window stays in place.
  // Moves on either side of a click are therefore not merged, and the click keeps its position.
  while (XPending(display) > 0) {
    XEvent next;
    XPeekEvent(display, &next);
    if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) {
      return;
    }
    XNextEvent(display, &event);
  }
}

}  // namespace

// Handles one X event, or a run of moves as one. XNextEvent blocks when nothing is there, so Fill
// checks XPending first.
void X11WindowHost::HandleNext() {
  Display* display = display_->Get();
  XEvent event;
  XNextEvent(display, &event);
  if (event.type == MotionNotify) {
    TakeLatestMove(display, event);
  }
  XEvent next;
  const XEvent* following = nullptr;
  // Only a key release needs to know what follows it (a held key's repeat).
  if (event.type == KeyRelease && XEventsQueued(display, QueuedAfterReading) > 0) {
    // The peek leaves the event for the next call. If nothing has arrived yet, `following` stays
    // null rather than making the release wait.
    XPeekEvent(display, &next);
    following = &next;
  }
  const X11Translation translation = TranslateXEvent(event, following, names_, *this);
  X11NativeWindow* window = Find(translation.window);
  if (translation.input) {
    lastInputTime_ = translation.time;
  }
  // Noted before the press is queued, so that a window move started in answer to it knows which
  // button to follow.
  if (translation.pressedButton != 0 && window != nullptr) {
    window->NotePress(translation.pressedButton);
  }
  switch (translation.reaction) {
    case X11Reaction::Ignore:
      break;
    case X11Reaction::Queue:
      queue_.Push(translation.event);
      break;
    case X11Reaction::Repaint:
      window->Repaint(translation.x, translation.y, translation.width, translation.height);
      break;
    case X11Reaction::AnswerPing:
      AnswerPing(&event);
      break;
    case X11Reaction::ScreenChanged:
      screens_->RootResized();
      break;
    case X11Reaction::WatchRestore:
      WatchRestore(*window, event);
      break;
  }
}

void X11WindowHost::AnswerPing(XEvent* event) {
  // The same message goes back, addressed to the root window, where the window manager that
  // sent it listens; data.l[2] still names our window.
  XEvent reply = *event;
  reply.xclient.window = display_->Root();
  // The window manager selects these substructure events on the root, so this mask is what makes
  // the reply reach it.
  XSendEvent(display_->Get(), display_->Root(), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(display_->Get());
}

NativeWindow* X11WindowHost::WindowOf(unsigned long id) const {
  return Find(id);
}

NativeWindow* X11WindowHost::CaptureHolder() const {
  X11NativeWindow* holder = nullptr;
  for (X11NativeWindow* window : windows_) {
    if (window->Captured()) {
      // No early return: if several windows hold the capture, the last in the list wins.
      holder = window;
    }
  }
  return holder;
}

NativeWindow* X11WindowHost::TopmostAt(int rootX, int rootY) const {
  return X11WindowUnderPointer(*display_, windows_, rootX, rootY);
}

// Every window the lookup is asked about is one of ours.
int X11WindowHost::ClientWidth(const NativeWindow& window) const {
  return static_cast<const X11NativeWindow&>(window).Width();
}

int X11WindowHost::ClientHeight(const NativeWindow& window) const {
  return static_cast<const X11NativeWindow&>(window).Height();
}

bool X11WindowHost::TakesInput(const NativeWindow& window) const {
  return static_cast<const X11NativeWindow&>(window).InputEnabled();
}

HostPoint X11WindowHost::ClientOriginOf(const NativeWindow& window) const {
  return static_cast<const X11NativeWindow&>(window).ClientOrigin();
}

unsigned long X11WindowHost::KeySymOf(const XEvent& keyEvent) const {
  // XLookupKeysym takes a pointer to a non-const event, hence the copy. Index 0 is the key's
  // unshifted symbol, so A gives the same result with or without Shift.
  XKeyEvent key = keyEvent.xkey;
  return XLookupKeysym(&key, 0);
}

void X11WindowHost::MinimizeApplication() {
  minimizer_.Minimize(std::vector<X11Minimizable*>(windows_.begin(), windows_.end()), MainWindow(),
                      [this] { return display_->WmRunning(); });
  XFlush(display_->Get());
}

void X11WindowHost::RestoreApplication() {
  minimizer_.Restore();
  XFlush(display_->Get());
}

void X11WindowHost::RestoredByUser() {
  // The window manager brought one window back; the rest of the application follows it.
  RestoreApplication();
  queue_.Push(HostEventKind::Restored);
}

void X11WindowHost::WatchRestore(X11NativeWindow& window, const XEvent& event) {
  X11RestoreWatch& watch = window.Watch();
  if (minimizer_.Minimized() && watch.Watching() &&
      watch.Notice(NewsOf(*display_, window.Id(), event))) {
    RestoredByUser();
  }
}

// The first window in the list without an owner, or null when there is none.
X11NativeWindow* X11WindowHost::MainWindow() const {
  for (X11NativeWindow* window : windows_) {
    if (!window->Owned()) {
      return window;
    }
  }
  return nullptr;
}

bool X11WindowHost::ShowNativeMessageBox(NativeWindow*, const std::string&, const std::string&,
                                         HostMessageIcon) {
  return false;  // the toolkit draws its own
}

void X11WindowHost::Fill(int timeoutMs) {
  Display* display = display_->Get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (queue_.Empty()) {
    // Input that came before a quit request is handled before it.
    if (XPending(display) > 0) {
      HandleNext();
      continue;
    }
    if (queue_.TakeWakes()) {
      continue;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return;
      }
      wait = static_cast<int>(left.count());
    }
    const int wake = queue_.WakeFd();
    int access = -1;
    if (timeoutMs != 0) {
      ConnectScreenReaders();
    }
    if (atspi_ != nullptr) {
      // A screen reader's requests are answered as they come, a default action queued.
      atspi_->Dispatch();
      if (!queue_.Empty()) {
        continue;
      }
      access = atspi_->Fd();
    }
    // Negative descriptors are passed over.
    pollfd fds[3] = {
        {ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}, {access, POLLIN, 0}};
    if (poll(fds, 3, wait) < 0 && errno != EINTR) {
      queue_.Push(HostEventKind::NoMoreEvents);
    }
  }
}

HostEvent X11WindowHost::WaitEvent() {
  // Without a timeout Fill returns only when the queue has an event, so Take finds one.
  Fill(-1);
  return queue_.Take();
}

bool X11WindowHost::PollEvent(HostEvent& event) {
  return WaitEventFor(event, 0);
}

bool X11WindowHost::WaitEventFor(HostEvent& event, unsigned timeoutMs) {
  // The cap of an hour, 3,600,000 ms, keeps the value within int: 0xFFFFFFFF would turn into -1
  // and wait without limit. A longer request returns false after an hour if nothing came.
  Fill(static_cast<int>(std::min(timeoutMs, 1000u * 60 * 60)));
  if (queue_.Empty()) {
    return false;
  }
  event = queue_.Take();
  return true;
}

void X11WindowHost::PostQuit() {
  queue_.PostQuit();
}

void X11WindowHost::Wake() {
  queue_.Wake();
}
