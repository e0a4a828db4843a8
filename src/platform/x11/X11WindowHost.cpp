#include "platform/x11/X11WindowHost.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/keysym.h>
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

// X names some of its event types as the host seam names its own.
constexpr int kXFocusIn = FocusIn;
constexpr int kXExpose = Expose;
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
#undef FocusIn
#undef Expose
#undef KeyPress
#undef KeyRelease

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
    default:
      return HostKey::Other;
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

#ifdef DUARELLE_HAVE_XRANDR
namespace {

// Adds a screen, the primary in front.
void AddScreen(std::vector<HostScreen>& screens, const HostScreen& screen, bool primary) {
  if (screen.width <= 0 || screen.height <= 0) {
    return;
  }
  screens.insert(primary ? screens.begin() : screens.end(), screen);
}

// The monitors as the desktop sees them (outputs, or areas the user set up): RandR 1.5.
void AddMonitors(Display* display, ::Window root, int dpi, std::vector<HostScreen>& screens) {
  int count = 0;
  if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& monitor = monitors[i];
      AddScreen(screens, {monitor.width, monitor.height, dpi, monitor.x, monitor.y},
                monitor.primary != 0);
    }
    XRRFreeMonitors(monitors);
  }
}

// The outputs' CRTCs, the primary output's first: what a server before RandR 1.5 tells.
void AddCrtcs(Display* display, ::Window root, int dpi, std::vector<HostScreen>& screens) {
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) {
    return;
  }
  RRCrtc primaryCrtc = 0;
  if (const RROutput primary = XRRGetOutputPrimary(display, root)) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
      primaryCrtc = output->crtc;
      XRRFreeOutputInfo(output);
    }
  }
  for (int i = 0; i < resources->ncrtc; ++i) {
    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i])) {
      AddScreen(
          screens,
          {static_cast<int>(crtc->width), static_cast<int>(crtc->height), dpi, crtc->x, crtc->y},
          resources->crtcs[i] == primaryCrtc);
      XRRFreeCrtcInfo(crtc);
    }
  }
  XRRFreeScreenResources(resources);
}

}  // namespace
#endif

std::vector<HostScreen> X11WindowHost::Screens() const {
  Display* display = display_->Get();
  // One density for every monitor: the desktop's setting.
  const int resourceDpi = ResourceDpi(display);
  const int dpi = resourceDpi > 0 ? resourceDpi : 96;
  std::vector<HostScreen> screens;
#ifdef DUARELLE_HAVE_XRANDR
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Without a primary the first screen stands for it.
  if (XRRQueryExtension(display, &eventBase, &errorBase) &&
      XRRQueryVersion(display, &major, &minor)) {
    if (major > 1 || (major == 1 && minor >= 5)) {
      AddMonitors(display, display_->Root(), dpi, screens);
    } else if (major == 1 && minor >= 3) {
      AddCrtcs(display, display_->Root(), dpi, screens);
    }
  }
#endif
  if (screens.empty()) {
    screens.push_back({DisplayWidth(display, display_->Screen()),
                       DisplayHeight(display, display_->Screen()), dpi, 0, 0});
  }
  return screens;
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

void X11WindowHost::TranslateKey(void* raw) {
  auto* event = static_cast<XEvent*>(raw);
  X11NativeWindow* window = Find(event->xkey.window);
  if (window == nullptr || !window->InputEnabled()) {
    return;
  }
  HostEvent out;
  out.kind = event->type == kXKeyPress ? HostEventKind::KeyPress : HostEventKind::KeyRelease;
  out.window = window;
  out.key = ToHostKey(XLookupKeysym(&event->xkey, 0));
  out.timeMs = static_cast<std::uint32_t>(event->xkey.time);
  lastInputTime_ = event->xkey.time;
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
    case kXKeyPress:
    case kXKeyRelease:
      TranslateKey(event);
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
        screen_ = Screens().front();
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
