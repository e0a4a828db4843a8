// The X11 host's event translation, on events built by hand: no X server is needed.

// Before Xlib, whose macros take some of the host seam's and the test framework's names.
#include "platform/x11/X11EventTranslation.h"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>
#include <vector>

#include "platform/x11/X11EventNames.h"

namespace {

// Window ids in this test are 100 and 200 for the program's own, 999 for a stranger and 1 for the
// root, so the root must stay apart from the others.
constexpr unsigned long kRoot = 1;
// Invented numbers take the place of interned atoms. They must differ from each other and from 99,
// which the cases below use for a protocol, message or property that is none of these.
const X11EventNames kNames{kRoot, 50, 51, 52, 53, 54};

// A window that draws and shows nothing. The translation reaches its id, place, size and input
// flag through FakeLookup; the other overrides exist because the interface demands them.
struct FakeWindow : NativeWindow {
  FakeWindow(unsigned long xId, HostPoint at, int clientWidth, int clientHeight)
      : id(xId), origin(at), width(clientWidth), height(clientHeight) {}
  void Show() override {}
  void Hide() override {}
  void SetBounds(int, int, int, int) override {}
  HostPoint Position() const override { return origin; }
  void Present(const std::uint32_t*, int, int) override {}
  // This is the one setter that keeps its value. The tests below write the field directly instead.
  void SetInputEnabled(bool enabled) override { input = enabled; }
  void Focus() override {}
  void CapturePointer() override {}
  void ReleasePointer() override {}
  void DragMove() override {}

  unsigned long id;
  // Root coordinates of the top left corner. Subtracting it from a root position gives client
  // coordinates: root 310,40 less 300,0 is 10,40 in the dialog.
  HostPoint origin;
  int width;
  int height;
  bool input = true;
};

// Two windows side by side on the root: 100 (at 0,0, 200x100) and 200 (at 300,0, 100x100).
struct FakeLookup : X11WindowLookup {
  // An id that no window has, such as 999, the root or 0, gives null. The expectations use this
  // too, so a case with a target of 200 is compared with the dialog's address.
  NativeWindow* WindowOf(unsigned long id) const override {
    for (FakeWindow* window : windows) {
      if (window->id == id) {
        return window;
      }
    }
    return nullptr;
  }
  // Null while no window holds the pointer, which is how each lookup starts.
  NativeWindow* CaptureHolder() const override { return captured; }
  // The first hit in list order wins, which is enough because the two windows do not overlap. Both
  // ranges leave out their far edge: 199,99 is still in window 100, while 200,40 is in neither
  // window.
  NativeWindow* TopmostAt(int rootX, int rootY) const override {
    for (FakeWindow* window : windows) {
      if (rootX >= window->origin.x && rootY >= window->origin.y &&
          rootX < window->origin.x + window->width && rootY < window->origin.y + window->height) {
        return window;
      }
    }
    // The gap between the windows, for example 250,40, ends here.
    return nullptr;
  }
  int ClientWidth(const NativeWindow& window) const override { return Of(window).width; }
  int ClientHeight(const NativeWindow& window) const override { return Of(window).height; }
  bool TakesInput(const NativeWindow& window) const override { return Of(window).input; }
  HostPoint ClientOriginOf(const NativeWindow& window) const override { return Of(window).origin; }
  // Key codes stand for key symbols: the test's events carry the symbol as their code.
  unsigned long KeySymOf(const XEvent& keyEvent) const override { return keyEvent.xkey.keycode; }

  // The downcast holds because every window this lookup hands out is a FakeWindow. A NativeWindow
  // of another class must not be passed to the queries above.
  static const FakeWindow& Of(const NativeWindow& window) {
    return static_cast<const FakeWindow&>(window);
  }

