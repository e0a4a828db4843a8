// X events turned into the host's events: pointer and keys to the window the program's model
// sends them to, and the window and desktop notifications the toolkit cares about.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11WindowHost.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>

#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11Properties.h"

// X names some of its event types as the host seam names its own.
constexpr int kXFocusIn = FocusIn;
constexpr int kXExpose = Expose;
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
#undef FocusIn
#undef Expose
#undef KeyPress
#undef KeyRelease

namespace {

bool ToHostButton(unsigned button, HostButton& out) {
  switch (button) {
    case Button1:
      out = HostButton::Left;
      return true;
    case Button2:
      out = HostButton::Middle;
      return true;
    case Button3:
      out = HostButton::Right;
      return true;
    default:
      return false;  // the wheel and extra buttons mean nothing to the program
  }
}

HostKey ToHostKey(KeySym symbol) {
  switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
      return HostKey::Enter;
    case XK_space:
    case XK_KP_Space:
      return HostKey::Space;
    case XK_Escape:
      return HostKey::Escape;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return HostKey::Tab;
    case XK_Left:
    case XK_KP_Left:
      return HostKey::Left;
    case XK_Up:
    case XK_KP_Up:
      return HostKey::Up;
    case XK_Right:
    case XK_KP_Right:
      return HostKey::Right;
    case XK_Down:
    case XK_KP_Down:
      return HostKey::Down;
    case XK_F4:
      return HostKey::F4;
    default:
      return HostKey::Other;
  }
}

// Where and when the pointer was; motion and button events carry it in fields of the same names.
struct PointerPlace {
  ::Window window = 0;
  int x = 0;
  int y = 0;
  int rootX = 0;
  int rootY = 0;
  Time time = 0;
};

template <typename PointerEvent>
PointerPlace PlaceOf(const PointerEvent& event) {
  return {event.window, event.x, event.y, event.x_root, event.y_root, event.time};
}

}  // namespace

void X11WindowHost::DropQueuedReleases(unsigned button) {
  HostButton dropped = HostButton::Left;
  if (!ToHostButton(button, dropped)) {
    return;
  }
  std::erase_if(events_, [dropped](const HostEvent& event) {
    return event.kind == HostEventKind::PointerRelease && event.button == dropped;
  });
}

void X11WindowHost::TranslatePointer(XEvent* event) {
  HostEvent out;
  PointerPlace place;
  if (event->type == MotionNotify) {
    // Only the latest of a run of moves matters.
    Display* display = display_->Get();
    while (XPending(display) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type != MotionNotify || next.xmotion.window != event->xmotion.window) {
        break;
      }
      XNextEvent(display, event);
    }
    out.kind = HostEventKind::PointerMove;
    place = PlaceOf(event->xmotion);
  } else {
    if (!ToHostButton(event->xbutton.button, out.button)) {
      return;
    }
    out.kind =
        event->type == ButtonPress ? HostEventKind::PointerPress : HostEventKind::PointerRelease;
    place = PlaceOf(event->xbutton);
  }
  X11NativeWindow* window = Find(place.window);
  if (window == nullptr) {
    return;
  }
  const int rootX = place.rootX;
  const int rootY = place.rootY;
  int x = place.x;
  int y = place.y;
  lastInputTime_ = place.time;
  if (out.kind == HostEventKind::PointerPress) {
    window->NotePress(event->xbutton.button);
  }
  // X sends everything to the window of the first press until all buttons are up. The
  // program's model instead sends input to the window that holds the capture, else to the
  // window under the pointer.
  X11NativeWindow* target = nullptr;
  for (X11NativeWindow* candidate : windows_) {
    if (candidate->Captured()) {
      target = candidate;
    }
  }
  if (target == nullptr) {
    const bool inside = x >= 0 && y >= 0 && x < window->Width() && y < window->Height();
    target = inside ? window : WindowAtRoot(rootX, rootY);
    if (target == nullptr) {
      target = window;
    }
  }
  if (target != window) {
    const HostPoint origin = target->ClientOrigin();
    x = rootX - origin.x;
    y = rootY - origin.y;
  }
  if (!target->InputEnabled()) {
    return;
  }
  out.window = target;
  out.x = x;
  out.y = y;
  out.timeMs = static_cast<std::uint32_t>(place.time);
  events_.push_back(out);
}

