#include "platform/headless/HeadlessWindowHost.h"

#include <algorithm>
#include <chrono>

// Construction does not register the window; CreateNativeWindow adds it to the host's list, while
// the destructor unregisters it.
HeadlessNativeWindow::HeadlessNativeWindow(HeadlessWindowHost& host, const HostWindowParams& params)
    : host_(host),
      params_(params),
      left_(params.left),
      top_(params.top),
      clientWidth_(params.clientWidth),
      clientHeight_(params.clientHeight) {}

HeadlessNativeWindow::~HeadlessNativeWindow() {
  host_.Forget(this);
}

bool HeadlessNativeWindow::RequestDefaultAction(int index) {
  if (accessible_ == nullptr || !accessible_->CanDoDefaultAction(index)) {
    return false;
  }
  HostEvent event;
  event.kind = HostEventKind::DefaultAction;
  event.window = this;
  event.x = index;
  host_.Queue(event);
  return true;
}

void HeadlessNativeWindow::SetBounds(int left, int top, int clientWidth, int clientHeight) {
  left_ = left;
  top_ = top;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

void HeadlessNativeWindow::Present(const std::uint32_t* pixels, int width, int height) {
  // The copy lets the caller reuse its buffer at once. It reads exactly width * height pixels, so
  // rows must follow each other without gaps.
  presented_.assign(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height);
  presentedWidth_ = width;
  presentedHeight_ = height;
  ++presentCount_;
}

std::uint32_t HeadlessNativeWindow::PresentedPixel(int x, int y) const {
  // These checks also keep a negative coordinate from turning into a huge index in the unsigned
  // arithmetic below.
  if (x < 0 || y < 0 || x >= presentedWidth_ || y >= presentedHeight_) {
    return 0;
  }
  return presented_[static_cast<std::size_t>(y) * presentedWidth_ + x] & 0xFFFFFF;
}

void HeadlessNativeWindow::Focus() {
  host_.focused_ = this;
}

HostPoint HeadlessNativeWindow::Position() const {
  // Without the capability bit the real coordinates are withheld and a default point is returned,
  // although SetBounds still stores them.
  if ((host_.Capabilities() & kHostPlacesWindows) == 0) {
    return {};
  }
  return {left_, top_};
}

void HeadlessNativeWindow::DragMove() {
  ++dragMoves_;
  captured_ = false;
  if (OnDragMove) {
    OnDragMove(*this);
  }
}

HeadlessWindowHost::HeadlessWindowHost(HostScreen screen) : screens_{screen} {}

void HeadlessWindowHost::SetScreens(std::vector<HostScreen> screens) {
  // Ignoring an empty list keeps the previous screens, so there is still at least the one from
  // construction.
  if (!screens.empty()) {
    screens_ = std::move(screens);
  }
}

HeadlessWindowHost::~HeadlessWindowHost() = default;

std::unique_ptr<NativeWindow> HeadlessWindowHost::CreateNativeWindow(
    const HostWindowParams& params) {
  auto window = std::make_unique<HeadlessNativeWindow>(*this, params);
  windows_.push_back(window.get());
  return window;
}

void HeadlessWindowHost::Forget(HeadlessNativeWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // Clearing the focus here prevents the host from keeping a pointer to a destroyed window.
  if (focused_ == window) {
    focused_ = nullptr;
  }
  // Events for a window that is gone cannot be delivered.
  std::erase_if(queue_, [window](const HostEvent& event) { return event.window == window; });
}

bool HeadlessWindowHost::TakeWake(HostEvent& event) {
  const std::lock_guard lock(wakeMutex_);
  if (!wakePending_) {
    return false;
  }
  wakePending_ = false;
  event = HostEvent{};
  event.kind = HostEventKind::Wake;
  return true;
}

bool HeadlessWindowHost::PollEvent(HostEvent& event) {
  if (queue_.empty()) {
    return TakeWake(event);
  }
  event = queue_.front();
  queue_.pop_front();
  return true;
}

HostEvent HeadlessWindowHost::WaitEvent() {
  // OnIdle runs only when nothing is queued, and only once per call. Input it queues is returned
  // by this same call; otherwise the result is NoMoreEvents.
  if (queue_.empty() && OnIdle) {
    OnIdle();
  }
  HostEvent event;
  if (!PollEvent(event)) {
    event.kind = HostEventKind::NoMoreEvents;
  }
  return event;
}

bool HeadlessWindowHost::WaitEventFor(HostEvent& event, unsigned timeoutMs) {
  if (queue_.empty() && OnTimedWait) {
    OnTimedWait();
  }
  if (PollEvent(event)) {
    return true;
  }
  {
    std::unique_lock lock(wakeMutex_);
    woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wakePending_; });
  }
  return TakeWake(event);
}

