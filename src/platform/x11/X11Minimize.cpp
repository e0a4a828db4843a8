#include "platform/x11/X11Minimize.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11/X11Display.h"

namespace {

constexpr long kWmStateNormal = 1;
constexpr long kWmStateIconic = 3;

}  // namespace

void X11Minimizer::Minimize(const std::vector<X11Minimizable*>& windows, X11Minimizable* main,
                            const std::function<bool()>& wmRunning) {
  if (minimized_) {
    return;
  }
  minimized_ = true;
  toRestore_.clear();
  for (X11Minimizable* window : windows) {
    if (window->Shown()) {
      toRestore_.push_back(window);
      window->Iconify();
    }
  }
  if (toRestore_.empty() && wmRunning() && main != nullptr) {
    // Nothing shown yet (a minimized start): the main window goes straight to its taskbar
    // button, from where the user restores it.
    main->MapIconic();
    toRestore_.push_back(main);
  }
}

void X11Minimizer::Restore() {
  if (!minimized_) {
    return;
  }
  minimized_ = false;
  for (X11Minimizable* window : toRestore_) {
    // Not one hidden while the application was minimized.
    if (window->Shown()) {
      window->MapAgain();
    }
  }
  toRestore_.clear();
}

void X11Minimizer::Forget(const X11Minimizable* window) {
  std::erase(toRestore_, window);
}

X11WindowNews NewsOf(const X11Display& display, unsigned long window, const XEvent& event) {
  const X11Atoms& atoms = display.Atoms();
  switch (event.type) {
    case UnmapNotify:
      return X11WindowNews::Unmapped;
    case MapNotify:
      return X11WindowNews::Mapped;
    case PropertyNotify:
      if (event.xproperty.atom == atoms.wmState) {
        const std::vector<long> state = display.ReadLongs(window, atoms.wmState, atoms.wmState);
        if (!state.empty() && state[0] == kWmStateIconic) {
          return X11WindowNews::WmStateIconic;
        }
        if (!state.empty() && state[0] == kWmStateNormal) {
          return X11WindowNews::WmStateNormal;
        }
      } else if (event.xproperty.atom == atoms.netWmState) {
        const std::vector<Atom> state = display.ReadAtoms(window, atoms.netWmState);
        const bool hidden =
            std::find(state.begin(), state.end(), atoms.netWmStateHidden) != state.end();
        return hidden ? X11WindowNews::NetHidden : X11WindowNews::NetShown;
      }
      return X11WindowNews::Other;
    default:
      return X11WindowNews::Other;
  }
}
