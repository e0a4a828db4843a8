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

}  // namespace
