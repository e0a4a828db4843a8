// What only the X11 host does, on a real X server: the display that DISPLAY names (ctest starts
// a private one). The host's contract shared with the other hosts is WindowHostConformance.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11WindowHost.h"

// X's headers last: their macros (None, Bool, Status, ...) clash with names in those above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/X11Display.h"

namespace {

// Each test opens its own host and reads back what the server holds through that host's
// connection.
class X11HostTest : public ::testing::Test {
 protected:
  // If no display opens, the fatal assertion keeps the test body from running, so the bodies can
  // use host_ and display_ unchecked.
  void SetUp() override {
    host_ = X11WindowHost::Open();
    ASSERT_TRUE(host_) << "no X display";
    display_ = host_->Connection().Get();
  }

  // Takes the parameters by value and overwrites place and size; anything else the caller set,
  // such as an owner, stays.
  std::unique_ptr<NativeWindow> Shown(int left, int top, int width, int height,
                                      HostWindowParams params = {}) {
    params.left = left;
    params.top = top;
    params.clientWidth = width;
    params.clientHeight = height;
    auto window = host_->CreateNativeWindow(params);
    window->Show();
    // Waits until the server has handled the requests, so that later reads see their effect.
    XSync(display_, False);
    return window;
  }

  static unsigned long Id(const std::unique_ptr<NativeWindow>& window) {
    return dynamic_cast<X11NativeWindow&>(*window).Id();
  }

  std::unique_ptr<X11WindowHost> host_;
  // Borrowed from host_, and usable only while that lives.
  Display* display_ = nullptr;
};

// The input it drops is the suite's; here the window manager is told of it too.
TEST_F(X11HostTest, ADisabledWindowSaysSoToTheWindowManager) {
  auto window = Shown(40, 40, 100, 80);
  window->SetInputEnabled(false);
  XSync(display_, False);
  XWMHints* hints = XGetWMHints(display_, Id(window));
  ASSERT_NE(hints, nullptr);
  // The input field counts only when this flag is set.
  EXPECT_TRUE(hints->flags & InputHint);
  EXPECT_EQ(hints->input, False);
  XFree(hints);

  window->SetInputEnabled(true);
  XSync(display_, False);
  hints = XGetWMHints(display_, Id(window));
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->input, True);
  XFree(hints);
}

// The dialog is never shown, so its hints must be in place from creation on.
TEST_F(X11HostTest, AModalWindowNamesItsOwnerAndATitleOutsideLatin1IsUtf8) {
  auto owner = Shown(10, 10, 100, 100);
  HostWindowParams params;
  params.title = "Dise\xF1o \x80";
  params.owner = owner.get();
  params.modal = true;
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
  // The older name property is checked as well: 0x80 is the euro sign, which Latin-1 lacks, so
  // both properties must hold UTF-8.
  for (const Atom property : {XInternAtom(display_, "_NET_WM_NAME", False), XA_WM_NAME}) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 64 counts units of four bytes, 256 bytes in all, ample for this title. Any
    // type is accepted here so that the check below can report a wrong one.
    ASSERT_EQ(XGetWindowProperty(display_, Id(dialog), property, 0, 64, False, AnyPropertyType,
                                 &actualType, &format, &count, &after, &data),
              Success);
    EXPECT_EQ(actualType, utf8);
    // 0xF1 becomes the two bytes C3 B1 and 0x80 the three bytes E2 82 AC.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Dise\xC3\xB1o \xE2\x82\xAC");
    XFree(data);
  }
}

