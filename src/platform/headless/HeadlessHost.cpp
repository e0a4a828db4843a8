/*
 * Stands in for a windowing system in memory: windows record what is presented to them, and
 * synthetic input goes into one queue that PollEvent and WaitEvent drain in order.
 * CreateNativeWindow lists each window by raw pointer and the window's destructor takes it out
 * through Forget, so the host must outlive its windows. Pointer and key events are stamped from a
 * simulated clock, not real time. The OnIdle, OnMessageBox and OnDragMove hooks let a driver react
 * while the code under it runs.
 */
#include "platform/headless/HeadlessHost.h"

#include <algorithm>

HeadlessWindow::HeadlessWindow(HeadlessHost& host, const HostWindowParams& params)
    : host_(host),
      params_(params),
      left_(params.left),
      top_(params.top),
      clientWidth_(params.clientWidth),
      clientHeight_(params.clientHeight) {}

HeadlessWindow::~HeadlessWindow() {
  host_.Forget(this);
}

void HeadlessWindow::SetBounds(int left, int top, int clientWidth, int clientHeight) {
  left_ = left;
  top_ = top;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

void HeadlessWindow::Present(const std::uint32_t* pixels, int width, int height) {
  // Copies the pixels, so the caller's buffer is not needed afterwards. Rows must be packed
  // without padding, and widening before the multiplication keeps a large picture from overflowing
  // int.
  presented_.assign(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height);
  presentedWidth_ = width;
  presentedHeight_ = height;
  ++presentCount_;
}

std::uint32_t HeadlessWindow::PresentedPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= presentedWidth_ || y >= presentedHeight_) {
    return 0;
  }
  // The mask drops the top byte, so 0xFF102030 reads as 0x102030. A black pixel therefore gives
  // the same 0 as a point outside the picture.
  return presented_[static_cast<std::size_t>(y) * presentedWidth_ + x] & 0xFFFFFF;
}

void HeadlessWindow::Focus() {
  host_.focused_ = this;
}

void HeadlessWindow::DragMove() {
  ++dragMoves_;
  // Capture is dropped before the hook runs, so the hook already sees the window without it.
  captured_ = false;
  if (OnDragMove) {
    OnDragMove(*this);
  }
}

HeadlessHost::HeadlessHost(FontSource& fonts, HostScreen screen)
    : fonts_(fonts), screens_{screen} {}

void HeadlessHost::SetScreens(std::vector<HostScreen> screens) {
  // An empty list is ignored, which keeps at least the screen given to the constructor.
  if (!screens.empty()) {
    screens_ = std::move(screens);
  }
}

HeadlessHost::~HeadlessHost() = default;

std::unique_ptr<NativeWindow> HeadlessHost::CreateNativeWindow(const HostWindowParams& params) {
  auto window = std::make_unique<HeadlessWindow>(*this, params);
  // The caller owns the window; this list only observes it until Forget removes the pointer.
  windows_.push_back(window.get());
  return window;
}

void HeadlessHost::Forget(HeadlessWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (focused_ == window) {
    focused_ = nullptr;
  }
  // Events for a window that is gone cannot be delivered.
  std::erase_if(queue_, [window](const HostEvent& event) { return event.window == window; });
}

bool HeadlessHost::PollEvent(HostEvent& event) {
  if (queue_.empty()) {
    return false;
  }
  event = queue_.front();
  queue_.pop_front();
  return true;
}

HostEvent HeadlessHost::WaitEvent() {
  // The hook gets one chance to queue more input. If the queue is still empty afterwards, the
  // caller receives NoMoreEvents instead of blocking.
  if (queue_.empty() && OnIdle) {
    OnIdle();
  }
  HostEvent event;
  if (!PollEvent(event)) {
    event.kind = HostEventKind::NoMoreEvents;
  }
  return event;
}

