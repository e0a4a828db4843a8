#include "platform/x11/X11Display.h"

#include <X11/Xatom.h>

namespace {

int trappedErrors = 0;

int RecordError(Display*, XErrorEvent*) {
  // Xlib's default handler would end the program; returning lets it carry on, with the count as
  // the only trace.
  ++trappedErrors;
  return 0;
}

}  // namespace

std::unique_ptr<X11Display> X11Display::Open(std::string& problem) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return nullptr;
  }
  std::unique_ptr<X11Display> connection(new X11Display(display));
  if (!ChooseVisual(display, connection->screen_, connection->visual_, problem)) {
    return nullptr;
  }
  return connection;
}

X11Display::X11Display(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, DefaultScreen(display))) {
  // The order must match the fields of X11Atoms, since the atoms are copied by position. The
  // assertion below catches a differing count, but not two swapped names.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_PING",
                         "WM_STATE",
                         "WM_CHANGE_STATE",
                         "_MOTIF_WM_HINTS",
                         "UTF8_STRING",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_MODAL",
                         "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_MOVERESIZE",
                         "_NET_SUPPORTED",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_FRAME_EXTENTS"};
  constexpr int kCount = sizeof(names) / sizeof(names[0]);
  static_assert(sizeof(X11Atoms) == kCount * sizeof(Atom));
  Atom atoms[kCount];
  // One request batch for all names; False creates the atoms that do not exist yet.
  XInternAtoms(display_, const_cast<char**>(names), kCount, False, atoms);
  Atom* fields = &atoms_.wmProtocols;
  for (int i = 0; i < kCount; ++i) {
    fields[i] = atoms[i];
  }
}

X11Display::~X11Display() {
  if (visual_.ownColormap) {
    XFreeColormap(display_, visual_.colormap);
  }
  XCloseDisplay(display_);
}

// Gives an empty vector when the window is gone, the property is missing, or its type or format
// differs.
std::vector<long> X11Display::ReadLongs(::Window window, Atom property, Atom type) const {
  std::vector<long> values;
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  X11ErrorTrap trap(display_);
  // The length counts 32-bit units, so at most 65536 values are read and any beyond that are left
  // out.
  const int status = XGetWindowProperty(display_, window, property, 0, 1 << 16, False, type,
                                        &actualType, &actualFormat, &count, &after, &data);
  if (status == Success && data != nullptr && actualType == type && actualFormat == 32) {
    // Xlib hands over format 32 data as an array of C longs, even where a long has 64 bits.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return values;
}

std::vector<Atom> X11Display::ReadAtoms(::Window window, Atom property) const {
  std::vector<Atom> atoms;
  for (const long value : ReadLongs(window, property, XA_ATOM)) {
    atoms.push_back(static_cast<Atom>(value));
  }
  return atoms;
}

::Window X11Display::WmCheckWindow() const {
  const std::vector<long> check = ReadLongs(root_, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (check.empty()) {
    return None;
  }
  // A window manager that died leaves the root's property behind, but not its own window.
  const auto child = static_cast<::Window>(check[0]);
  // A live window manager's window carries the same property naming itself. If the window is gone,
  // the trapped read comes back empty.
  const std::vector<long> self = ReadLongs(child, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (self.empty() || static_cast<::Window>(self[0]) != child) {
    return None;
  }
  return child;
}

bool X11Display::WmRunning() const {
  return WmCheckWindow() != None;
}

bool X11Display::WmSupports(Atom atom) const {
  // The list of supported atoms can also outlast the window manager that wrote it, so it counts
  // only while one runs.
  if (!WmRunning()) {
    return false;
  }
  for (const Atom supported : ReadAtoms(root_, atoms_.netSupported)) {
    if (supported == atom) {
      return true;
    }
  }
  return false;
}

void X11Display::SendToWm(::Window window, Atom type, long l0, long l1, long l2, long l3,
                          long l4) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // The event names `window` but is sent to the root, where these masks select the window manager.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  // Errors arrive late, so those of earlier requests are drained to the previous handler first.
  XSync(display_, False);
  start_ = trappedErrors;
  previous_ = XSetErrorHandler(RecordError);
}

X11ErrorTrap::~X11ErrorTrap() {
  // Requests made under the trap must be answered before the old handler returns, or their errors
  // would reach it.
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool X11ErrorTrap::Failed() {
  XSync(display_, False);
  // Compares with the count at the start, as the counter is never reset: from 3 to 4 means one
  // failure. An inner trap's errors count for the outer one too.
  return trappedErrors != start_;
}
