#include "platform/x11/X11NativeWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11Surface.h"
#include "platform/x11/X11WindowMove.h"
#include "platform/x11/X11WindowOwner.h"

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMwmHintsDecorations = 2;

// _NET_ACTIVE_WINDOW's source "application".
constexpr long kSourceApplication = 1;

}  // namespace

X11NativeWindow::X11NativeWindow(X11WindowOwner& host, const HostWindowParams& params)
    : owner_(host),
      display_(host.Connection().Get()),
      owned_(params.owner != nullptr),
      left_(params.left),
      top_(params.top),
      width_(std::max(params.clientWidth, 1)),
      height_(std::max(params.clientHeight, 1)) {
  X11Display& connection = host.Connection();
  const X11Visual& chosen = connection.WindowVisual();

  XSetWindowAttributes attributes{};
  // No background: the kept pixels are put back on every exposure, without a flash between.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.bit_gravity = NorthWestGravity;
  attributes.colormap = chosen.colormap;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                          PropertyChangeMask;
  window_ = XCreateWindow(
      display_, connection.Root(), left_, top_, static_cast<unsigned>(width_),
      static_cast<unsigned>(height_), 0, chosen.depth, InputOutput, chosen.visual,
      CWBackPixmap | CWBorderPixel | CWBitGravity | CWColormap | CWEventMask, &attributes);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  surface_ = std::make_unique<X11Surface>(display_, chosen);

  SetNames(params.title);
  SetWmProperties(params);
  SetSizeHints();
  SetWmHints(false);
  XFlush(display_);
}

X11NativeWindow::~X11NativeWindow() {
  owner_.Forget(*this);
  surface_.reset();
  XFreeGC(display_, gc_);
  XDestroyWindow(display_, window_);
  XFlush(display_);
}

