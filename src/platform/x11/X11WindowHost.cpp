#include "platform/x11/X11WindowHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/fonts/FontconfigFonts.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11Properties.h"

#ifdef DUARELLE_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

// X names two of its event types as the host seam names its own.
constexpr int kXFocusIn = FocusIn;
constexpr int kXExpose = Expose;
#undef FocusIn
#undef Expose

namespace {

constexpr long kWmStateNormal = 1;
constexpr long kWmStateIconic = 3;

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

// "Xft.dpi" from the server's resources, the setting desktops use for the screen's density.
int ResourceDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) {
    return 0;
  }
  const char* found = std::strstr(resources, "Xft.dpi:");
  if (found == nullptr) {
    return 0;
  }
  const double dpi = std::strtod(found + std::strlen("Xft.dpi:"), nullptr);
  if (dpi < 24 || dpi > 960) {
    return 0;
  }
  return static_cast<int>(std::lround(dpi));
}

}  // namespace

std::unique_ptr<X11WindowHost> X11WindowHost::Open() {
  std::unique_ptr<X11Display> display = X11Display::Open();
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
  screen_ = MeasureScreen();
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

void X11WindowHost::DropQueuedReleases(unsigned button) {
  HostButton dropped = HostButton::Left;
  if (!ToHostButton(button, dropped)) {
    return;
  }
  std::erase_if(events_, [dropped](const HostEvent& event) {
    return event.kind == HostEventKind::PointerRelease && event.button == dropped;
  });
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

bool X11WindowHost::DeferWhileMinimized(X11NativeWindow& window) {
  if (!minimized_) {
    return false;
  }
  if (std::find(toRestore_.begin(), toRestore_.end(), &window) == toRestore_.end()) {
    toRestore_.push_back(&window);
  }
  return true;
}

void X11WindowHost::MinimizeApplication() {
  if (minimized_) {
    return;
  }
  minimized_ = true;
  toRestore_.clear();
  for (X11NativeWindow* window : windows_) {
    if (window->Shown()) {
      toRestore_.push_back(window);
      window->Iconify();
    }
  }
  if (toRestore_.empty() && display_->WmRunning()) {
    // Nothing shown yet (a minimized start): the main window goes straight to its taskbar
    // button, from where the user restores it.
    if (X11NativeWindow* main = MainWindow()) {
      main->MapIconic();
      toRestore_.push_back(main);
    }
  }
  XFlush(display_->Get());
}

void X11WindowHost::RestoreApplication() {
  if (!minimized_) {
    return;
  }
  minimized_ = false;
  for (X11NativeWindow* window : toRestore_) {
    window->MapAgain();
  }
  toRestore_.clear();
  XFlush(display_->Get());
}

void X11WindowHost::QueueEvent(HostEventKind kind, NativeWindow* window) {
  HostEvent event;
  event.kind = kind;
  event.window = window;
  events_.push_back(event);
}

void X11WindowHost::RestoredByUser() {
  // The window manager brought one window back; the rest of the application follows it.
  RestoreApplication();
  QueueEvent(HostEventKind::Restored);
}

HostScreen X11WindowHost::PrimaryScreen() const {
  return screen_;
}

HostScreen X11WindowHost::MeasureScreen() const {
  Display* display = display_->Get();
  HostScreen screen;
  screen.width = DisplayWidth(display, display_->Screen());
  screen.height = DisplayHeight(display, display_->Screen());
  const int dpi = ResourceDpi(display);
  screen.dpi = dpi > 0 ? dpi : 96;
#ifdef DUARELLE_HAVE_XRANDR
  int eventBase = 0;
  int errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
    return screen;
  }
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, display_->Root());
  if (resources == nullptr) {
    return screen;
  }
  // The primary monitor; without one, the first that shows anything.
  RRCrtc crtc = 0;
  const RROutput primary = XRRGetOutputPrimary(display, display_->Root());
  if (primary != 0) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
      crtc = output->crtc;
      XRRFreeOutputInfo(output);
    }
  }
  for (int i = 0; crtc == 0 && i < resources->ncrtc; ++i) {
    if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i])) {
      if (info->width > 0 && info->height > 0) {
        crtc = resources->crtcs[i];
      }
      XRRFreeCrtcInfo(info);
    }
  }
  if (crtc != 0) {
    if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc)) {
      if (info->width > 0 && info->height > 0) {
        screen.width = static_cast<int>(info->width);
        screen.height = static_cast<int>(info->height);
      }
      XRRFreeCrtcInfo(info);
    }
  }
  XRRFreeScreenResources(resources);
#endif
  return screen;
}

HostShowState X11WindowHost::StartupShowState() const {
  return StartupShowStateFrom([](const char* name) { return std::getenv(name); });
}

