#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/seams/WindowHost.h"
#include "platform/x11/X11EventQueue.h"
#include "platform/x11/X11EventTranslation.h"
#include "platform/x11/X11Minimize.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11WindowOwner.h"

class AtSpiBridge;
class X11Display;
class X11NativeWindow;

// The window host of the Linux program: borderless X11 top-level windows that show the
// toolkit's pixels and report raw pointer input with the server's times. Every window manager
// request follows the desktop conventions (EWMH/ICCCM); without a window manager the host does
// what the window manager would (the window move), or what can be done without one.
// Everything runs on the thread that opened the host.
//
// Implemented: [x] places its own windows  [x] reports the restore  [ ] native message boxes
// (the toolkit draws its own)  [x] several screens (XRandR)  [x] density per screen.
class X11WindowHost : public WindowHost, private X11WindowLookup, private X11WindowOwner {
 public:
  // Connects to the display that DISPLAY names; null when it cannot be opened.
  static std::unique_ptr<X11WindowHost> Open();
  // The same; where the display opens but its screen cannot show the program's pixels, `problem`
  // says why.
  static std::unique_ptr<X11WindowHost> Open(std::string& problem);
  ~X11WindowHost() override;
  X11WindowHost(const X11WindowHost&) = delete;
  X11WindowHost& operator=(const X11WindowHost&) = delete;

  unsigned Capabilities() const override { return kHostPlacesWindows | kHostReportsRestore; }
  std::unique_ptr<NativeWindow> CreateNativeWindow(const HostWindowParams& params) override;
  void MinimizeApplication() override;
  void RestoreApplication() override;
  HostScreen PrimaryScreen() const override { return screens_->Primary(); }
  std::vector<HostScreen> Screens() const override { return screens_->Measure(); }
  HostEvent WaitEvent() override;
  bool PollEvent(HostEvent& event) override;
  bool WaitEventFor(HostEvent& event, unsigned timeoutMs) override;
  void PostQuit() override;
  void Wake() override;
  bool ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                            const std::string& caption, HostMessageIcon icon) override;

  bool Minimized() const override { return minimizer_.Minimized(); }
  X11Display& Connection() const override { return *display_; }

 private:
  explicit X11WindowHost(std::unique_ptr<X11Display> display);
  // What the host's windows ask of it.
  void Forget(X11NativeWindow& window) override;
  void SetAccessible(X11NativeWindow& window, AccessibleWindow* tree) override;
  bool AccessibilityActive() const override { return atspi_ != nullptr; }
  void AccessibleChanged(X11NativeWindow& window,
                         const std::vector<AccessibleEvent>& events) override;
  void DropQueuedReleases(unsigned button) override;
  unsigned long LastInputTime() const override { return lastInputTime_; }
  // Reads events from the connection into the queue; when none has come, waits for one up to
  // `timeoutMs` (0: not at all, -1: for as long as it takes).
  void Fill(int timeoutMs);
  // Answers the window manager's liveness probe (_NET_WM_PING) as the desktop conventions ask.
  void AnswerPing(XEvent* event);
  // Takes one event from the connection (with the moves queued behind a move, of which only the
  // latest matters) and does what its translation says.
  void HandleNext();
  // What the event translation asks of the windows.
  NativeWindow* WindowOf(unsigned long id) const override;
  NativeWindow* CaptureHolder() const override;
  NativeWindow* TopmostAt(int rootX, int rootY) const override;
  int ClientWidth(const NativeWindow& window) const override;
  int ClientHeight(const NativeWindow& window) const override;
  bool TakesInput(const NativeWindow& window) const override;
  HostPoint ClientOriginOf(const NativeWindow& window) const override;
  unsigned long KeySymOf(const XEvent& keyEvent) const override;
  // A map, unmap or state change of a window iconified with the application: the user's restore?
  void WatchRestore(X11NativeWindow& window, const XEvent& event);
  void RestoredByUser();
  X11NativeWindow* Find(unsigned long id) const;
  X11NativeWindow* MainWindow() const;

  std::unique_ptr<X11Display> display_;
  X11EventNames names_;
  X11EventQueue queue_;
  std::vector<X11NativeWindow*> windows_;  // live windows, in creation order
  X11Minimizer minimizer_;
  unsigned long lastInputTime_ = 0;
  std::unique_ptr<X11Screens> screens_;
  // Finds the accessibility bus and shows it the windows' trees.
  void ConnectScreenReaders();
  void ShowToScreenReaders(X11NativeWindow& window, AccessibleWindow& tree);
  // The accessibility bus, looked for once; null without one.
  std::unique_ptr<AtSpiBridge> atspi_;
  bool accessibilityAsked_ = false;
  std::string applicationTitle_;  // the main window's
  std::vector<std::pair<X11NativeWindow*, AccessibleWindow*>> trees_;
};
