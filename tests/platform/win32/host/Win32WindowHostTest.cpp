// What only the Win32 window host does, against real user32 windows (under Wine in this build's
// test run). The contract it shares with the other hosts is WindowHostConformance.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Win32NativeWindow.h"
#include "platform/win32/Win32WindowHost.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Packs a position as mouse messages carry it, x in the low word and y in the high one. Narrowing
// to 16 bits first keeps the sign bits of a negative x out of y: (-7, -300) becomes 0xFFF9 and
// 0xFED4, together 0xFED4FFF9.
LPARAM Point(int x, int y) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                             static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

// Each test gets a fixture of its own and so a fresh host. Windows are locals of the test body and
// are destroyed before host_, which has to outlive them.
class Win32WindowHostTest : public testing::Test {
 protected:
  std::unique_ptr<Win32NativeWindow> Make(int left, int top, int width, int height,
                                          NativeWindow* owner = nullptr,
                                          const std::string& title = "Duarelle") {
    HostWindowParams params;
    params.title = title;
    params.left = left;
    params.top = top;
    params.clientWidth = width;
    params.clientHeight = height;
    params.owner = owner;
    std::unique_ptr<NativeWindow> window = host_.CreateNativeWindow(params);
    // Ownership passes to a pointer of the concrete type, which the tests need for Handle(). The
    // unchecked cast relies on this host making Win32NativeWindow objects.
    return std::unique_ptr<Win32NativeWindow>(static_cast<Win32NativeWindow*>(window.release()));
  }

  // Every event the host has ready once the messages already sent or posted are handled.
  std::vector<HostEvent> Drain() {
    std::vector<HostEvent> events;
    HostEvent event;
    while (host_.PollEvent(event))
      events.push_back(event);
    return events;
  }

  // Handles what the system still sends until nothing has come for a while: a window manager
  // answers an iconify or a restore later, through Wine. Every event that brought.
  std::vector<HostEvent> Settle() {
    std::vector<HostEvent> events;
    // `quiet` counts silent rounds in a row, and any event or wake-up sets it back to 0. Four
    // rounds of 50 ms mean about 200 ms of silence ends the wait; the limit of 100 rounds stops it
    // when messages never cease.
    for (int round = 0, quiet = 0; round < 100 && quiet < 4; ++round) {
      const std::vector<HostEvent> more = Drain();
      events.insert(events.end(), more.begin(), more.end());
      // With no handles to wait on, this wakes only for new input or after 50 ms. The queue is
      // drained before it, since messages already seen by an earlier peek would not wake it.
      const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      quiet = woken == WAIT_TIMEOUT && more.empty() ? quiet + 1 : 0;
    }
    return events;
  }

  // Events of other kinds are taken off the queue and lost, so a test that needs two kinds from
  // the same step must call Drain() once and sort them itself.
  std::vector<HostEvent> DrainKind(HostEventKind kind) {
    std::vector<HostEvent> kept;
    for (const HostEvent& event : Drain()) {
      if (event.kind == kind)
        kept.push_back(event);
    }
    return kept;
  }

  static std::string Text(HWND handle) {
    char text[256] = {};
    GetWindowTextA(handle, text, sizeof(text));
    return text;
  }

  Win32WindowHost host_;
};

