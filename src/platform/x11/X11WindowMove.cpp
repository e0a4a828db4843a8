#include "platform/x11/X11WindowMove.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <utility>

#include "platform/x11/X11Display.h"

namespace {

// _NET_WM_MOVERESIZE directions and the source "application".
constexpr long kMoveDirection = 8;
constexpr long kMoveCancel = 11;
constexpr long kSourceApplication = 1;

constexpr useconds_t kButtonPollMicros = 10000;

unsigned ButtonMask(unsigned button) {
  return Button1Mask << (button - 1);
}

struct ReleaseOf {
  unsigned button;
};

Bool IsReleaseOf(Display*, XEvent* event, XPointer argument) {
  const auto* wanted = reinterpret_cast<const ReleaseOf*>(argument);
  return event->type == ButtonRelease && event->xbutton.button == wanted->button ? True : False;
}

Bool IsMoveInput(Display*, XEvent* event, XPointer argument) {
  const auto window = *reinterpret_cast<const ::Window*>(argument);
  return (event->type == MotionNotify && event->xmotion.window == window) ||
                 (event->type == ButtonRelease && event->xbutton.window == window)
             ? True
             : False;
}

}  // namespace

X11PointerState QueryPointer(const X11Display& display, unsigned long window) {
  ::Window root = 0;
  ::Window child = 0;
  X11PointerState state;
  int x = 0;
  int y = 0;
  XQueryPointer(display.Get(), window, &root, &child, &state.rootX, &state.rootY, &x, &y,
                &state.mask);
  return state;
}

unsigned MoveButton(unsigned latestPress, unsigned mask) {
  if (latestPress >= 1 && latestPress <= 3 && (mask & ButtonMask(latestPress)) != 0) {
    return latestPress;
  }
  for (unsigned button = 1; button <= 3; ++button) {
    if ((mask & ButtonMask(button)) != 0) {
      return button;
    }
  }
  return 0;
}

X11WindowMove::X11WindowMove(X11Display& display, unsigned long window,
                             std::function<void(HostPoint)> moved)
    : display_(display), window_(window), moved_(std::move(moved)) {}

void X11WindowMove::Run(unsigned button, const X11PointerState& pointer, bool byWm,
                        HostPoint start) {
  if (byWm) {
    ByWindowManager(button, pointer);
  } else {
    Own(button, pointer, start);
  }
}

void X11WindowMove::WaitForButtonUp(unsigned button) const {
  while ((QueryPointer(display_, window_).mask & ButtonMask(button)) != 0) {
    usleep(kButtonPollMicros);
  }
}

void X11WindowMove::ByWindowManager(unsigned button, const X11PointerState& pointer) {
  Display* display = display_.Get();
  const Atom moveResize = display_.Atoms().netWmMoveResize;
  display_.SendToWm(window_, moveResize, pointer.rootX, pointer.rootY, kMoveDirection, button,
                    kSourceApplication);
  WaitForButtonUp(button);
  // A release that reached us means the window manager missed it and may still be moving.
  XSync(display, False);
  ReleaseOf wanted{button};
  XEvent event;
  bool missed = false;
  while (XCheckIfEvent(display, &event, IsReleaseOf, reinterpret_cast<XPointer>(&wanted))) {
    missed = true;
  }
  if (missed) {
    display_.SendToWm(window_, moveResize, pointer.rootX, pointer.rootY, kMoveCancel, button,
                      kSourceApplication);
  }
}

void X11WindowMove::Own(unsigned button, const X11PointerState& pointer, HostPoint start) {
  Display* display = display_.Get();
  const int grab = XGrabPointer(display, window_, False, ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (grab != GrabSuccess) {
    WaitForButtonUp(button);
    return;
  }
  // Released before the grab began: the release went elsewhere and nothing is to follow.
  if ((QueryPointer(display_, window_).mask & ButtonMask(button)) == 0) {
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
    return;
  }
  ::Window self = window_;
  for (;;) {
    XEvent event;
    XIfEvent(display, &event, IsMoveInput, reinterpret_cast<XPointer>(&self));
    if (event.type == ButtonRelease) {
      if (event.xbutton.button == button) {
        break;
      }
      continue;
    }
    const HostPoint to{start.x + event.xmotion.x_root - pointer.rootX,
                       start.y + event.xmotion.y_root - pointer.rootY};
    moved_(to);
    XMoveWindow(display, window_, to.x, to.y);
    XFlush(display);
  }
  XUngrabPointer(display, CurrentTime);
  XFlush(display);
}
