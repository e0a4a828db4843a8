// Minimizing and restoring the application as a whole, and noticing when the window manager
// restores one of its windows.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11WindowHost.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"
#include "platform/x11/X11Properties.h"

namespace {

constexpr long kWmStateNormal = 1;
constexpr long kWmStateIconic = 3;

}  // namespace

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
    // Not one hidden while the application was minimized.
    if (window->Shown()) {
      window->MapAgain();
    }
  }
  toRestore_.clear();
  XFlush(display_->Get());
}

void X11WindowHost::RestoredByUser() {
  // The window manager brought one window back; the rest of the application follows it.
  RestoreApplication();
  queue_.Push(HostEventKind::Restored);
}

X11WindowNews X11WindowHost::NewsOf(const X11NativeWindow& window, const XEvent& event) const {
  const X11Atoms& atoms = display_->Atoms();
  switch (event.type) {
    case UnmapNotify:
      return X11WindowNews::Unmapped;
    case MapNotify:
      return X11WindowNews::Mapped;
    case PropertyNotify:
      if (event.xproperty.atom == atoms.wmState) {
        const std::vector<long> state =
            display_->ReadLongs(window.Id(), atoms.wmState, atoms.wmState);
        if (!state.empty() && state[0] == kWmStateIconic) {
          return X11WindowNews::WmStateIconic;
        }
        if (!state.empty() && state[0] == kWmStateNormal) {
          return X11WindowNews::WmStateNormal;
        }
      } else if (event.xproperty.atom == atoms.netWmState) {
        const std::vector<Atom> state = display_->ReadAtoms(window.Id(), atoms.netWmState);
        const bool hidden =
            std::find(state.begin(), state.end(), atoms.netWmStateHidden) != state.end();
        return hidden ? X11WindowNews::NetHidden : X11WindowNews::NetShown;
      }
      return X11WindowNews::Other;
    default:
      return X11WindowNews::Other;
  }
}

void X11WindowHost::WatchRestore(X11NativeWindow& window, const XEvent& event) {
  X11RestoreWatch& watch = window.Watch();
  if (minimized_ && watch.Watching() && watch.Notice(NewsOf(window, event))) {
    RestoredByUser();
  }
}