void X11NativeWindow::SetNames(const std::string& title) {
  XClassHint classHint{};
  std::string instance = "duarelle";
  std::string className = "Duarelle";
  classHint.res_name = instance.data();
  classHint.res_class = className.data();
  XSetClassHint(display_, window_, &classHint);

  const X11Atoms& atoms = owner_.Connection().Atoms();
  const std::string utf8 = Cp1252ToUtf8(title);
  if (IsLatin1Compatible(title)) {
    XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
  } else {
    XChangeProperty(display_, window_, XA_WM_NAME, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
  }
  XChangeProperty(display_, window_, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

// What the window manager is to do with the window: ping it, draw no frame around it, show its
// icon, and treat it as a normal window or as a dialog of its owner.
void X11NativeWindow::SetWmProperties(const HostWindowParams& params) {
  const X11Atoms& atoms = owner_.Connection().Atoms();
  // With the ping the window manager can tell a window that is busy but alive from a dead one.
  Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(display_, window_, protocols, 2);

  const long motif[5] = {kMwmHintsDecorations, 0, 0, 0, 0};
  XChangeProperty(display_, window_, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  const std::vector<long> icon = IconCardinals(params.icon);
  if (!icon.empty()) {
    XChangeProperty(display_, window_, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
  }

  if (auto* owner = dynamic_cast<X11NativeWindow*>(params.owner)) {
    XSetTransientForHint(display_, window_, owner->Id());
  }
  Atom type = params.owner != nullptr ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
  XChangeProperty(display_, window_, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  if (params.modal) {
    Atom state = atoms.netWmStateModal;
    XChangeProperty(display_, window_, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
  }
}

// Equal minimum and maximum sizes stop the window manager from resizing the window. The hints must
// therefore be renewed whenever width_ or height_ changes, before the resize is requested, as
// SetBounds does.
void X11NativeWindow::SetSizeHints() {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) {
    return;
  }
  // The position is the program's own choice; the size is fixed.
  hints->flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
  hints->x = left_;
  hints->y = top_;
  hints->min_width = hints->max_width = width_;
  hints->min_height = hints->max_height = height_;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(display_, window_, hints);
  XFree(hints);
}

// Replaces both hints together, so each call states the input flag anew. The initial state counts
// when a withdrawn window is mapped, which is why MapIconic passes true before its map.
void X11NativeWindow::SetWmHints(bool iconic) {
  XWMHints* hints = XAllocWMHints();
  if (hints == nullptr) {
    return;
  }
  // A window that takes no input does not take the focus either.
  hints->flags = InputHint | StateHint;
  hints->input = inputEnabled_ ? True : False;
  hints->initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(display_, window_, hints);
  XFree(hints);
}

// Viewable means that the window and all its ancestors are mapped, so a window inside an unmapped
// frame does not count.
bool X11NativeWindow::Viewable() const {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
    return false;
  }
  return attributes.map_state == IsViewable;
}

HostPoint X11NativeWindow::ClientOrigin() const {
  int x = 0;
  int y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display_, window_, owner_.Connection().Root(), 0, 0, &x, &y, &child);
  return {x, y};
}

unsigned long X11NativeWindow::TopLevel() const {
  const ::Window root = owner_.Connection().Root();
  ::Window current = window_;
  for (;;) {
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0) {
      return current;
    }
    if (children != nullptr) {
      XFree(children);
    }
    if (parent == root || parent == 0) {
      return current;
    }
    current = parent;
  }
}

HostPoint X11NativeWindow::Position() const {
  if (!shown_ || !Viewable()) {
    return {left_, top_};
  }
  // The outer top-left: the client's origin less what the window manager put around it.
  HostPoint origin = ClientOrigin();
  const X11Display& connection = owner_.Connection();
  const std::vector<long> extents =
      connection.ReadLongs(window_, connection.Atoms().netFrameExtents, XA_CARDINAL);
  if (extents.size() >= 4) {
    origin.x -= static_cast<int>(extents[0]);
    origin.y -= static_cast<int>(extents[2]);
  }
  return origin;
}

void X11NativeWindow::InstallColormap() {
  // A colour map of the program's own shows the window's colours only while it is installed
  // (a DirectColor screen shows black through the default map's ramps). A window manager may
  // install it when the window gets the focus, but none has to, and without one nobody would.
  const X11Visual& visual = owner_.Connection().WindowVisual();
  if (visual.ownColormap) {
    XInstallColormap(display_, visual.colormap);
  }
}

void X11NativeWindow::Show() {
  if (shown_ && Viewable()) {
    XRaiseWindow(display_, window_);
    InstallColormap();
    XFlush(display_);
    return;
  }
  shown_ = true;
  // Shown again after a Hide: back where it was left.
  XMoveWindow(display_, window_, left_, top_);
  SetSizeHints();
  SetWmHints(false);
  XMapRaised(display_, window_);
  InstallColormap();
  XFlush(display_);
}

void X11NativeWindow::Hide() {
  if (!shown_) {
    return;
  }
  const HostPoint where = Position();
  left_ = where.x;
  top_ = where.y;
  shown_ = false;
  captured_ = false;
  watch_.Stop();
  XWithdrawWindow(display_, window_, owner_.Connection().Screen());
  XFlush(display_);
}

void X11NativeWindow::SetBounds(int left, int top, int clientWidth, int clientHeight) {
  left_ = left;
  top_ = top;
  width_ = std::max(clientWidth, 1);
  height_ = std::max(clientHeight, 1);
  SetSizeHints();
  XMoveResizeWindow(display_, window_, left_, top_, static_cast<unsigned>(width_),
                    static_cast<unsigned>(height_));
  XFlush(display_);
}

void X11NativeWindow::Present(const std::uint32_t* pixels, int width, int height) {
  surface_->Store(pixels, width, height);
  Repaint(0, 0, width, height);
}

void X11NativeWindow::Repaint(int x, int y, int width, int height) {
  surface_->Put(window_, gc_, x, y, width, height);
}

void X11NativeWindow::SetInputEnabled(bool enabled) {
  if (inputEnabled_ == enabled) {
    return;
  }
  inputEnabled_ = enabled;
  // A window that refuses input must not keep the capture, since captured pointer events go to the
  // holder wherever the pointer is.
  if (!enabled) {
    captured_ = false;
  }
  SetWmHints(false);
  XFlush(display_);
}

void X11NativeWindow::Focus() {
  if (!shown_ || owner_.Minimized()) {
    return;
  }
  X11Display& connection = owner_.Connection();
  XRaiseWindow(display_, window_);
  InstallColormap();
  if (connection.WmSupports(connection.Atoms().netActiveWindow)) {
    connection.SendToWm(window_, connection.Atoms().netActiveWindow, kSourceApplication,
                        static_cast<long>(owner_.LastInputTime()), 0, 0, 0);
    return;
  }
  // Without a window manager the focus is set directly, once the window is on screen.
  XSync(display_, False);
  if (Viewable()) {
    X11ErrorTrap trap(display_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  }
  XFlush(display_);
}

void X11NativeWindow::ReleasePointer() {
  captured_ = false;
  // Also ends the grab X started for the press, so that other buttons' input goes where the
  // pointer is.
  XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
}

void X11NativeWindow::DragMove() {
  captured_ = false;
  X11Display& connection = owner_.Connection();
  const X11PointerState pointer = QueryPointer(connection, window_);
  const unsigned button = MoveButton(lastButton_, pointer.mask);
  // The window manager cannot take the pointer while our press still holds it.
  XUngrabPointer(display_, CurrentTime);
  XFlush(display_);
  if (button == 0) {
    return;  // the button is already up: nothing to follow
  }
  // The release that ends the move belongs to it, wherever it was queued.
  struct DropReleases {
    X11WindowOwner& owner;
    unsigned button;
    ~DropReleases() { owner.DropQueuedReleases(button); }
  } dropReleases{owner_, button};
  const bool byWm = Viewable() && connection.WmSupports(connection.Atoms().netWmMoveResize);
  X11WindowMove move(connection, window_, [this](HostPoint to) {
    left_ = to.x;
    top_ = to.y;
  });
  move.Run(button, pointer, byWm, byWm ? HostPoint{} : Position());
}

void X11NativeWindow::Iconify() {
  X11Display& connection = owner_.Connection();
  if (!Viewable()) {
    watch_.Iconified(false);
    return;
  }
  watch_.Iconified(true);
  if (connection.WmRunning()) {
    XIconifyWindow(display_, window_, connection.Screen());
  } else {
    XUnmapWindow(display_, window_);
  }
}

void X11NativeWindow::MapIconic() {
  // Marks the window as shown although only its icon appears; otherwise RestoreApplication would
  // skip it. The caller flushes.
  shown_ = true;
  watch_.Iconified(false);
  XMoveWindow(display_, window_, left_, top_);
  SetSizeHints();
  SetWmHints(true);
  XMapWindow(display_, window_);
}

void X11NativeWindow::MapAgain() {
  watch_.Stop();
  SetWmHints(false);
  XMapRaised(display_, window_);
  InstallColormap();
}

void X11NativeWindow::SetAccessible(AccessibleWindow* tree) {
  owner_.SetAccessible(*this, tree);
}

bool X11NativeWindow::AccessibilityActive() const {
  return owner_.AccessibilityActive();
}

void X11NativeWindow::AccessibleChanged(const std::vector<AccessibleEvent>& events) {
  owner_.AccessibleChanged(*this, events);
}