TEST_F(Win32WindowHostTest, WindowsAreFramelessPopupsOwnedByTheApplicationWindow) {
  auto main = Make(40, 30, 435, 299);
  auto about = Make(60, 50, 434, 299, main.get(), "About");
  // The raw handle is kept because it is checked again after the window object is gone.
  HWND handle = main->Handle();
  ASSERT_TRUE(IsWindow(handle));
  EXPECT_FALSE(IsWindowVisible(handle)) << "made hidden";

  const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION already contains WS_BORDER and WS_DLGFRAME; comparing the masked value with 0
  // demands that every one of these bits is clear.
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_SYSMENU), 0);
  EXPECT_EQ(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0)
      << "only the application window has a taskbar button";
  EXPECT_EQ(GetClassLongPtrA(handle, GCL_STYLE) & CS_DBLCLKS, 0u)
      << "double clicks are the toolkit's to tell";

  // A window made without an owner is given the application window as its owner, while one with an
  // owner keeps that one. The application window itself has none, which is what lets the taskbar
  // show a button for it.
  EXPECT_EQ(GetWindow(handle, GW_OWNER), host_.ApplicationWindow());
  EXPECT_EQ(GetWindow(about->Handle(), GW_OWNER), handle);
  EXPECT_EQ(Text(host_.ApplicationWindow()), "Duarelle") << "the taskbar label";
  EXPECT_EQ(Text(about->Handle()), "About");
  EXPECT_EQ(GetWindow(host_.ApplicationWindow(), GW_OWNER), nullptr);

  // Without a frame the client area is the whole window, so the size asked for comes back
  // unchanged.
  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 435);
  EXPECT_EQ(client.bottom, 299);
  EXPECT_EQ(main->Position().x, 40);
  EXPECT_EQ(main->Position().y, 30);

  main->SetBounds(100, 120, 200, 150);
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 150);
  EXPECT_EQ(main->Position().x, 100);
  EXPECT_EQ(main->Position().y, 120);

  // A window is gone with its object, and the host stops speaking for it.
  about.reset();
  // The owned window went first: the system destroys owned windows along with their owner, which
  // would take the handle from under the `about` object.
  main.reset();
  EXPECT_FALSE(IsWindow(handle));
  // With no main window left, a close request has nothing to name. The empty queue also shows that
  // no earlier event still points to a destroyed window.
  SendMessageA(host_.ApplicationWindow(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(Drain().empty());
}

// This test program carries no icon resource, so the toolkit's pictures must stand in.
TEST_F(Win32WindowHostTest, WithoutAnIconResourceTheToolkitsPicturesMarkTheTaskbarButton) {
  // The parameters are filled in here because Make() passes no icon.
  HostWindowParams params;
  params.title = "Duarelle";
  params.clientWidth = 100;
  params.clientHeight = 100;
  // Two sizes are offered so that the host has to choose, 32 for the big icon and 16 for the small
  // one. Only the sizes are checked, not the colours.
  params.icon.push_back({16, 16, std::vector<std::uint32_t>(16 * 16, 0xFFFF0000u)});
  params.icon.push_back({32, 32, std::vector<std::uint32_t>(32 * 32, 0xFF00FF00u)});
  const std::unique_ptr<NativeWindow> window = host_.CreateNativeWindow(params);

  const auto iconSize = [&](WPARAM which) {
    auto icon =
        reinterpret_cast<HICON>(SendMessageA(host_.ApplicationWindow(), WM_GETICON, which, 0));
    ICONINFO info{};
    // A missing icon reads as 0 by 0, so the expectations below fail with a plain message.
    if (!icon || !GetIconInfo(icon, &info))
      return SIZE{0, 0};
    BITMAP colour{};
    GetObjectA(info.hbmColor, sizeof(colour), &colour);
    // GetIconInfo hands out copies of both bitmaps, which the caller must delete. The icon still
    // belongs to the window and is left alone.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return SIZE{colour.bmWidth, colour.bmHeight};
  };
  EXPECT_EQ(iconSize(ICON_BIG).cx, 32);
  EXPECT_EQ(iconSize(ICON_BIG).cy, 32);
  EXPECT_EQ(iconSize(ICON_SMALL).cx, 16);
  EXPECT_EQ(iconSize(ICON_SMALL).cy, 16);
}

TEST_F(Win32WindowHostTest, PaintingBeforeAnyPixelsAsksForThem) {
  auto window = Make(50, 50, 20, 20);
  window->Show();
  // UpdateWindow has a pending paint handled at once, so the Expose event is queued before the
  // drain. Showing and painting together must yield just one.
  UpdateWindow(window->Handle());
  const std::vector<HostEvent> exposes = DrainKind(HostEventKind::Expose);
  ASSERT_EQ(exposes.size(), 1u);
  EXPECT_EQ(exposes[0].window, window.get());
}

TEST_F(Win32WindowHostTest, PointerMessagesBecomeRawEvents) {
  struct Case {
    UINT message;
    HostEventKind kind;
    HostButton button;
    int x;
    int y;
  };
  // The button in the PointerMove rows only fills the field and is not compared.
  const Case cases[] = {
      {WM_LBUTTONDOWN, HostEventKind::PointerPress, HostButton::Left, 23, 49},
      {WM_LBUTTONUP, HostEventKind::PointerRelease, HostButton::Left, 412, 298},
      {WM_RBUTTONDOWN, HostEventKind::PointerPress, HostButton::Right, 0, 0},
      {WM_RBUTTONUP, HostEventKind::PointerRelease, HostButton::Right, 5, 6},
      {WM_MBUTTONDOWN, HostEventKind::PointerPress, HostButton::Middle, 7, 8},
      {WM_MBUTTONUP, HostEventKind::PointerRelease, HostButton::Middle, 9, 10},
      {WM_MOUSEMOVE, HostEventKind::PointerMove, HostButton::Left, 100, 200},
      // Under capture the pointer may be left of or above the window.
      {WM_MOUSEMOVE, HostEventKind::PointerMove, HostButton::Left, -7, -300},
      {WM_LBUTTONUP, HostEventKind::PointerRelease, HostButton::Left, -1, 1000},
  };
  auto window = Make(50, 50, 435, 299);
  // Whatever creating the window queued is thrown away, so that each case below can demand exactly
  // one event.
  Drain();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message << std::dec << " at "
                                    << c.x << "," << c.y);
    // The window belongs to this thread, so the call runs its window procedure before returning
    // and the event is ready to drain. The wParam carries no button flags: the button has to come
    // from the message itself.
    SendMessageA(window->Handle(), c.message, 0, Point(c.x, c.y));
    const std::vector<HostEvent> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].window, window.get());
    if (c.kind != HostEventKind::PointerMove) {
      EXPECT_EQ(events[0].button, c.button);
    }
    // The packed words must be read back as signed: 0xFFF9 is -7, not 65529.
    EXPECT_EQ(events[0].x, c.x);
    EXPECT_EQ(events[0].y, c.y);
  }
}

