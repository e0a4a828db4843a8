#include "platform/x11/X11WindowHost.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/fonts/FontconfigFonts.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11Properties.h"

std::unique_ptr<X11WindowHost> X11WindowHost::Open() {
  std::string problem;
  return Open(problem);
}

std::unique_ptr<X11WindowHost> X11WindowHost::Open(std::string& problem) {
  std::unique_ptr<X11Display> display = X11Display::Open(problem);
  if (!display) {
    return nullptr;
  }
  return std::unique_ptr<X11WindowHost>(new X11WindowHost(std::move(display)));
}

X11WindowHost::X11WindowHost(std::unique_ptr<X11Display> display)
    : display_(std::move(display)), fonts_(std::make_unique<FontconfigFonts>()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
  // Monitors are added, removed and resized through the root window's size.
  XSelectInput(display_->Get(), display_->Root(), StructureNotifyMask);
  // A held key repeats as presses alone, as on Windows, not as release and press pairs.
  XkbSetDetectableAutoRepeat(display_->Get(), True, nullptr);
  screen_ = Screens().front();
}

X11WindowHost::~X11WindowHost() {
  if (wakeRead_ >= 0) {
    close(wakeRead_);
    close(wakeWrite_);
  }
}

std::unique_ptr<NativeWindow> X11WindowHost::CreateNativeWindow(const HostWindowParams& params) {
  auto window = std::make_unique<X11NativeWindow>(*this, params);
  windows_.push_back(window.get());
  return window;
}

void X11WindowHost::Forget(X11NativeWindow& window) {
  std::erase(windows_, &window);
  std::erase(toRestore_, &window);
  // Events for a window that is gone cannot be delivered.
  std::erase_if(events_, [&window](const HostEvent& event) { return event.window == &window; });
}

X11NativeWindow* X11WindowHost::Find(unsigned long id) const {
  for (X11NativeWindow* window : windows_) {
    if (window->Id() == id) {
      return window;
    }
  }
  return nullptr;
}

X11NativeWindow* X11WindowHost::MainWindow() const {
  for (X11NativeWindow* window : windows_) {
    if (!window->Owned()) {
      return window;
    }
  }
  return nullptr;
}

HostShowState X11WindowHost::StartupShowState() const {
  return StartupShowStateFrom([](const char* name) { return std::getenv(name); });
}

bool X11WindowHost::ShowNativeMessageBox(NativeWindow*, const std::string&, const std::string&,
                                         HostMessageIcon) {
  return false;  // the toolkit draws its own
}

FontSource& X11WindowHost::Fonts() {
  return *fonts_;
}