void X11WindowHost::TranslateKey(XEvent* event) {
  X11NativeWindow* window = Find(event->xkey.window);
  if (window == nullptr || !window->InputEnabled()) {
    return;
  }
  if (event->type == kXKeyRelease) {
    // A held key repeats as a release and a press of the same time; Windows repeats only the
    // press, and a release there means the key came up (Space acts on it).
    Display* display = display_->Get();
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type == kXKeyPress && next.xkey.window == event->xkey.window &&
          next.xkey.keycode == event->xkey.keycode && next.xkey.time == event->xkey.time) {
        return;
      }
    }
  }
  HostEvent out;
  out.kind = event->type == kXKeyPress ? HostEventKind::KeyPress : HostEventKind::KeyRelease;
  out.window = window;
  out.key = ToHostKey(XLookupKeysym(&event->xkey, 0));
  if ((event->xkey.state & ShiftMask) != 0) {
    out.modifiers |= kHostShift;
  }
  if ((event->xkey.state & Mod1Mask) != 0) {
    out.modifiers |= kHostAlt;
  }
  out.timeMs = static_cast<std::uint32_t>(event->xkey.time);
  lastInputTime_ = event->xkey.time;
  events_.push_back(out);
}

void X11WindowHost::AnswerPing(XEvent* event) {
  // The same message goes back, addressed to the root window, where the window manager that
  // sent it listens; data.l[2] still names our window.
  if (Find(event->xclient.window) == nullptr) {
    return;
  }
  XEvent reply = *event;
  reply.xclient.window = display_->Root();
  XSendEvent(display_->Get(), display_->Root(), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(display_->Get());
}

void X11WindowHost::Translate(XEvent* event) {
  const X11Atoms& atoms = display_->Atoms();
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      TranslatePointer(event);
      break;
    case kXKeyPress:
    case kXKeyRelease:
      TranslateKey(event);
      break;
    case kXExpose:
      if (X11NativeWindow* window = Find(event->xexpose.window)) {
        // Repainted here from the kept pixels: the program need not draw again.
        window->Repaint(event->xexpose.x, event->xexpose.y, event->xexpose.width,
                        event->xexpose.height);
      }
      break;
    case kXFocusIn:
      if (event->xfocus.detail == NotifyPointer || event->xfocus.detail == NotifyInferior) {
        break;
      }
      if (X11NativeWindow* window = Find(event->xfocus.window)) {
        QueueEvent(HostEventKind::FocusIn, window);
      }
      break;
    case ClientMessage:
      if (event->xclient.message_type != atoms.wmProtocols) {
        break;
      }
      if (static_cast<Atom>(event->xclient.data.l[0]) == atoms.wmDeleteWindow) {
        if (X11NativeWindow* window = Find(event->xclient.window)) {
          QueueEvent(HostEventKind::CloseRequest, window);
        }
      } else if (static_cast<Atom>(event->xclient.data.l[0]) == atoms.netWmPing) {
        AnswerPing(event);
      }
      break;
    case ConfigureNotify:
      if (event->xconfigure.window == display_->Root()) {
        screen_ = Screens().front();
      }
      break;
    case MapNotify:
      if (X11NativeWindow* window = Find(event->xmap.window)) {
        WatchRestore(*window, event);
      }
      break;
    case UnmapNotify:
      if (X11NativeWindow* window = Find(event->xunmap.window)) {
        WatchRestore(*window, event);
      }
      break;
    case PropertyNotify:
      if (event->xproperty.atom == atoms.wmState || event->xproperty.atom == atoms.netWmState) {
        if (X11NativeWindow* window = Find(event->xproperty.window)) {
          WatchRestore(*window, event);
        }
      }
      break;
    default:
      break;
  }
}