TEST_F(Win32WindowHostTest, KeyMessagesBecomeKeyEvents) {
  struct Case {
    UINT message;
    WPARAM virtualKey;
    HostEventKind kind;
    HostKey key;
  };
  // Enter and Space are tried in both directions. A letter has no host key of its own and must
  // still arrive, as Other.
  const Case cases[] = {
      {WM_KEYDOWN, VK_RETURN, HostEventKind::KeyPress, HostKey::Enter},
      {WM_KEYUP, VK_RETURN, HostEventKind::KeyRelease, HostKey::Enter},
      {WM_KEYDOWN, VK_SPACE, HostEventKind::KeyPress, HostKey::Space},
      {WM_KEYUP, VK_SPACE, HostEventKind::KeyRelease, HostKey::Space},
      {WM_KEYDOWN, VK_ESCAPE, HostEventKind::KeyPress, HostKey::Escape},
      {WM_KEYDOWN, VK_TAB, HostEventKind::KeyPress, HostKey::Tab},
      {WM_KEYDOWN, 'A', HostEventKind::KeyPress, HostKey::Other},
  };
  auto window = Make(50, 50, 100, 100);
  Drain();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "message 0x" << std::hex << c.message << " key 0x" << c.virtualKey);
    // The lParam of 1 is a repeat count of one, with the other key-state bits clear.
    SendMessageA(window->Handle(), c.message, c.virtualKey, 1);
    const std::vector<HostEvent> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].window, window.get());
    EXPECT_EQ(events[0].key, c.key);
  }
}

// What the system sends when a window moves to a screen of another density.
TEST_F(Win32WindowHostTest, ADensityChangeTakesTheSuggestedRectangleAndTellsTheToolkit) {
  auto window = Make(50, 60, 435, 299);
  window->Show();
  // Solid red in the 0x00RRGGBB layout, so that the check at the end can tell these pixels from an
  // unpainted area.
  const std::vector<std::uint32_t> pixels(435 * 299, 0x00FF0000u);
  window->Present(pixels.data(), 435, 299);
  Drain();
  // 144 against the usual 96 is a factor of 1.5: 435 by 299 grows to 652.5 by 448.5, rounded up
  // here to 653 by 449. The right and bottom edges are exclusive, hence the sums.
  RECT suggested{40, 30, 40 + 653, 30 + 449};
  // The low and high words of wParam carry the horizontal and vertical density. Passing the
  // address of a local is fine because SendMessage returns only after the message is handled.
  SendMessageA(window->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT outer{};
  GetWindowRect(window->Handle(), &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(outer.right - outer.left, 653);
  EXPECT_EQ(outer.bottom - outer.top, 449);
  // The event repeats the rectangle the window has already taken, so the toolkit can lay itself
  // out without asking for it.
  const std::vector<HostEvent> changes = DrainKind(HostEventKind::DpiChanged);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].window, window.get());
  EXPECT_EQ(changes[0].dpi, 144);
  EXPECT_EQ(changes[0].x, 40);
  EXPECT_EQ(changes[0].y, 30);
  EXPECT_EQ(changes[0].width, 653);
  EXPECT_EQ(changes[0].height, 449);
  // Until the toolkit has drawn it anew, the old pixels cover the larger window.
  UpdateWindow(window->Handle());
  HDC dc = GetDC(window->Handle());
  // The point (640, 440) lies outside the old 435 by 299 picture but inside the new 653 by 449
  // window. It is red only if the old pixels were stretched; an unscaled copy would not reach it.
  const COLORREF corner = GetPixel(dc, 640, 440);
  ReleaseDC(window->Handle(), dc);
  EXPECT_EQ(corner, RGB(255, 0, 0));
}

