// Asks a window whether its client still takes X events, as a window manager does before it
// calls a window hung: _NET_WM_PING (EWMH), one probe every INTERVAL ms for SECONDS, each allowed
// TIMEOUT ms for the answer that the client sends back to the root window.
//   x11-ping-window WINDOW-ID SECONDS [INTERVAL TIMEOUT]
// Prints one line: probes sent, answered, the slowest and the median answer in ms. Exit code 0
// when every probe was answered, 1 when one was not, 2 on bad arguments.
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits until `deadline` for the answer to the ping stamped `stamp`.
bool AwaitAnswer(Display* display, Atom protocols, Atom ping, long stamp,
                 Clock::time_point deadline) {
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.window == DefaultRootWindow(display) &&
          event.xclient.message_type == protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == stamp) {
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    poll(&watch, 1, static_cast<int>(left));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s WINDOW-ID SECONDS [INTERVAL TIMEOUT]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  const int interval = argc == 5 ? std::atoi(argv[3]) : 100;
  const int timeout = argc == 5 ? std::atoi(argv[4]) : 1000;
  if (window == 0 || seconds <= 0 || interval <= 0 || timeout <= 0) {
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  // The answers go to the root with this mask.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

  const Clock::time_point start = Clock::now();
  std::vector<double> answers;
  int sent = 0;
  while (MillisecondsBetween(start, Clock::now()) < seconds * 1000.0) {
    // Probes go out on a fixed beat; one that took longer than the beat delays the next.
    const Clock::time_point due = start + std::chrono::milliseconds(sent * interval);
    if (Clock::now() < due) {
      std::this_thread::sleep_until(due);
      continue;
    }
    ++sent;
    // Our own stamps: each probe is told apart by it.
    const long stamp = 0x5000 + sent;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const Clock::time_point before = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    if (AwaitAnswer(display, protocols, ping, stamp, before + std::chrono::milliseconds(timeout))) {
      answers.push_back(MillisecondsBetween(before, Clock::now()));
    }
  }
  XCloseDisplay(display);
  std::vector<double> sorted = answers;
  std::sort(sorted.begin(), sorted.end());
  const double slowest = sorted.empty() ? 0 : sorted.back();
  const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  std::printf("probes %d answered %zu slowest %.1f ms median %.1f ms\n", sent, answers.size(),
              slowest, median);
  return sent > 0 && answers.size() == static_cast<std::size_t>(sent) ? 0 : 1;
}
