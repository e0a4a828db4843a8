#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/seams/WindowHost.h"

class HeadlessWindowHost;

// A window of the headless host: its state as the toolkit left it, and its last presented pixels.
class HeadlessNativeWindow : public NativeWindow {
 public:
  HeadlessNativeWindow(HeadlessWindowHost& host, const HostWindowParams& params);
  ~HeadlessNativeWindow() override;

  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  void SetBounds(int left, int top, int clientWidth, int clientHeight) override;
  // Where the host does not place windows it cannot tell where one is either.
  HostPoint Position() const override;
  void Present(const std::uint32_t* pixels, int width, int height) override;
  void SetInputEnabled(bool enabled) override { inputEnabled_ = enabled; }
  void Focus() override;
  void CapturePointer() override { captured_ = true; }
  void ReleasePointer() override { captured_ = false; }
  void DragMove() override;
  void SetAccessible(AccessibleWindow* tree) override { accessible_ = tree; }
  bool AccessibilityActive() const override { return true; }
  void AccessibleChanged(const std::vector<AccessibleEvent>& events) override {
    accessibleEvents_.insert(accessibleEvents_.end(), events.begin(), events.end());
  }

  // The window's accessible tree as a screen reader would see it; null when the form is gone.
  AccessibleWindow* Accessible() const { return accessible_; }
  // The accessibility events reported so far, and taking them.
  std::vector<AccessibleEvent> TakeAccessibleEvents() {
    return std::exchange(accessibleEvents_, {});
  }
  // A screen reader asks for an object's default action: queued for the loop as a host does, or
  // refused (false) where the tree says it would not be done now.
  bool RequestDefaultAction(int index);

  const HostWindowParams& Params() const { return params_; }
  bool Visible() const { return visible_; }
  bool InputEnabled() const { return inputEnabled_; }
  bool Captured() const { return captured_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  // The last presented pixels (0xAARRGGBB), empty before the first Present.
  const std::vector<std::uint32_t>& Presented() const { return presented_; }
  int PresentedWidth() const { return presentedWidth_; }
  int PresentedHeight() const { return presentedHeight_; }
  std::uint32_t PresentedPixel(int x, int y) const;
  int PresentCount() const { return presentCount_; }
  int DragMoveCount() const { return dragMoves_; }

  // Stands for the user during a DragMove: may move the window (SetBounds) or inject events.
  std::function<void(HeadlessNativeWindow&)> OnDragMove;

 private:
  HeadlessWindowHost& host_;
  HostWindowParams params_;
  bool visible_ = false;
  bool inputEnabled_ = true;
  bool captured_ = false;
  int left_ = 0;
  int top_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  std::vector<std::uint32_t> presented_;
  int presentedWidth_ = 0;
  int presentedHeight_ = 0;
  int presentCount_ = 0;
  int dragMoves_ = 0;
  AccessibleWindow* accessible_ = nullptr;
  std::vector<AccessibleEvent> accessibleEvents_;
};

struct RecordedMessageBox {
  std::string text;
  std::string caption;
  HostMessageIcon icon = HostMessageIcon::None;
  NativeWindow* owner = nullptr;
};

// A window host without a display, for tests and tools: events are injected, pixels are read
// back, message boxes are recorded. When its queue is empty it asks OnIdle once and then reports
// NoMoreEvents, so a loop never waits for ever.
//
// Implemented: whatever the test sets of the capabilities (all of them unless told), several
// screens, density changes (DpiChanged).
class HeadlessWindowHost : public WindowHost {
 public:
  explicit HeadlessWindowHost(HostScreen screen = {1024, 768, 96});
  ~HeadlessWindowHost() override;

  unsigned Capabilities() const override { return capabilities_; }
  std::unique_ptr<NativeWindow> CreateNativeWindow(const HostWindowParams& params) override;
  void MinimizeApplication() override { minimized_ = true; }
  void RestoreApplication() override { minimized_ = false; }
  HostScreen PrimaryScreen() const override { return screens_.front(); }
  std::vector<HostScreen> Screens() const override { return screens_; }
  HostEvent WaitEvent() override;
  bool PollEvent(HostEvent& event) override;
  // With an empty queue: asks OnTimedWait once, then, when the queue is still empty, sleeps for
  // the time given (less when woken) and reports nothing (the program's other threads go on
  // meanwhile).
  bool WaitEventFor(HostEvent& event, unsigned timeoutMs) override;
  void PostQuit() override;
  // A wake is reported once the queue is empty: behind the events already injected.
  void Wake() override;
  bool ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                            const std::string& caption, HostMessageIcon icon) override;