TEST_F(Win32WindowHostTest, ScreensListThePrimaryFirstAtTheDesktopsOrigin) {
  const std::vector<HostScreen> screens = host_.Screens();
  ASSERT_FALSE(screens.empty());
  // The primary screen's top left corner is the origin of desktop coordinates, so other screens
  // may lie at negative positions but this one is at (0, 0).
  EXPECT_EQ(screens[0].left, 0);
  EXPECT_EQ(screens[0].top, 0);
  EXPECT_EQ(screens[0].width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screens[0].height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(screens[0].dpi, 0);
  // The work area is the system's: the primary less the taskbar, where windows are placed.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(screens[0].workLeft, work.left);
  EXPECT_EQ(screens[0].workTop, work.top);
  // The system gives edges and the host gives sizes, so the width is the difference: a work area
  // from 0 to 1920 is 1920 wide.
  EXPECT_EQ(screens[0].workWidth, work.right - work.left);
  EXPECT_EQ(screens[0].workHeight, work.bottom - work.top);
  const HostScreen primary = host_.PrimaryScreen();
  EXPECT_EQ(primary.width, screens[0].width);
  EXPECT_EQ(primary.dpi, screens[0].dpi);
}

TEST_F(Win32WindowHostTest, PostedPointerMessageCarriesItsMessageTime) {
  auto window = Make(50, 50, 100, 100);
  Drain();
  // Posted, not sent, because the system stamps a time on a message when it is queued.
  PostMessageA(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 4));
  MSG peeked{};
  // PM_NOREMOVE reads the time stamp and leaves the message in place for the host to take in the
  // drain below. Removing it here would leave no press to find.
  ASSERT_TRUE(PeekMessageA(&peeked, window->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  const std::vector<HostEvent> presses = DrainKind(HostEventKind::PointerPress);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].timeMs, static_cast<std::uint32_t>(peeked.time));
}

// Close from the taskbar button reaches the application window and means the main window.
TEST_F(Win32WindowHostTest, TheTaskbarsCloseRequestMeansTheMainWindow) {
  auto main = Make(50, 50, 100, 100);
  // The second window makes the answer a real choice: the event must name the main window, not the
  // newest one.
  auto about = Make(60, 60, 100, 100, main.get(), "About");
  Drain();

  SendMessageA(host_.ApplicationWindow(), WM_CLOSE, 0, 0);
  const std::vector<HostEvent> closes = DrainKind(HostEventKind::CloseRequest);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].window, main.get());
  // The system's default handling of WM_CLOSE would destroy the window, so the host has to turn it
  // into a request and keep the window.
  EXPECT_TRUE(IsWindow(host_.ApplicationWindow()));
}

TEST_F(Win32WindowHostTest, FocusIsReportedOncePerActivation) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    std::size_t focusEvents;
  };
  // The system's activation also moves the keyboard focus: both say the same once.
  const Case cases[] = {
      {"activated", WM_ACTIVATE, WA_ACTIVE, 1},
      {"activated by a click", WM_ACTIVATE, WA_CLICKACTIVE, 1},
      {"focus alone", WM_SETFOCUS, 0, 1},
      {"deactivated", WM_ACTIVATE, WA_INACTIVE, 0},
  };
  // Hidden windows: no window manager takes part.
  auto main = Make(50, 50, 100, 100);
  auto about = Make(80, 80, 100, 100, main.get(), "About");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with the focus nowhere. Otherwise the window could still hold it from the
    // case before, and an activation would bring no change of focus; the drain then discards what
    // this call caused.
    SetFocus(nullptr);
    Drain();
    SendMessageA(about->Handle(), c.message, c.wParam, 0);
    const std::vector<HostEvent> focus = DrainKind(HostEventKind::FocusIn);
    ASSERT_EQ(focus.size(), c.focusEvents);
    for (const HostEvent& event : focus)
      EXPECT_EQ(event.window, about.get());
  }
}