// The desktop's work area as a window manager publishes it on the root window (_NET_WORKAREA:
// x, y, width, height per desktop; _NET_CURRENT_DESKTOP). Where no window manager runs, the
// conventions' check window stands in for one; every property is put back afterwards.
class PublishedWorkArea {
 public:
  PublishedWorkArea(Display* display, const std::vector<long>& areas, long currentDesktop)
      : display_(display),
        root_(DefaultRootWindow(display)),
        workArea_(XInternAtom(display, "_NET_WORKAREA", False)),
        desktop_(XInternAtom(display, "_NET_CURRENT_DESKTOP", False)),
        check_(XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)) {
    saved_[0] = Saved(workArea_);
    saved_[1] = Saved(desktop_);
    if (Saved(check_).empty()) {
      window_ = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
      Set(window_, check_, XA_WINDOW, {static_cast<long>(window_)});
      Set(root_, check_, XA_WINDOW, {static_cast<long>(window_)});
    }
    Set(root_, workArea_, XA_CARDINAL, areas);
    if (currentDesktop >= 0) {
      Set(root_, desktop_, XA_CARDINAL, {currentDesktop});
    } else {
      XDeleteProperty(display_, root_, desktop_);
    }
    XSync(display_, False);
  }
  ~PublishedWorkArea() {
    const Atom properties[] = {workArea_, desktop_};
    for (int i = 0; i < 2; ++i) {
      if (saved_[i].empty()) {
        XDeleteProperty(display_, root_, properties[i]);
      } else {
        Set(root_, properties[i], XA_CARDINAL, saved_[i]);
      }
    }
    if (window_ != 0) {
      XDeleteProperty(display_, root_, check_);
      XDestroyWindow(display_, window_);
    }
    XSync(display_, False);
  }
  PublishedWorkArea(const PublishedWorkArea&) = delete;
  PublishedWorkArea& operator=(const PublishedWorkArea&) = delete;

 private:
  std::vector<long> Saved(Atom property) const {
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
      const long* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + count);
    }
    if (data != nullptr) {
      XFree(data);
    }
    return values;
  }
  void Set(Window window, Atom property, Atom type, const std::vector<long>& values) const {
    XChangeProperty(display_, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
  }

  Display* display_;
  Window root_;
  Atom workArea_;
  Atom desktop_;
  Atom check_;
  Window window_ = 0;
  std::vector<long> saved_[2];
};

// Each monitor's work area is the published one of the current desktop, cut to the monitor. The
// published area's left and top are not at the screen's, so that a width or height taken for the
// right or bottom edge shows.
TEST_F(X11HostTest, TheWorkAreaIsTheCurrentDesktopsAsTheWindowManagerPublishesIt) {
  const HostScreen whole = host_->Screens().front();
  const long w = whole.width;
  const long h = whole.height;
  struct Case {
    const char* what;
    std::vector<long> areas;
    long currentDesktop;  // -1: not published
    HostScreen expected;  // only the work area counts
  } const cases[] = {
      {"panels on the left and on top",
       {100, 30, w - 100, h - 30},
       -1,
       {0, 0, 0, 0, 0, 100, 30, int(w - 100), int(h - 30)}},
      {"a panel on the right and one at the bottom",
       {0, 0, w - 64, h - 40},
       0,
       {0, 0, 0, 0, 0, 0, 0, int(w - 64), int(h - 40)}},
      {"the current desktop's of two",
       {0, 0, w, h, 50, 20, w - 50, h - 60},
       1,
       {0, 0, 0, 0, 0, 50, 20, int(w - 50), int(h - 60)}},
      {"a current desktop past those published: the first",
       {10, 0, w - 10, h},
       3,
       {0, 0, 0, 0, 0, 10, 0, int(w - 10), int(h)}},
      // Reaching past the monitor: cut to it.
      {"an area larger than the monitor",
       {-20, 40, w + 100, h + 100},
       0,
       {0, 0, 0, 0, 0, 0, 40, int(w), int(h - 40)}},
      // Off the monitor: the monitor has none (the whole monitor).
      {"an area beside the monitor", {w + 10, 0, 200, 200}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PublishedWorkArea published(display_, c.areas, c.currentDesktop);
    const HostScreen screen = host_->Screens().front();
    EXPECT_EQ(screen.workLeft, c.expected.workLeft) << c.what;
    EXPECT_EQ(screen.workTop, c.expected.workTop) << c.what;
    EXPECT_EQ(screen.workWidth, c.expected.workWidth) << c.what;
    EXPECT_EQ(screen.workHeight, c.expected.workHeight) << c.what;
  }
}

}  // namespace
