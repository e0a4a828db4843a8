// The X11 host on a real X server: the display that DISPLAY names, without a window manager
// (run-x11-tests.sh starts it). Pointer input is real input, made with xdotool.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11WindowHost.h"

// X's headers last: their macros (None, Bool, Status, ...) clash with names in those above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/X11Display.h"

namespace {

using namespace std::chrono_literals;

// Runs the host against a live X server and checks both directions: what the server shows or
// stores for a window, and which events the host reports for real input. Tests share the host's
// own connection, so their requests and the host's reach the server in one order, and XSync waits
// until it has handled them. A body usually creates a window with Shown, causes input through
// xdotool, then takes events with Collect or Drain. Windows are locals of the test bodies and so
// are destroyed before the host, which the fixture owns.
class X11HostTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so bodies use host_ and display_
  // unchecked.
  void SetUp() override {
    host_ = X11WindowHost::Open();
    ASSERT_TRUE(host_) << "no X display";
    display_ = host_->Connection().Get();
  }

  // The position and size arguments override those in `params`. The XSync after Show means the
  // server has handled the requests before a test sends input or reads pixels.
  std::unique_ptr<NativeWindow> Shown(int left, int top, int width, int height,
                                      HostWindowParams params = {}) {
    params.left = left;
    params.top = top;
    params.clientWidth = width;
    params.clientHeight = height;
    auto window = host_->CreateNativeWindow(params);
    window->Show();
    XSync(display_, False);
    return window;
  }

  // The cast is to a reference, so a window of another class throws std::bad_cast instead of
  // giving a null.
  static unsigned long Id(const std::unique_ptr<NativeWindow>& window) {
    return dynamic_cast<X11NativeWindow&>(*window).Id();
  }

  // Takes events until `done` says so, or a few seconds have passed.
  std::vector<HostEvent> Collect(const std::function<bool(const std::vector<HostEvent>&)>& done) {
    // On a timeout the events gathered so far are returned, so callers check the count before
    // indexing. `done` is asked before each poll, and events beyond what it wanted stay with the
    // host for the next call.
    std::vector<HostEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done(events) && std::chrono::steady_clock::now() < deadline) {
      HostEvent event;
      if (host_->PollEvent(event)) {
        // Other kinds are still taken from the host but dropped, so pointer motion between clicks
        // doesn't disturb the counts.
        if (event.kind == HostEventKind::PointerPress ||
            event.kind == HostEventKind::PointerRelease || event.kind == HostEventKind::Quit ||
            event.kind == HostEventKind::CloseRequest) {
          events.push_back(event);
        }
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    return events;
  }
  // Counts whatever Collect keeps, so quit and close requests count as well as buttons.
  std::vector<HostEvent> CollectButtons(std::size_t count) {
    return Collect(
        [count](const std::vector<HostEvent>& events) { return events.size() >= count; });
  }
  // Lets the host take everything the server has sent so far (the input of an xdotool that has
  // ended included); the pointer events among it are returned.
  std::vector<HostEvent> Drain() {
    // The round trip brings in everything the server sent before its reply, so an empty poll
    // afterwards means nothing is left, without waiting for a timeout.
    XSync(display_, False);
    std::vector<HostEvent> events;
    HostEvent event;
    while (host_->PollEvent(event)) {
      if (event.kind == HostEventKind::PointerPress ||
          event.kind == HostEventKind::PointerRelease) {
        events.push_back(event);
      }
    }
    return events;
  }

  // std::system waits for xdotool to end, so its input has been made when this returns. A failed
  // ASSERT leaves only this function, and the calling test goes on.
  static void Xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }

  // The colour the server shows at a window point, as 0xRRGGBB with 8 bits per channel.
  std::uint32_t ShownColour(unsigned long window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
      // The top byte is set, so this can't equal a 24-bit colour and the comparison fails.
      return 0xDEADBEEF;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // Moves the channel down to bit 0 and brings it to 8 bits. With a red mask of 0xF800, full red
    // is 0x1F in 5 bits and becomes 0xF8; a 10-bit 0x3FF loses its low two bits and becomes 0xFF.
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

  // What the server's depth can hold of a colour: the top bits of each channel.
  std::uint32_t Representable(std::uint32_t rgb) {
    const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    // Clears the bits that ShownColour leaves at zero for a narrow channel: with 5 bits the mask
    // is 0xF8, so 0x34 becomes 0x30. The limit of 8 keeps the shift from going negative on deeper
    // channels.
    auto keep = [](std::uint32_t value, unsigned long mask) {
      const int bits = std::min(std::popcount(mask), 8);
      return value & (0xFFu << (8 - bits)) & 0xFF;
    };
    return keep(rgb >> 16, visual->red_mask) << 16 | keep(rgb >> 8, visual->green_mask) << 8 |
           keep(rgb, visual->blue_mask);
  }

  // display_ is borrowed from host_ and is not closed here.
  std::unique_ptr<X11WindowHost> host_;
  Display* display_ = nullptr;
};

TEST_F(X11HostTest, PresentedPixelsAreShownAndComeBackAfterTheWindowWasCovered) {
  // One colour per stripe; the alpha byte is ignored.
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x80C0E0};
  constexpr int kStripe = 10;
  constexpr int kWidth = kStripe * 6;
  constexpr int kHeight = 20;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pixels[y * kWidth + x] = 0xAB000000u | colours[x / kStripe];
    }
  }
  auto window = Shown(20, 20, kWidth, kHeight);
  window->Present(pixels.data(), kWidth, kHeight);
  XSync(display_, False);
  const unsigned long id = Id(window);
  // Samples the middle of each stripe, at x = 5, 15 and so on up to 55.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ShownColour(id, i * kStripe + 5, 10), Representable(colours[i])) << "stripe " << i;
  }

  // Another window over it, then gone: the host puts its kept pixels back by itself.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  // The cover spans 200 x 100 from the screen's corner, so it hides the whole 60 x 20 window at
  // 20,20.
  const Window cover =
      XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  XSync(display_, False);
  // The first stripe is red, so black here proves it was hidden and that the later match comes
  // from a redraw.
  EXPECT_EQ(ShownColour(id, 5, 10), 0u);
  XDestroyWindow(display_, cover);
  XSync(display_, False);
  // The host learns of the uncovered area from events, so it must be polled before the pixels are
  // read again.
  Drain();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ShownColour(id, i * kStripe + 5, 10), Representable(colours[i])) << "stripe " << i;
  }
}

TEST_F(X11HostTest, ButtonsCarryTheServersTimeAndTheWheelIsNotReported) {
  auto window = Shown(40, 40, 100, 80);
  // Buttons 4 to 7 are the wheel, mixed in between the real buttons so that a reported wheel click
  // would upset the expected order. Screen point 70,65 in a window at 40,40 is 30,25.
  Xdotool("mousemove 70 65 click 1 click 4 click 2 click 5 click 3 click 6 click 7");
  std::vector<HostEvent> events = CollectButtons(6);
  for (const HostEvent& late : Drain()) {
    events.push_back(late);  // nothing more may come: the wheel's clicks are not reported
  }
  struct Expected {
    HostEventKind kind;
    HostButton button;
  };
  const Expected expected[] = {
      {HostEventKind::PointerPress, HostButton::Left},
      {HostEventKind::PointerRelease, HostButton::Left},
      {HostEventKind::PointerPress, HostButton::Middle},
      {HostEventKind::PointerRelease, HostButton::Middle},
      {HostEventKind::PointerPress, HostButton::Right},
      {HostEventKind::PointerRelease, HostButton::Right},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].button, expected[i].button) << i;
    EXPECT_EQ(events[i].window, window.get()) << i;
    EXPECT_EQ(events[i].x, 30) << i;
    EXPECT_EQ(events[i].y, 25) << i;
    if (i > 0) {
      // Equal times pass, as a press and its release may fall in the same millisecond.
      EXPECT_LE(events[i].timeMs - events[i - 1].timeMs, 60000u) << "time goes forward " << i;
    }
  }
  // Zero is X's CurrentTime, which would mean that no server time had reached the event.
  EXPECT_NE(events.front().timeMs, 0u);
}

TEST_F(X11HostTest, ADisabledWindowTakesNoInputAndSaysSo) {
  auto window = Shown(40, 40, 100, 80);
  window->SetInputEnabled(false);
  XSync(display_, False);
  // Reads the hints back from the server, null when the window has none; the caller frees them.
  XWMHints* hints = XGetWMHints(display_, Id(window));
  ASSERT_NE(hints, nullptr);
  // The `input` field counts only when this flag is set.
  EXPECT_TRUE(hints->flags & InputHint);
  EXPECT_EQ(hints->input, False);
  XFree(hints);

  Xdotool("mousemove 70 65 click 1 click 3");
  EXPECT_TRUE(Drain().empty());
  window->SetInputEnabled(true);
  // The pointer still rests on the window from the earlier move.
  Xdotool("click 1");
  const std::vector<HostEvent> events = CollectButtons(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, HostEventKind::PointerPress);
  EXPECT_EQ(events[0].button, HostButton::Left);
}

