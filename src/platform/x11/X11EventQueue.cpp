// The host's event queue: filled from the X connection, and from a pipe that wakes a wait for a
// quit request.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11WindowHost.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/x11/X11Display.h"

void X11WindowHost::DropQueuedReleases(unsigned button) {
  HostButton dropped = HostButton::Left;
  if (!ToHostButton(button, dropped)) {
    return;
  }
  std::erase_if(events_, [dropped](const HostEvent& event) {
    return event.kind == HostEventKind::PointerRelease && event.button == dropped;
  });
}

void X11WindowHost::QueueEvent(HostEventKind kind, NativeWindow* window) {
  HostEvent event;
  event.kind = kind;
  event.window = window;
  events_.push_back(event);
}

void X11WindowHost::Fill(int timeoutMs) {
  Display* display = display_->Get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (events_.empty()) {
    // Input that came before a quit request is handled before it.
    if (XPending(display) > 0) {
      HandleNext();
      continue;
    }
    if (wakeRead_ >= 0) {
      char bytes[64];
      const ssize_t count = read(wakeRead_, bytes, sizeof bytes);
      for (ssize_t i = 0; i < count; ++i) {
        QueueEvent(HostEventKind::Quit);
      }
      if (count > 0) {
        continue;
      }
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
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, wakeRead_ >= 0 ? 2 : 1, wait) < 0 && errno != EINTR) {
      QueueEvent(HostEventKind::NoMoreEvents);
    }
  }
}

HostEvent X11WindowHost::WaitEvent() {
  Fill(-1);
  HostEvent event = events_.front();
  events_.pop_front();
  return event;
}

bool X11WindowHost::PollEvent(HostEvent& event) {
  return WaitEventFor(event, 0);
}

bool X11WindowHost::WaitEventFor(HostEvent& event, unsigned timeoutMs) {
  Fill(static_cast<int>(std::min(timeoutMs, 1000u * 60 * 60)));
  if (events_.empty()) {
    return false;
  }
  event = events_.front();
  events_.pop_front();
  return true;
}

void X11WindowHost::PostQuit() {
  if (wakeWrite_ >= 0 && write(wakeWrite_, "q", 1) == 1) {
    return;
  }
  QueueEvent(HostEventKind::Quit);
}