void HeadlessWindowHost::Wake() {
  const std::lock_guard lock(wakeMutex_);
  wakePending_ = true;
  woken_.notify_all();
}

void HeadlessWindowHost::PostQuit() {
  HostEvent event;
  event.kind = HostEventKind::Quit;
  queue_.push_back(event);
}

bool HeadlessWindowHost::ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                                              const std::string& caption, HostMessageIcon icon) {
  // Refusing here leaves no record and does not call the hook; false tells the caller that no box
  // was shown.
  if ((capabilities_ & kHostNativeMessageBoxes) == 0) {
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

std::uint32_t HeadlessWindowHost::NextTime() {
  // Advances before returning, so from a clock of 3000 the next untimed pointer or key event is
  // stamped 4000.
  clock_ += 1000;
  return clock_;
}

std::uint32_t HeadlessWindowHost::Stamp(std::uint32_t timeMs) {
  // Later untimed events continue from this time, even if it lies before the previous one: a press
  // at 400 is followed by an untimed release at 1400.
  clock_ = timeMs;
  return timeMs;
}

void HeadlessWindowHost::Press(NativeWindow* window, HostButton button, int x, int y) {
  Press(window, button, x, y, NextTime());
}

void HeadlessWindowHost::Press(NativeWindow* window, HostButton button, int x, int y,
                               std::uint32_t timeMs) {
  queue_.push_back({HostEventKind::PointerPress, window, button, x, y, Stamp(timeMs)});
}

void HeadlessWindowHost::Release(NativeWindow* window, HostButton button, int x, int y) {
  Release(window, button, x, y, NextTime());
}

void HeadlessWindowHost::Release(NativeWindow* window, HostButton button, int x, int y,
                                 std::uint32_t timeMs) {
  queue_.push_back({HostEventKind::PointerRelease, window, button, x, y, Stamp(timeMs)});
}

void HeadlessWindowHost::Move(NativeWindow* window, int x, int y) {
  // A move carries HostButton::Left merely to fill the field before the coordinates; it does not
  // say that a button is down.
  queue_.push_back({HostEventKind::PointerMove, window, HostButton::Left, x, y, NextTime()});
}

void HeadlessWindowHost::QueueKey(HostEventKind kind, NativeWindow* window, HostKey key,
                                  unsigned modifiers) {
  HostEvent event{kind, window};
  event.timeMs = NextTime();
  event.key = key;
  event.modifiers = modifiers;
  queue_.push_back(event);
}

void HeadlessWindowHost::KeyPress(NativeWindow* window, HostKey key, unsigned modifiers) {
  QueueKey(HostEventKind::KeyPress, window, key, modifiers);
}

void HeadlessWindowHost::KeyRelease(NativeWindow* window, HostKey key, unsigned modifiers) {
  QueueKey(HostEventKind::KeyRelease, window, key, modifiers);
}

void HeadlessWindowHost::Key(NativeWindow* window, HostKey key, unsigned modifiers) {
  // Press and release take separate clock steps, so they are 1000 ms apart and carry the same
  // modifiers.
  KeyPress(window, key, modifiers);
  KeyRelease(window, key, modifiers);
}

void HeadlessWindowHost::FocusIn(NativeWindow* window) {
  queue_.push_back({HostEventKind::FocusIn, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessWindowHost::CloseRequest(NativeWindow* window) {
  queue_.push_back({HostEventKind::CloseRequest, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessWindowHost::Expose(NativeWindow* window) {
  // Stamped with the current time without a step, so exposes between two clicks leave the clicks'
  // spacing unchanged.
  queue_.push_back({HostEventKind::Expose, window, HostButton::Left, 0, 0, clock_});
}

void HeadlessWindowHost::DpiChanged(NativeWindow* window, int dpi, int left, int top, int width,
                                    int height) {
  // As the system does: the window has the suggested rectangle before the toolkit hears of it.
  window->SetBounds(left, top, width, height);
  // The event repeats the rectangle just applied, with width and height as client sizes because
  // SetBounds takes them so.
  HostEvent event{HostEventKind::DpiChanged, window};
  event.timeMs = clock_;
  event.dpi = dpi;
  event.x = left;
  event.y = top;
  event.width = width;
  event.height = height;
  queue_.push_back(event);
}

void HeadlessWindowHost::MinimizeFromTaskbar() {
  // The flag changes when this is called, not when the event is read, so code polling the queue
  // may see the new state before the event.
  minimized_ = true;
  queue_.push_back({HostEventKind::Minimized, nullptr, HostButton::Left, 0, 0, clock_});
}

void HeadlessWindowHost::RestoreFromTaskbar() {
  minimized_ = false;
  queue_.push_back({HostEventKind::Restored, nullptr, HostButton::Left, 0, 0, clock_});
}
