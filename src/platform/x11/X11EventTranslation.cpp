// X events turned into the host's events: pointer and keys to the window the program's model
// sends them to, and the window and desktop notifications the toolkit cares about.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11EventTranslation.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>

#include "platform/x11/X11EventNames.h"

namespace {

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

// X sends everything to the window of the first press until all buttons are up. The program's
// model instead sends input to the window that holds the capture, else to the window under the
// pointer.
NativeWindow* PointerTarget(NativeWindow& window, const PointerPlace& place,
                            const X11WindowLookup& windows) {
  if (NativeWindow* holder = windows.CaptureHolder()) {
    return holder;
  }
  const bool inside = place.x >= 0 && place.y >= 0 && place.x < windows.ClientWidth(window) &&
                      place.y < windows.ClientHeight(window);
  if (inside) {
    return &window;
  }
  NativeWindow* under = windows.TopmostAt(place.rootX, place.rootY);
  return under != nullptr ? under : &window;
}

X11Translation TranslatePointer(const XEvent& event, const X11WindowLookup& windows) {
  X11Translation out;
  PointerPlace place;
  if (event.type == MotionNotify) {
    out.event.kind = HostEventKind::PointerMove;
    place = PlaceOf(event.xmotion);
  } else {
    if (!ToHostButton(event.xbutton.button, out.event.button)) {
      return out;
    }
    out.event.kind =
        event.type == ButtonPress ? HostEventKind::PointerPress : HostEventKind::PointerRelease;
    place = PlaceOf(event.xbutton);
  }
  NativeWindow* window = windows.WindowOf(place.window);
  if (window == nullptr) {
    return out;
  }
  out.window = place.window;
  out.input = true;
  out.time = place.time;
  if (out.event.kind == HostEventKind::PointerPress) {
    out.pressedButton = event.xbutton.button;
  }
  NativeWindow* target = PointerTarget(*window, place, windows);
  if (!windows.TakesInput(*target)) {
    return out;
  }
  int x = place.x;
  int y = place.y;
  if (target != window) {
    const HostPoint origin = windows.ClientOriginOf(*target);
    x = place.rootX - origin.x;
    y = place.rootY - origin.y;
  }
  out.reaction = X11Reaction::Queue;
  out.event.window = target;
  out.event.x = x;
  out.event.y = y;
  out.event.timeMs = static_cast<std::uint32_t>(place.time);
  return out;
}

// A held key repeats as a release and a press of the same time; Windows repeats only the press,
// and a release there means the key came up (Space acts on it).
bool IsRepeat(const XKeyEvent& release, const XEvent* next) {
  return next != nullptr && next->type == kXKeyPress && next->xkey.window == release.window &&
         next->xkey.keycode == release.keycode && next->xkey.time == release.time;
}

X11Translation TranslateKey(const XEvent& event, const XEvent* next,
                            const X11WindowLookup& windows) {
  X11Translation out;
  NativeWindow* window = windows.WindowOf(event.xkey.window);
  if (window == nullptr || !windows.TakesInput(*window)) {
    return out;
  }
  if (event.type == kXKeyRelease && IsRepeat(event.xkey, next)) {
    return out;
  }
  out.reaction = X11Reaction::Queue;
  out.window = event.xkey.window;
  out.input = true;
  out.time = event.xkey.time;
  out.event.kind = event.type == kXKeyPress ? HostEventKind::KeyPress : HostEventKind::KeyRelease;
  out.event.window = window;
  out.event.key = ToHostKey(windows.KeySymOf(event));
  if ((event.xkey.state & ShiftMask) != 0) {
    out.event.modifiers |= kHostShift;
  }
  if ((event.xkey.state & Mod1Mask) != 0) {
    out.event.modifiers |= kHostAlt;
  }
  out.event.timeMs = static_cast<std::uint32_t>(event.xkey.time);
  return out;
}

// A reaction about one of our windows, or none where the window is not ours.
X11Translation About(::Window id, X11Reaction reaction, const X11WindowLookup& windows) {
  X11Translation out;
  if (NativeWindow* window = windows.WindowOf(id)) {
    out.reaction = reaction;
    out.window = id;
    out.event.window = window;
  }
  return out;
}

X11Translation Queued(::Window id, HostEventKind kind, const X11WindowLookup& windows) {
  X11Translation out = About(id, X11Reaction::Queue, windows);
  out.event.kind = kind;
  return out;
}

X11Translation TranslateClientMessage(const XClientMessageEvent& message,
                                      const X11EventNames& names, const X11WindowLookup& windows) {
  if (message.message_type != names.wmProtocols) {
    return {};
  }
  const auto protocol = static_cast<unsigned long>(message.data.l[0]);
  if (protocol == names.wmDeleteWindow) {
    return Queued(message.window, HostEventKind::CloseRequest, windows);
  }
  if (protocol == names.netWmPing) {
    return About(message.window, X11Reaction::AnswerPing, windows);
  }
  return {};
}

}  // namespace

bool ToHostButton(unsigned xButton, HostButton& out) {
  switch (xButton) {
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

X11Translation TranslateXEvent(const XEvent& event, const XEvent* next, const X11EventNames& names,
                               const X11WindowLookup& windows) {
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      return TranslatePointer(event, windows);
    case kXKeyPress:
    case kXKeyRelease:
      return TranslateKey(event, next, windows);
    case kXExpose: {
      // Repainted by the host from the kept pixels: the program need not draw again.
      X11Translation out = About(event.xexpose.window, X11Reaction::Repaint, windows);
      out.x = event.xexpose.x;
      out.y = event.xexpose.y;
      out.width = event.xexpose.width;
      out.height = event.xexpose.height;
      return out;
    }
    case kXFocusIn:
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) {
        return {};
      }
      return Queued(event.xfocus.window, HostEventKind::FocusIn, windows);
    case ClientMessage:
      return TranslateClientMessage(event.xclient, names, windows);
    case ConfigureNotify: {
      X11Translation out;
      if (event.xconfigure.window == names.root) {
        out.reaction = X11Reaction::ScreenChanged;
      }
      return out;
    }
    case MapNotify:
      return About(event.xmap.window, X11Reaction::WatchRestore, windows);
    case UnmapNotify:
      return About(event.xunmap.window, X11Reaction::WatchRestore, windows);
    case PropertyNotify:
      if (event.xproperty.atom == names.wmState || event.xproperty.atom == names.netWmState) {
        return About(event.xproperty.window, X11Reaction::WatchRestore, windows);
      }
      return {};
    default:
      return {};
  }
}