  FakeWindow main{100, {0, 0}, 200, 100};
  FakeWindow dialog{200, {300, 0}, 100, 100};
  // These point at this object's own members, so a copied FakeLookup would still refer to the
  // windows of the one it was copied from. The tests build a lookup in place and pass it on.
  std::vector<FakeWindow*> windows{&main, &dialog};
  NativeWindow* captured = nullptr;
};

// Builds a press, release or move at x,y of the given window, stamped 1234. The root position is
// set to the same numbers, which is right only for a window at the root's origin; a case for
// window 200 would need its 300 added. A move has no button, so that argument is then ignored.
XEvent Pointer(int type, unsigned long window, int x, int y, unsigned button = Button1) {
  XEvent event{};
  event.type = type;
  if (type == MotionNotify) {
    // XEvent is a union, so clearing the motion member also wipes the type set above. It has to be
    // written again.
    event.xmotion = {};
    event.xmotion.type = type;
    event.xmotion.window = window;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.x_root = x;  // window 100 sits at the root's origin
    event.xmotion.y_root = y;
    event.xmotion.time = 1234;
  } else {
    // Presses and releases share this one structure, so the type set at the top is all that tells
    // them apart.
    event.xbutton.window = window;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = x;
    event.xbutton.y_root = y;
    event.xbutton.button = button;
    event.xbutton.time = 1234;
  }
  return event;
}

// Builds a key event whose code is the symbol itself, which FakeLookup::KeySymOf reads back
// unchanged. The time has a default so that a release and a press built without one carry the same
// stamp, as the key repeat test needs.
XEvent Key(int type, unsigned long window, KeySym symbol, unsigned state = 0,
           unsigned long time = 77) {
  XEvent event{};
  event.type = type;
  event.xkey.window = window;
  event.xkey.keycode = static_cast<unsigned>(symbol);
  event.xkey.state = state;
  event.xkey.time = time;
  return event;
}

// One event and what should be queued for it. The expected x and y are in the client coordinates
// of the target, which need not be the window the event was sent to.
struct PointerCase {
  const char* what;
  XEvent event;
  bool capturedByDialog;
  HostEventKind kind;
  HostButton button;
  unsigned long target;  // 0: nothing queued
  int x;
  int y;
};

// The target is the capture holder if there is one, else the window under the root position, else
// the window the event names. Changing the target changes the coordinates: with the dialog holding
// the capture, a release at root 10,20 becomes 10 - 300 = -290 across and 20 down. Positions
// outside the target are kept as they are, negative ones included.
TEST(X11EventTranslation, PointerGoesToTheCaptureElseTheWindowUnderIt) {
  // Moves expect HostButton::Left because a move carries no button and the field is still
  // compared.
  const PointerCase cases[] = {
      {"press inside", Pointer(ButtonPress, 100, 10, 20), false, HostEventKind::PointerPress,
       HostButton::Left, 100, 10, 20},
      {"right release inside", Pointer(ButtonRelease, 100, 5, 6, Button3), false,
       HostEventKind::PointerRelease, HostButton::Right, 100, 5, 6},
      {"middle press", Pointer(ButtonPress, 100, 5, 6, Button2), false, HostEventKind::PointerPress,
       HostButton::Middle, 100, 5, 6},
      {"move inside", Pointer(MotionNotify, 100, 199, 99), false, HostEventKind::PointerMove,
       HostButton::Left, 100, 199, 99},
      // X's implicit grab sends the move to the pressed window; the dialog is under the pointer.
      {"move over the other window", Pointer(MotionNotify, 100, 310, 40), false,
       HostEventKind::PointerMove, HostButton::Left, 200, 10, 40},
      {"move over nothing of ours", Pointer(MotionNotify, 100, 250, 40), false,
       HostEventKind::PointerMove, HostButton::Left, 100, 250, 40},
      {"left of the window", Pointer(MotionNotify, 100, -5, 40), false, HostEventKind::PointerMove,
       HostButton::Left, 100, -5, 40},
      {"capture elsewhere", Pointer(ButtonRelease, 100, 10, 20), true,
       HostEventKind::PointerRelease, HostButton::Left, 200, -290, 20},
  };
  for (const PointerCase& c : cases) {
    // A new lookup for each case keeps one case's capture from reaching the next.
    FakeLookup windows;
    if (c.capturedByDialog) {
      windows.captured = &windows.dialog;
    }
    // The second argument is the event that follows in the queue, or null when none is waiting. It
    // matters for key releases, so pointer cases pass null.
    const X11Translation out = TranslateXEvent(c.event, nullptr, kNames, windows);
    // Stops the test here, since the fields of the event mean nothing unless it is queued.
    ASSERT_EQ(out.reaction, X11Reaction::Queue) << c.what;
    EXPECT_EQ(out.event.kind, c.kind) << c.what;
    EXPECT_EQ(out.event.button, c.button) << c.what;
    EXPECT_EQ(out.event.window, windows.WindowOf(c.target)) << c.what;
    EXPECT_EQ(out.event.x, c.x) << c.what;
    EXPECT_EQ(out.event.y, c.y) << c.what;
    EXPECT_EQ(out.event.timeMs, 1234u) << c.what;
    EXPECT_TRUE(out.input) << c.what;
    EXPECT_EQ(out.time, 1234u) << c.what;
    // The pressed button is given by X's own number, not as a HostButton: the middle press expects
    // 2. Moves and releases expect 0, and the button is read from the event only for a press
    // because a move fills another member of the union.
    EXPECT_EQ(out.pressedButton,
              c.kind == HostEventKind::PointerPress ? c.event.xbutton.button : 0u)
        << c.what;
  }
}

// Three kinds of press are ignored, but not alike: wheel and foreign presses leave no trace, while
// a press on a disabled window still reports its time, window and button.
TEST(X11EventTranslation, PointerInputThatReachesNoWindowOfTheProgram) {
  FakeLookup windows;
  // The wheel and extra buttons: nothing at all.
  for (unsigned button : {4u, 5u, 8u}) {
    const X11Translation out =
        TranslateXEvent(Pointer(ButtonPress, 100, 1, 1, button), nullptr, kNames, windows);
    EXPECT_EQ(out.reaction, X11Reaction::Ignore) << button;
    EXPECT_FALSE(out.input) << button;
  }
  // A window that is not ours.
  const X11Translation foreign =
      TranslateXEvent(Pointer(ButtonPress, 999, 1, 1), nullptr, kNames, windows);
  EXPECT_EQ(foreign.reaction, X11Reaction::Ignore);
  EXPECT_FALSE(foreign.input);
  // The owner of a modal window takes no input, but the press still counts as the user's input
  // and as the button a move would follow.
  windows.main.input = false;
  const X11Translation disabled =
      TranslateXEvent(Pointer(ButtonPress, 100, 1, 1, Button3), nullptr, kNames, windows);
  // Nothing is queued, yet the fields checked next are filled in, so a caller has to look at them
  // even when the reaction is Ignore.
  EXPECT_EQ(disabled.reaction, X11Reaction::Ignore);
  EXPECT_TRUE(disabled.input);
  EXPECT_EQ(disabled.time, 1234u);
  EXPECT_EQ(disabled.window, 100u);
  EXPECT_EQ(disabled.pressedButton, unsigned{Button3});
}

// Several symbols lead to one key: the keypad's Enter and arrows count as the plain ones, and
// Shift with Tab arrives as XK_ISO_Left_Tab on common layouts. Of the state bits, Shift and Mod1
// are passed on. Control is dropped, as the last case shows, where three bits go in and two come
// out.
TEST(X11EventTranslation, KeysByTheirSymbolWithShiftAndAlt) {
  struct KeyCase {
    KeySym symbol;
    unsigned state;
    // Keys without a name of their own, such as the letter a, are expected as Other and are still
    // queued.
    HostKey key;
    unsigned modifiers;
  };
  const KeyCase cases[] = {
      {XK_Return, 0, HostKey::Enter, 0},
      {XK_KP_Enter, 0, HostKey::Enter, 0},
      {XK_space, 0, HostKey::Space, 0},
      {XK_Escape, 0, HostKey::Escape, 0},
      {XK_ISO_Left_Tab, ShiftMask, HostKey::Tab, kHostShift},
      {XK_KP_Left, 0, HostKey::Left, 0},
      {XK_Down, 0, HostKey::Down, 0},
      {XK_F4, Mod1Mask, HostKey::F4, kHostAlt},
      {XK_a, ShiftMask | Mod1Mask | ControlMask, HostKey::Other, kHostShift | kHostAlt},
  };
  FakeLookup windows;
  for (const KeyCase& c : cases) {
    // Each symbol goes through as a press and as a release, because both must carry the same key
    // and modifiers.
    for (int type : {kXKeyPress, kXKeyRelease}) {
      const X11Translation out =
          TranslateXEvent(Key(type, 200, c.symbol, c.state), nullptr, kNames, windows);
      ASSERT_EQ(out.reaction, X11Reaction::Queue) << c.symbol;
      EXPECT_EQ(out.event.kind,
                type == kXKeyPress ? HostEventKind::KeyPress : HostEventKind::KeyRelease);
      EXPECT_EQ(out.event.window, &windows.dialog);
      EXPECT_EQ(out.event.key, c.key) << c.symbol;
      EXPECT_EQ(out.event.modifiers, c.modifiers) << c.symbol;
      // The stamp that Key gives when no time is passed.
      EXPECT_EQ(out.event.timeMs, 77u);
      EXPECT_TRUE(out.input);
    }
  }
}

// While a key is held, X sends a release and a press with the same time for each repeat. The
// release is dropped only if the next event is a press with the same window, key code and time.
// One difference is enough to keep it: stamps of 77 and 78 make it a real release.
TEST(X11EventTranslation, HeldKeyRepeatsOnlyItsPress) {
  FakeLookup windows;
  const XEvent release = Key(kXKeyRelease, 100, XK_space);
  struct NextCase {
    const char* what;
    XEvent next;
    bool releaseKept;
  };
  const NextCase cases[] = {
      {"press of the same key at the same time", Key(kXKeyPress, 100, XK_space), false},
      {"press a moment later", Key(kXKeyPress, 100, XK_space, 0, 78), true},
      {"press of another key", Key(kXKeyPress, 100, XK_Return), true},
      {"press in another window", Key(kXKeyPress, 200, XK_space), true},
      {"another release", Key(kXKeyRelease, 100, XK_space), true},
  };
  for (const NextCase& c : cases) {
    // The following event is only looked at. It would get a translation of its own when its turn
    // comes.
    const X11Translation out = TranslateXEvent(release, &c.next, kNames, windows);
    EXPECT_EQ(out.reaction, c.releaseKept ? X11Reaction::Queue : X11Reaction::Ignore) << c.what;
  }
  // With nothing waiting behind it, the release cannot be shown to belong to a repeat, so it is
  // queued.
  EXPECT_EQ(TranslateXEvent(release, nullptr, kNames, windows).reaction, X11Reaction::Queue);
  // A press is a press whatever follows it.
  const XEvent press = Key(kXKeyPress, 100, XK_space);
  // The same press serves as its own successor, so window, key and time all match. It is queued
  // all the same, because the rule applies to releases alone.
  EXPECT_EQ(TranslateXEvent(press, &press, kNames, windows).reaction, X11Reaction::Queue);
}

// Unlike a pointer press, a key sent to a disabled window does not count as the user's input
// either.
TEST(X11EventTranslation, KeysToWindowsThatTakeNoInputOrAreNotOursAreDropped) {
  FakeLookup windows;
  windows.main.input = false;
  // 100 is ours but disabled just above; 999 is unknown to the lookup.
  for (unsigned long id : {100ul, 999ul}) {
    const X11Translation out =
        TranslateXEvent(Key(kXKeyPress, id, XK_Return), nullptr, kNames, windows);
    EXPECT_EQ(out.reaction, X11Reaction::Ignore) << id;
    EXPECT_FALSE(out.input) << id;
  }
}

// The detail says how the focus came to the window, and the translation decides by it: the same
// window is queued for NotifyNonlinear and ignored for NotifyPointer and NotifyInferior.
XEvent Focus(unsigned long window, int detail) {
  XEvent event{};
  event.type = kXFocusIn;
  event.xfocus.window = window;
  event.xfocus.detail = detail;
  return event;
}

// The message type and the protocol are separate arguments so that a case can get either one
// wrong. Format 32 means the data is read as longs, with the protocol in the first.
XEvent Protocol(unsigned long window, unsigned long type, unsigned long protocol) {
  XEvent event{};
  event.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(protocol);
  return event;
}

// Only the window is set, because the expected reaction depends on nothing else: the root means a
// screen change, one of our windows means nothing.
XEvent Configure(unsigned long window) {
  XEvent event{};
  event.type = ConfigureNotify;
  event.xconfigure.window = window;
  return event;
}

// Map and unmap events are different structures in the union, so the id goes into the member that
// fits the type.
XEvent Map(int type, unsigned long window) {
  XEvent event{};
  event.type = type;
  if (type == MapNotify) {
    event.xmap.window = window;
  } else {
    event.xunmap.window = window;
  }
  return event;
}

// Names the property that changed, not its new value. The value would have to be read from the
// server, which is why the expected reaction is to watch and not a finished answer.
XEvent Property(unsigned long window, unsigned long atom) {
  XEvent event{};
  event.type = PropertyNotify;
  event.xproperty.window = window;
  event.xproperty.atom = atom;
  return event;
}

// A message must match in both its type and its protocol: wmDeleteWindow under type 99 is ignored,
// and so is protocol 99 under wmProtocols. Where nothing is queued, NoMoreEvents just fills the
// kind column and is not compared.
TEST(X11EventTranslation, WindowAndDesktopNotifications) {
  struct NoticeCase {
    const char* what;
    XEvent event;
    X11Reaction reaction;
    HostEventKind kind;  // when queued
    unsigned long window;
  };
  const NoticeCase cases[] = {
      {"focus from the window manager", Focus(100, NotifyNonlinear), X11Reaction::Queue,
       HostEventKind::FocusIn, 100},
      {"focus to the window under the pointer", Focus(100, NotifyPointer), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"focus back from a child", Focus(100, NotifyInferior), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"focus of another program's window", Focus(999, NotifyNonlinear), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"close", Protocol(200, kNames.wmProtocols, kNames.wmDeleteWindow), X11Reaction::Queue,
       HostEventKind::CloseRequest, 200},
      {"close of another program's window",
       Protocol(999, kNames.wmProtocols, kNames.wmDeleteWindow), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"liveness probe", Protocol(100, kNames.wmProtocols, kNames.netWmPing),
       X11Reaction::AnswerPing, HostEventKind::NoMoreEvents, 100},
      {"probe for another program", Protocol(999, kNames.wmProtocols, kNames.netWmPing),
       X11Reaction::Ignore, HostEventKind::NoMoreEvents, 0},
      {"another protocol", Protocol(100, kNames.wmProtocols, 99), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"another message", Protocol(100, 99, kNames.wmDeleteWindow), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"monitors changed", Configure(kRoot), X11Reaction::ScreenChanged,
       HostEventKind::NoMoreEvents, 0},
      {"our window moved", Configure(100), X11Reaction::Ignore, HostEventKind::NoMoreEvents, 0},
      {"mapped", Map(MapNotify, 100), X11Reaction::WatchRestore, HostEventKind::NoMoreEvents, 100},
      {"unmapped", Map(UnmapNotify, 200), X11Reaction::WatchRestore, HostEventKind::NoMoreEvents,
       200},
      {"another program's window mapped", Map(MapNotify, 999), X11Reaction::Ignore,
       HostEventKind::NoMoreEvents, 0},
      {"WM_STATE", Property(100, kNames.wmState), X11Reaction::WatchRestore,
       HostEventKind::NoMoreEvents, 100},
      {"_NET_WM_STATE", Property(100, kNames.netWmState), X11Reaction::WatchRestore,
       HostEventKind::NoMoreEvents, 100},
      {"another property", Property(100, 99), X11Reaction::Ignore, HostEventKind::NoMoreEvents, 0},
  };
  // One lookup serves all the cases, as none of them changes it.
  FakeLookup windows;
  for (const NoticeCase& c : cases) {
    const X11Translation out = TranslateXEvent(c.event, nullptr, kNames, windows);
    EXPECT_EQ(out.reaction, c.reaction) << c.what;
    // None of these notices comes from the user's hand, so even a queued focus or close must not
    // count as input.
    EXPECT_FALSE(out.input) << c.what;
    // These two reactions concern no window of ours, so the 0 in their window column is not
    // checked.
    if (c.reaction == X11Reaction::Ignore || c.reaction == X11Reaction::ScreenChanged) {
      continue;
    }
    // The result names the window twice, by X id and by pointer, and both must mean the same one.
    EXPECT_EQ(out.window, c.window) << c.what;
    EXPECT_EQ(out.event.window, windows.WindowOf(c.window)) << c.what;
    if (c.reaction == X11Reaction::Queue) {
      EXPECT_EQ(out.event.kind, c.kind) << c.what;
    }
  }
}

// The damaged rectangle is handed on unchanged, in the window's own coordinates, beside the
// reaction and not inside a queued event.
TEST(X11EventTranslation, ExposeRepaintsItsRectangleOfOurWindowsOnly) {
  FakeLookup windows;
  XEvent event{};
  event.type = kXExpose;
  event.xexpose.window = 200;
  event.xexpose.x = 3;
  event.xexpose.y = 4;
  event.xexpose.width = 50;
  event.xexpose.height = 60;
  const X11Translation out = TranslateXEvent(event, nullptr, kNames, windows);
  EXPECT_EQ(out.reaction, X11Reaction::Repaint);
  EXPECT_EQ(out.window, 200u);
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.y, 4);
  EXPECT_EQ(out.width, 50);
  EXPECT_EQ(out.height, 60);
  // The same rectangle on a foreign window shows that the id alone decides.
  event.xexpose.window = 999;
  EXPECT_EQ(TranslateXEvent(event, nullptr, kNames, windows).reaction, X11Reaction::Ignore);
}

}  // namespace