X11NativeWindow* X11WindowHost::WindowAtRoot(int rootX, int rootY) const {
  // Ours that hold the point, by the child of the root that carries each.
  struct Hit {
    unsigned long topLevel;
    X11NativeWindow* window;
  };
  std::vector<Hit> hits;
  for (X11NativeWindow* window : windows_) {
    if (!window->Shown() || !window->Viewable()) {
      continue;
    }
    const HostPoint origin = window->ClientOrigin();
    if (rootX >= origin.x && rootY >= origin.y && rootX < origin.x + window->Width() &&
        rootY < origin.y + window->Height()) {
      hits.push_back({window->TopLevel(), window});
    }
  }
  if (hits.size() <= 1) {
    return hits.empty() ? nullptr : hits.front().window;
  }
  Display* display = display_->Get();
  ::Window rootReturn = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, display_->Root(), &rootReturn, &parent, &children, &count) == 0) {
    return hits.front().window;
  }
  X11NativeWindow* found = hits.front().window;
  // Children come bottom to top: the last one holding a hit is the topmost.
  for (unsigned i = 0; i < count; ++i) {
    for (const Hit& hit : hits) {
      if (hit.topLevel == children[i]) {
        found = hit.window;
      }
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

void X11WindowHost::TranslatePointer(void* raw) {
  auto* event = static_cast<XEvent*>(raw);
  HostEvent out;
  ::Window id = 0;
  int x = 0;
  int y = 0;
  int rootX = 0;
  int rootY = 0;
  Time time = 0;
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
    id = event->xmotion.window;
    x = event->xmotion.x;
    y = event->xmotion.y;
    rootX = event->xmotion.x_root;
    rootY = event->xmotion.y_root;
    time = event->xmotion.time;
  } else {
    if (!ToHostButton(event->xbutton.button, out.button)) {
      return;
    }
    out.kind =
        event->type == ButtonPress ? HostEventKind::PointerPress : HostEventKind::PointerRelease;
    id = event->xbutton.window;
    x = event->xbutton.x;
    y = event->xbutton.y;
    rootX = event->xbutton.x_root;
    rootY = event->xbutton.y_root;
    time = event->xbutton.time;
  }
  X11NativeWindow* window = Find(id);
  if (window == nullptr) {
    return;
  }
  lastInputTime_ = time;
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
  out.timeMs = static_cast<std::uint32_t>(time);
  events_.push_back(out);
}

void X11WindowHost::WatchRestore(X11NativeWindow& window, void* raw) {
  auto* event = static_cast<XEvent*>(raw);
  X11NativeWindow::RestoreWatch& watch = window.Watch();
  if (!minimized_ || !watch.iconified) {
    return;
  }
  const X11Atoms& atoms = display_->Atoms();
  switch (event->type) {
    case UnmapNotify:
      watch.unmapPending = false;
      break;
    case MapNotify:
      if (!watch.unmapPending) {
        RestoredByUser();
      }
      break;
    case PropertyNotify:
      if (event->xproperty.atom == atoms.wmState) {
        const std::vector<long> state =
            display_->ReadLongs(window.Id(), atoms.wmState, atoms.wmState);
        if (state.empty()) {
          break;
        }
        if (state[0] == kWmStateIconic) {
          watch.hiddenSeen = true;
        } else if (state[0] == kWmStateNormal && watch.hiddenSeen) {
          RestoredByUser();
        }
      } else if (event->xproperty.atom == atoms.netWmState) {
        const std::vector<Atom> state = display_->ReadAtoms(window.Id(), atoms.netWmState);
        const bool hidden =
            std::find(state.begin(), state.end(), atoms.netWmStateHidden) != state.end();
        if (hidden) {
          watch.hiddenSeen = true;
        } else if (watch.hiddenSeen) {
          RestoredByUser();
        }
      }
      break;
    default:
      break;
  }
}

void X11WindowHost::Translate(void* raw) {
  auto* event = static_cast<XEvent*>(raw);
  const X11Atoms& atoms = display_->Atoms();
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      TranslatePointer(event);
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
      if (event->xclient.message_type == atoms.wmProtocols &&
          static_cast<Atom>(event->xclient.data.l[0]) == atoms.wmDeleteWindow) {
        if (X11NativeWindow* window = Find(event->xclient.window)) {
          QueueEvent(HostEventKind::CloseRequest, window);
        }
      }
      break;
    case ConfigureNotify:
      if (event->xconfigure.window == display_->Root()) {
        screen_ = MeasureScreen();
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

void X11WindowHost::Fill(bool wait) {
  Display* display = display_->Get();
  while (events_.empty()) {
    // Input that came before a quit request is handled before it.
    if (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Translate(&event);
      continue;
    }
    if (wakeRead_ >= 0) {
      char bytes[64];
      const ssize_t count = read(wakeRead_, bytes, sizeof bytes);
      for (ssize_t i = 0; i < count; ++i) {
        QueueEvent(HostEventKind::Quit);
      }
      if (count > 0) {
        continue;
      }
    }
    if (!wait) {
      return;
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, wakeRead_ >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
      QueueEvent(HostEventKind::NoMoreEvents);
    }
  }
}

HostEvent X11WindowHost::WaitEvent() {
  Fill(true);
  HostEvent event = events_.front();
  events_.pop_front();
  return event;
}

bool X11WindowHost::PollEvent(HostEvent& event) {
  Fill(false);
  if (events_.empty()) {
    return false;
  }
  event = events_.front();
  events_.pop_front();
  return true;
}

void X11WindowHost::PostQuit() {
  if (wakeWrite_ >= 0 && write(wakeWrite_, "q", 1) == 1) {
    return;
  }
  QueueEvent(HostEventKind::Quit);
}

bool X11WindowHost::ShowNativeMessageBox(NativeWindow*, const std::string&, const std::string&,
                                         HostMessageIcon) {
  return false;  // the toolkit draws its own
}

FontSource& X11WindowHost::Fonts() {
  return *fonts_;
}
