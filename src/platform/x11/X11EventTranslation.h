#pragma once

// Internal to the X11 host: one X event turned into what the host does with it. A pure function
// of the event and of what the host's windows report, so that it runs without a server.
// X's own headers stay out of here: they define macros (FocusIn, Expose, ...) that clash with the
// host seam's names.

#include "platform/seams/WindowHost.h"

// As Xlib declares it.
union _XEvent;
typedef union _XEvent XEvent;

// The atoms and the root window the translation compares events with.
struct X11EventNames {
  unsigned long root = 0;
  unsigned long wmProtocols = 0;
  unsigned long wmDeleteWindow = 0;
  unsigned long netWmPing = 0;
  unsigned long wmState = 0;
  unsigned long netWmState = 0;
};

// What the translation asks of the host's windows; the host answers from its own list (and the
// server), a test from a table.
class X11WindowLookup {
 public:
  virtual ~X11WindowLookup() = default;
  // Ours with this X window id, or null.
  virtual NativeWindow* WindowOf(unsigned long id) const = 0;
  // The window that holds the pointer capture, or null.
  virtual NativeWindow* CaptureHolder() const = 0;
  // The shown window of ours topmost under a point of the root window, or null.
  virtual NativeWindow* TopmostAt(int rootX, int rootY) const = 0;
  virtual int ClientWidth(const NativeWindow& window) const = 0;
  virtual int ClientHeight(const NativeWindow& window) const = 0;
  virtual bool TakesInput(const NativeWindow& window) const = 0;
  // The client area's top-left in root coordinates (asked only when input goes to another window
  // than the one X sent it to).
  virtual HostPoint ClientOriginOf(const NativeWindow& window) const = 0;
  // The key symbol of a key event's key without modifiers.
  virtual unsigned long KeySymOf(const XEvent& keyEvent) const = 0;
};

enum class X11Reaction {
  Ignore,         // nothing for the program
  Queue,          // queue `event`
  Repaint,        // repaint the rectangle x, y, width, height of `window` from its kept pixels
  AnswerPing,     // send the window manager's liveness probe back
  ScreenChanged,  // the root window changed size: measure the primary screen again
  WatchRestore,   // a map, unmap or state change of `window` that may be the user's restore
};

struct X11Translation {
  X11Reaction reaction = X11Reaction::Ignore;
  HostEvent event;
  // The X window the event came to (ours whenever the reaction is not Ignore or ScreenChanged).
  unsigned long window = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Input from the user at the server time `time`, even where no event is queued for it.
  bool input = false;
  unsigned long time = 0;
  // The X button of a press on `window`, which a window move follows; 0 for anything else.
  unsigned pressedButton = 0;
};

// Turns `event` into the host's reaction. `next` is the event queued behind it, or null where
// none has come yet: a key release followed by a press of the same key at the same time is a key
// held down, which repeats only its press. Pointer input goes to the window that holds the
// capture, else to the window under the pointer, in that window's client coordinates.
X11Translation TranslateXEvent(const XEvent& event, const XEvent* next, const X11EventNames& names,
                               const X11WindowLookup& windows);

// The host's button for an X button; false for the wheel and the extra buttons.
bool ToHostButton(unsigned xButton, HostButton& out);