// The hidden application window stands for the application on the taskbar: it is iconified
// with it, and it is there even when nothing was shown yet.
TEST_F(Win32WindowHostTest, TheApplicationWindowIsTheTaskbarButtonOfAMinimizedApplication) {
  auto main = Make(50, 50, 100, 100);
  // Showing one window is enough for the application window to be visible too, although the test
  // never shows that one itself.
  main->Show();
  ASSERT_TRUE(IsWindowVisible(host_.ApplicationWindow())) << "it carries the taskbar button";
  host_.MinimizeApplication();
  EXPECT_TRUE(IsIconic(host_.ApplicationWindow()));
  host_.RestoreApplication();
  EXPECT_FALSE(IsIconic(host_.ApplicationWindow()));
}

TEST_F(Win32WindowHostTest, MinimizedAtTheStartTheTaskbarButtonIsThere) {
  // The window is made but not shown, so the visible taskbar button must come from minimizing
  // alone.
  auto main = Make(50, 50, 100, 100);
  host_.MinimizeApplication();
  EXPECT_TRUE(IsIconic(host_.ApplicationWindow()));
  EXPECT_TRUE(IsWindowVisible(host_.ApplicationWindow()));
}

TEST_F(Win32WindowHostTest, MinimizingFromOutsideTakesTheWholeApplication) {
  auto main = Make(50, 50, 100, 100);
  auto about = Make(80, 80, 100, 100, main.get(), "About");
  main->Show();
  about->Show();
  struct Route {
    const char* name;
    HWND target;
  };
  // The taskbar button minimizes the application window; a window manager may iconify a popup.
  const Route routes[] = {{"taskbar", host_.ApplicationWindow()}, {"popup", about->Handle()}};
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    SendMessageA(route.target, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    std::size_t minimized = 0;
    // Settle() rather than Drain(), because a late answer from the window manager could bring a
    // second report. The comparison adds 1 for each match, so the total must be exactly 1.
    for (const HostEvent& event : Settle())
      minimized += event.kind == HostEventKind::Minimized;
    EXPECT_EQ(minimized, 1u) << "the toolkit hears of it";
    EXPECT_TRUE(host_.Minimized());
    EXPECT_TRUE(IsIconic(host_.ApplicationWindow()));
    EXPECT_FALSE(IsIconic(about->Handle())) << "popups are hidden, not iconified one by one";
    EXPECT_FALSE(IsWindowVisible(main->Handle()));
    EXPECT_FALSE(IsWindowVisible(about->Handle()));
    // Whichever window was told to minimize, restoring goes through the application window. It
    // also shows both popups again, which the next route needs as its starting state.
    SendMessageA(host_.ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
    std::size_t restored = 0;
    for (const HostEvent& event : Settle())
      restored += event.kind == HostEventKind::Restored;
    EXPECT_EQ(restored, 1u);
    EXPECT_TRUE(IsWindowVisible(main->Handle()));
    EXPECT_TRUE(IsWindowVisible(about->Handle()));
  }
}

TEST(Win32StartupShowState, OnlyMinimizedWithoutActivationStartsMinimized) {
  struct Case {
    unsigned long flags;
    unsigned short show;
    HostShowState expected;
  };
  // The show value counts only when STARTF_USESHOWWINDOW is set, and that is tested as one bit:
  // added to another flag it still works, without it the result is Normal. Of the minimizing
  // values only SW_SHOWMINNOACTIVE gives Minimized; SW_SHOWMINIMIZED, SW_MINIMIZE and
  // SW_FORCEMINIMIZE give Normal.
  const Case cases[] = {
      {STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE, HostShowState::Minimized},
      {STARTF_USESHOWWINDOW, SW_SHOWMINIMIZED, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_MINIMIZE, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_FORCEMINIMIZE, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_SHOWNOACTIVATE, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_SHOWDEFAULT, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_SHOWMAXIMIZED, HostShowState::Maximized},
      {STARTF_USESHOWWINDOW, SW_SHOWNORMAL, HostShowState::Normal},
      {STARTF_USESHOWWINDOW, SW_HIDE, HostShowState::Normal},
      {STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES, SW_SHOWMINNOACTIVE, HostShowState::Minimized},
      {0, SW_SHOWMINNOACTIVE, HostShowState::Normal},
      {STARTF_USESTDHANDLES, SW_SHOWMAXIMIZED, HostShowState::Normal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowStateFromStartup(c.flags, c.show), c.expected)
        << "flags " << c.flags << ", show " << c.show;
  }
}

}  // namespace