void HeadlessHost::PostQuit() {
  HostEvent event;
  event.kind = HostEventKind::Quit;
  // Quit joins the end of the queue, so events already waiting are delivered first.
  queue_.push_back(event);
}

bool HeadlessHost::ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                                        const std::string& caption, HostMessageIcon icon) {
  if (!nativeMessageBoxes_) {
    return false;
  }
  messageBoxes_.push_back({text, caption, icon, owner});
  if (OnMessageBox) {
    // Copied: the hook may show another box, which grows the list.
    const RecordedMessageBox shown = messageBoxes_.back();
    OnMessageBox(shown);
  }
  return true;
}

std::uint32_t HeadlessHost::NextTime() {
  // Untimed pointer and key events lie one second apart: with the clock at 5000, Key stamps its
  // press 6000 and its release 7000.
  clock_ += 1000;
  return clock_;
}

std::uint32_t HeadlessHost::Stamp(std::uint32_t timeMs) {
  // A given time becomes the new clock value even when it is earlier, so an untimed event after
  // one at 250 is stamped 1250.
  clock_ = timeMs;
  return timeMs;
}

void HeadlessHost::Press(NativeWindow* window, HostButton button, int x, int y) {
  Press(window, button, x, y, NextTime());
}

void HeadlessHost::Press(NativeWindow* window, HostButton button, int x, int y,
                         std::uint32_t timeMs) {
  queue_.push_back({HostEventKind::PointerPress, window, button, x, y, Stamp(timeMs)});
}

void HeadlessHost::Release(NativeWindow* window, HostButton button, int x, int y) {
  Release(window, button, x, y, NextTime());
}

void HeadlessHost::Release(NativeWindow* window, HostButton button, int x, int y,
                           std::uint32_t timeMs) {
  queue_.push_back({HostEventKind::PointerRelease, window, button, x, y, Stamp(timeMs)});
}

void HeadlessHost::Move(NativeWindow* window, int x, int y) {
  queue_.push_back({HostEventKind::PointerMove, window, HostButton::Left, x, y, NextTime()});
}

void HeadlessHost::QueueKey(HostEventKind kind, NativeWindow* window, HostKey key) {
  HostEvent event{kind, window};
  event.timeMs = NextTime();
  event.key = key;
  queue_.push_back(event);
}

void HeadlessHost::KeyPress(NativeWindow* window, HostKey key) {
  QueueKey(HostEventKind::KeyPress, window, key);
}

void HeadlessHost::KeyRelease(NativeWindow* window, HostKey key) {
  QueueKey(HostEventKind::KeyRelease, window, key);
}

void HeadlessHost::Key(NativeWindow* window, HostKey key) {
  KeyPress(window, key);
  KeyRelease(window, key);
}

void HeadlessHost::FocusIn(NativeWindow* window) {
  // Uses the clock without advancing it, so this event does not widen the gap between the input
  // events around it.
  queue_.push_back({HostEventKind::FocusIn, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessHost::CloseRequest(NativeWindow* window) {
  queue_.push_back({HostEventKind::CloseRequest, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessHost::Expose(NativeWindow* window) {
  queue_.push_back({HostEventKind::Expose, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessHost::DpiChanged(NativeWindow* window, int dpi, int left, int top, int width,
                              int height) {
  // As the system does: the window has the suggested rectangle before the toolkit hears of it.
  window->SetBounds(left, top, width, height);
  HostEvent event{HostEventKind::DpiChanged, window};
  event.timeMs = clock_;
  event.dpi = dpi;
  event.x = left;
  event.y = top;
  event.width = width;
  event.height = height;
  queue_.push_back(event);
}

void HeadlessHost::RestoreFromTaskbar() {
  minimized_ = false;
  // The null window means that Forget, which matches on a window's address, does not remove this
  // event when a window is destroyed.
  queue_.push_back({HostEventKind::Restored, nullptr, HostButton::Left, 0, 0, clock_});
}