// X keeps every input of a press for the window where it began; the program's model sends a
// release to the window under the pointer unless a window holds the capture.
TEST_F(X11HostTest, AReleaseGoesWhereThePointerIsUnlessTheWindowCapturedIt) {
  struct Case {
    const char* name;
    int button;  // xdotool's number
    bool capture;
    bool toSecond;  // the release belongs to the window under the pointer
  };
  const Case cases[] = {
      {"right press, released over the other window", 3, false, true},
      {"middle press, released over the other window", 2, false, true},
      {"left press with capture", 1, true, false},
  };
  // The windows don't overlap: they span x from 10 to 109 and from 200 to 299, so 60 is over the
  // first and 250 over the second.
  auto first = Shown(10, 10, 100, 100);
  auto second = Shown(200, 10, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Press and release are separate xdotool runs, so the capture can be taken while the button is
    // held.
    Xdotool("mousemove 60 60 mousedown " + std::to_string(c.button));
    std::vector<HostEvent> events = CollectButtons(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, first.get());
    if (c.capture) {
      first->CapturePointer();
    }
    Xdotool("mousemove 250 60 mouseup " + std::to_string(c.button));
    events = CollectButtons(1);
    if (c.capture) {
      first->ReleasePointer();
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, HostEventKind::PointerRelease);
    if (c.toSecond) {
      EXPECT_EQ(events[0].window, second.get());
      // Relative to the second window: 250 - 200 and 60 - 10.
      EXPECT_EQ(events[0].x, 50);
      EXPECT_EQ(events[0].y, 50);
    } else {
      EXPECT_EQ(events[0].window, first.get());
      // A captured release keeps the first window's coordinates, 250 - 10, even though that lies
      // beyond its width of 100.
      EXPECT_EQ(events[0].x, 240);
      EXPECT_EQ(events[0].y, 50);
    }
  }
}

TEST_F(X11HostTest, QuitComesBehindInputAlreadyWaiting) {
  auto window = Shown(40, 40, 100, 80);
  Xdotool("mousemove 70 65 click 1");
  XSync(display_, False);  // the click's events are on their way to the host by now
  // Posted before the host has been polled for the click, so the order below shows that quitting
  // doesn't overtake input.
  host_->PostQuit();
  const std::vector<HostEvent> events = CollectButtons(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, HostEventKind::PointerPress);
  EXPECT_EQ(events[1].kind, HostEventKind::PointerRelease);
  EXPECT_EQ(events[2].kind, HostEventKind::Quit);
  // Quit concerns the whole program, so it names no window.
  EXPECT_EQ(events[2].window, nullptr);
}

TEST_F(X11HostTest, TheWindowManagersDeleteRequestIsACloseRequest) {
  auto window = Shown(40, 40, 100, 80);
  // Builds the message a window manager sends when the user closes a window: WM_PROTOCOLS, with
  // the delete atom first and a time second. Format 32 makes the data an array of longs.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Id(window);
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, X delivers the event to the client that created the window, here the
  // host itself.
  XSendEvent(display_, Id(window), False, NoEventMask, &event);
  XSync(display_, False);
  const std::vector<HostEvent> events = CollectButtons(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, HostEventKind::CloseRequest);
  EXPECT_EQ(events[0].window, window.get());
}

TEST_F(X11HostTest, AModalWindowNamesItsOwnerAndATitleOutsideLatin1IsUtf8) {
  auto owner = Shown(10, 10, 100, 100);
  HostWindowParams params;
  // In Windows code page 1252, 0xF1 is n with a tilde and 0x80 the euro sign, which Latin-1 lacks.
  // They become C3 B1 and E2 82 AC in UTF-8.
  params.title = "Dise\xF1o \x80";
  params.owner = owner.get();
  params.modal = true;
  // The dialog is never shown, so the properties below must be in place from its creation.
  auto dialog = host_->CreateNativeWindow(params);
  XSync(display_, False);
  const X11Display& connection = host_->Connection();

  Window transientFor = 0;
  ASSERT_TRUE(XGetTransientForHint(display_, Id(dialog), &transientFor));
  EXPECT_EQ(transientFor, Id(owner));
  const std::vector<Atom> state =
      connection.ReadAtoms(Id(dialog), XInternAtom(display_, "_NET_WM_STATE", False));
  EXPECT_EQ(state, std::vector<Atom>{XInternAtom(display_, "_NET_WM_STATE_MODAL", False)});
  const std::vector<Atom> type =
      connection.ReadAtoms(Id(dialog), XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False));
  EXPECT_EQ(type, std::vector<Atom>{XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False)});

  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  // Both the newer and the older title property must hold the same UTF-8 text.
  for (const Atom property : {XInternAtom(display_, "_NET_WM_NAME", False), XA_WM_NAME}) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 64 is in 32-bit units, so up to 256 bytes are read, enough for the 11
    // expected.
    ASSERT_EQ(XGetWindowProperty(display_, Id(dialog), property, 0, 64, False, AnyPropertyType,
                                 &actualType, &format, &count, &after, &data),
              Success);
    EXPECT_EQ(actualType, utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Dise\xC3\xB1o \xE2\x82\xAC");
    XFree(data);
  }
}

}  // namespace
