#include "platform/x11/X11EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

X11EventQueue::X11EventQueue() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

X11EventQueue::~X11EventQueue() {
  if (wakeRead_ >= 0) {
    close(wakeRead_);
    close(wakeWrite_);
  }
}

void X11EventQueue::Push(HostEventKind kind, NativeWindow* window) {
  HostEvent event;
  event.kind = kind;
  event.window = window;
  events_.push_back(event);
}

HostEvent X11EventQueue::Take() {
  HostEvent event = events_.front();
  events_.pop_front();
  return event;
}

void X11EventQueue::PostQuit() {
  if (wakeWrite_ >= 0 && write(wakeWrite_, "q", 1) == 1) {
    return;
  }
  Push(HostEventKind::Quit);
}

void X11EventQueue::Wake() {
  if (wakeWrite_ >= 0 && write(wakeWrite_, "w", 1) == 1) {
    return;
  }
  // Without the pipe the program's thread is the only one there is to ask.
  Push(HostEventKind::Wake);
}

bool X11EventQueue::TakeWakes() {
  if (wakeRead_ < 0) {
    return false;
  }
  char bytes[64];
  const ssize_t count = read(wakeRead_, bytes, sizeof bytes);
  bool woken = false;
  for (ssize_t i = 0; i < count; ++i) {
    if (bytes[i] == 'q') {
      Push(HostEventKind::Quit);
    } else if (!woken) {
      woken = true;
      Push(HostEventKind::Wake);
    }
  }
  return count > 0;
}

void X11EventQueue::DropReleases(HostButton button) {
  std::erase_if(events_, [button](const HostEvent& event) {
    return event.kind == HostEventKind::PointerRelease && event.button == button;
  });
}

void X11EventQueue::Forget(const NativeWindow& window) {
  std::erase_if(events_, [&window](const HostEvent& event) { return event.window == &window; });
}
