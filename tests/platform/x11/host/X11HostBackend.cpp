// The window host suite on the X11 host, on the server that DISPLAY names (ctest starts a private
// one, with and without a window manager). Input is the server's own, made through XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "conformance/WindowHostBackend.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11WindowHost.h"

// X's headers last: their macros (None, Bool, Status, ...) clash with names in those above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/x11/X11Display.h"

namespace {

// Plays the user for the shared suite. Fake input goes out on the host's own connection, and each
// action ends with a sync, so the server has handled it before the call returns.
class X11Driver : public WindowHostDriver {
 public:
  // The host must not be null, as its connection is read at once. That read goes through the
  // member, because the argument has already been moved from.
  explicit X11Driver(std::unique_ptr<X11WindowHost> host)
      : host_(std::move(host)), display_(host_->Connection().Get()) {}

  WindowHost& Host() override { return *host_; }

  void MovePointer(int x, int y) override {
    XTestFakeMotionEvent(display_, host_->Connection().Screen(), x, y, CurrentTime);
    XSync(display_, False);
  }
  void Press(HostButton button) override { FakeButton(Number(button), true); }
  void Release(HostButton button) override { FakeButton(Number(button), false); }
  // X reports the wheel as buttons: 4 and 5 are up and down, 6 and 7 sideways. One notch is a
  // press with its release.
  void TurnWheel() override {
    for (unsigned wheel = 4; wheel <= 7; ++wheel) {
      FakeButton(wheel, true);
      FakeButton(wheel, false);
    }
  }
  void TypeKey(HostKey key, unsigned modifiers) override {
    KeySym symbol = NoSymbol;
    switch (key) {
      case HostKey::Tab:
        symbol = XK_Tab;
        break;
      case HostKey::Enter:
        symbol = XK_Return;
        break;
      case HostKey::Escape:
        symbol = XK_Escape;
        break;
      case HostKey::Space:
        symbol = XK_space;
        break;
      case HostKey::Left:
        symbol = XK_Left;
        break;
      case HostKey::Up:
        symbol = XK_Up;
        break;
      case HostKey::Right:
        symbol = XK_Right;
        break;
      case HostKey::Down:
        symbol = XK_Down;
        break;
      case HostKey::F4:
        symbol = XK_F4;
        break;
      // Stands for any key without a name of its own.
      case HostKey::Other:
        symbol = XK_a;
        break;
    }
    // Modifiers go down before the key and come up after it in reverse order: with both set,
    // Shift, Alt, key down, key up, Alt, Shift. A modifier left down would alter all later input.
    std::vector<KeySym> held;
    if ((modifiers & kHostShift) != 0)
      held.push_back(XK_Shift_L);
    if ((modifiers & kHostAlt) != 0)
      held.push_back(XK_Alt_L);
    for (KeySym modifier : held)
      FakeKey(modifier, true);
    FakeKey(symbol, true);
    FakeKey(symbol, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
      FakeKey(*it, false);
  }

  // The hand has a connection of its own: one connection is not shared between threads.
  bool DragWhile(NativeWindow& window, int dx, int dy, const std::function<void()>& move) override {
    Display* hand = XOpenDisplay(nullptr);
    if (hand == nullptr)
      return false;
    // The id is taken before the drag, so the functions below need neither the window object nor
    // the host's connection.
    const Window id = Id(window);
    const Window root = DefaultRootWindow(hand);
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // The drag starts from where the pointer is now, in root coordinates.
    XQueryPointer(hand, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask);
    // The hand gets three actions: move the pointer, tell where the window is, and let go of the
    // left button. Screen -1 means the one the pointer is on.
    const MoveHand user{[hand](int toX, int toY) {
                          XTestFakeMotionEvent(hand, -1, toX, toY, CurrentTime);
                          XSync(hand, False);
                        },
                        [hand, id, root] {
                          int originX = 0, originY = 0;
                          Window ignored = 0;
                          // Translating the window's 0,0 to the root gives its client origin even
                          // if a window manager has put it inside a frame.
                          XTranslateCoordinates(hand, id, root, 0, 0, &originX, &originY, &ignored);
                          return HostPoint{originX, originY};
                        },
                        [hand] {
                          XTestFakeButtonEvent(hand, 1, False, CurrentTime);
                          XSync(hand, False);
                        }};
    user.DragWhile({x, y}, dx, dy, move);
    // The three functions use this connection, so it may close only once the drag is over.
    XCloseDisplay(hand);
    return true;
  }

  // As a taskbar does: through the window manager where there is one, else the request itself.
  void RequestClose(NativeWindow& window) override {
    const X11Display& connection = host_->Connection();
    if (connection.WmRunning()) {
      connection.SendToWm(Id(window), XInternAtom(display_, "_NET_CLOSE_WINDOW", False),
                          CurrentTime, 2, 0, 0, 0);
    } else {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = Id(window);
      event.xclient.message_type = connection.Atoms().wmProtocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(connection.Atoms().wmDeleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      // An empty event mask sends the message to the client that created the window.
      XSendEvent(display_, Id(window), False, NoEventMask, &event);
    }
    XSync(display_, False);
  }
  // A pager's activation where the window manager takes it, else the window is mapped again.
  void RestoreFromTaskbar(NativeWindow& main) override {
    const X11Display& connection = host_->Connection();
    // Asks for this one feature, since a window manager may run without offering it.
    if (connection.WmSupports(connection.Atoms().netActiveWindow)) {
      // Here the source, 2 for a pager, comes before the time; in the close message it comes
      // after.
      connection.SendToWm(Id(main), connection.Atoms().netActiveWindow, 2, CurrentTime, 0, 0, 0);
    } else {
      XMapWindow(display_, Id(main));
    }
    XSync(display_, False);
  }
  bool RestoresWhatWasNeverShown() const override { return host_->Connection().WmRunning(); }
  void CoverAndUncover(NativeWindow& window) override {
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the cover, which has to lie exactly over the
    // window's origin.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, host_->Connection().Screen());
    const HostPoint origin = window.Position();
    const Window cover = XCreateWindow(display_, host_->Connection().Root(), origin.x, origin.y,
                                       400, 300, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    // The cover is black, so 0 shows that it is really in front. Without this check the uncovering
    // could prove nothing.
    EXPECT_EQ(ShownColour(window, 1, 1), 0u) << "covered";
    // Removing the cover exposes the area beneath it, which is what may call for a repaint.
    XDestroyWindow(display_, cover);
    XSync(display_, False);
  }

  bool OnScreen(NativeWindow& window) override {
    return static_cast<X11NativeWindow&>(window).Viewable();
  }
  std::uint32_t ShownColour(NativeWindow& window, int x, int y) override {
    XImage* image = XGetImage(display_, Id(window), x, y, 1, 1, AllPlanes, ZPixmap);
    // The value returned here has its top byte set, so it equals no colour of the form 0x00RRGGBB.
    if (image == nullptr)
      return 0xDEADBEEF;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // Moves a channel down to bit 0 and scales it to eight bits. A five-bit red of 31 becomes 31
    // << 3 = 248; a ten-bit 1023 becomes 1023 >> 2 = 255.
    auto channel = [pixel](unsigned long mask) {
      const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
      const int bits = std::popcount(mask);
      return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    };
    const std::uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                              channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
  }
  // Gives the colour that ShownColour can read back on this screen, so the two must round alike:
  // the bits a channel lacks are cleared. With six bits of green, 0x7F becomes 0x7C.
  std::uint32_t Representable(std::uint32_t rgb) override {
    const Visual* visual = DefaultVisual(display_, host_->Connection().Screen());
    // The limit of 8 keeps the shift from going negative on deeper screens. The last mask removes
    // the neighbouring channels, which the callers' shifts leave in.
    auto keep = [](std::uint32_t value, unsigned long mask) {
      const int bits = std::min(std::popcount(mask), 8);
      return value & (0xFFu << (8 - bits)) & 0xFF;
    };
    return keep(rgb >> 16, visual->red_mask) << 16 | keep(rgb >> 8, visual->green_mask) << 8 |
           keep(rgb, visual->blue_mask);
  }
  bool HasFocus(NativeWindow& window) override {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == Id(window);
  }
  // A window manager takes each press first (its passive grab for click-to-focus) and hands it
  // on when it has handled it: with one, input has arrived once nothing more comes for a while.
  void Settle() override {
    XSync(display_, False);
    if (!host_->Connection().WmRunning())
      return;
    // The count starts at -1, so the first round never matches. Three equal counts must follow,
    // which makes at least four rounds, or 80 ms, and a newly arrived event starts the count
    // again.
    for (int queued = -1, quiet = 0; quiet < 3;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      XSync(display_, False);
      // Counts what the sync has just brought in and removes nothing, so the events are still
      // there for the host.
      const int now = XEventsQueued(display_, QueuedAlready);
      quiet = now == queued ? quiet + 1 : 0;
      queued = now;
    }
  }

 private:
  static Window Id(NativeWindow& window) { return static_cast<X11NativeWindow&>(window).Id(); }
  static unsigned Number(HostButton button) {
    switch (button) {
      case HostButton::Left:
        return 1;
      case HostButton::Middle:
        return 2;
      case HostButton::Right:
        return 3;
    }
    // Reached only by a value outside the enumeration.
    return 1;
  }
  void FakeKey(KeySym symbol, bool down) {
    // The key code comes from the server's current keyboard map, so the symbol has to be on that
    // layout.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False,
                      CurrentTime);
    XSync(display_, False);
  }
  void FakeButton(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
  }

  // Must stay declared before display_, whose initial value is read from it.
  std::unique_ptr<X11WindowHost> host_;
  Display* display_;
};

// Without a display there is no host, and a null driver says so; the driver's constructor could
// not take a null host.
std::unique_ptr<WindowHostDriver> OpenX11() {
  std::unique_ptr<X11WindowHost> host = X11WindowHost::Open();
  if (!host)
    return nullptr;
  return std::make_unique<X11Driver>(std::move(host));
}

}  // namespace

// The function is handed over and not called here, so registering the suite opens no display.
INSTANTIATE_TEST_SUITE_P(X11, WindowHostConformance,
                         testing::Values(WindowHostBackend{"X11", OpenX11}), WindowHostBackendName);