  // --- the test's side ---
  // The desktop's screens, the primary first (at least one).
  void SetScreens(std::vector<HostScreen> screens);
  // With false, message boxes are not native: the toolkit draws its own as a window.
  void SetNativeMessageBoxes(bool native) {
    capabilities_ = native ? capabilities_ | kHostNativeMessageBoxes
                           : capabilities_ & ~unsigned{kHostNativeMessageBoxes};
  }
  // Stands for a host that can do only these (HostCapability bits).
  void SetCapabilities(unsigned capabilities) { capabilities_ = capabilities; }
  bool Minimized() const { return minimized_; }

  // Queue raw events. Without a time, each event comes 1000 ms after the previous one.
  void Press(NativeWindow* window, HostButton button, int x, int y);
  void Press(NativeWindow* window, HostButton button, int x, int y, std::uint32_t timeMs);
  void Release(NativeWindow* window, HostButton button, int x, int y);
  void Release(NativeWindow* window, HostButton button, int x, int y, std::uint32_t timeMs);
  void Move(NativeWindow* window, int x, int y);
  // Keys, with the HostModifier bits held.
  void KeyPress(NativeWindow* window, HostKey key, unsigned modifiers = 0);
  void KeyRelease(NativeWindow* window, HostKey key, unsigned modifiers = 0);
  // A press and its release.
  void Key(NativeWindow* window, HostKey key, unsigned modifiers = 0);
  void FocusIn(NativeWindow* window);
  void CloseRequest(NativeWindow* window);
  void Expose(NativeWindow* window);
  // The system moved the window to a screen of another density and gave it this rectangle.
  void DpiChanged(NativeWindow* window, int dpi, int left, int top, int width, int height);
  // The user minimizes the application from its taskbar button, and restores it.
  void MinimizeFromTaskbar();
  void RestoreFromTaskbar();
  void Queue(const HostEvent& event) { queue_.push_back(event); }
  std::size_t Pending() const { return queue_.size(); }

  // Every window the toolkit created and has not destroyed, in creation order.
  const std::vector<HeadlessNativeWindow*>& Windows() const { return windows_; }
  // The window that has the focus, or null.
  HeadlessNativeWindow* Focused() const { return focused_; }
  // The message boxes shown natively, in order.
  const std::vector<RecordedMessageBox>& MessageBoxes() const { return messageBoxes_; }

  // Runs while a native message box is up (it may inject events or look at the windows).
  std::function<void(const RecordedMessageBox&)> OnMessageBox;
  // Runs when the queue is empty; it may queue more events.
  std::function<void()> OnIdle;
  // Runs when a wait with a time limit finds the queue empty; it may queue more events.
  std::function<void()> OnTimedWait;

 private:
  friend class HeadlessNativeWindow;
  std::uint32_t NextTime();
  std::uint32_t Stamp(std::uint32_t timeMs);
  void QueueKey(HostEventKind kind, NativeWindow* window, HostKey key, unsigned modifiers);
  void Forget(HeadlessNativeWindow* window);

  std::vector<HostScreen> screens_;
  unsigned capabilities_ = kHostPlacesWindows | kHostReportsRestore | kHostNativeMessageBoxes;
  bool minimized_ = false;
  // Whether the next event is a wake, when nothing else is queued.
  bool TakeWake(HostEvent& event);

  std::deque<HostEvent> queue_;
  // Asked for from any thread.
  std::mutex wakeMutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
  std::uint32_t clock_ = 100000;
  std::vector<HeadlessNativeWindow*> windows_;
  HeadlessNativeWindow* focused_ = nullptr;
  std::vector<RecordedMessageBox> messageBoxes_;
};
