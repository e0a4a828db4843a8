#pragma once

// Internal to the X11 host: what tells that the user restored a window the program iconified.
// Window managers say it differently: a map after the unmap, WM_STATE going from Iconic back to
// Normal, or _NET_WM_STATE losing _NET_WM_STATE_HIDDEN.

// What the server said about a watched window.
enum class X11WindowNews {
  Unmapped,
  Mapped,
  WmStateIconic,  // WM_STATE
  WmStateNormal,
  NetHidden,  // _NET_WM_STATE with _NET_WM_STATE_HIDDEN
  NetShown,   // _NET_WM_STATE without it
  Other,      // a state that says nothing here (none, or withdrawn)
};

class X11RestoreWatch {
 public:
  // Iconified by the program; `onScreen`: it was mapped, so an UnmapNotify is still to come.
  void Iconified(bool onScreen) {
    iconified_ = true;
    unmapPending_ = onScreen;
    hiddenSeen_ = false;
  }
  // Back on screen by the program, or hidden: nothing to watch.
  void Stop() { *this = {}; }
  bool Watching() const { return iconified_; }
  // True when this news of the window is the user's restore.
  bool Notice(X11WindowNews news);

 private:
  bool iconified_ = false;     // minimized by us, not yet back
  bool unmapPending_ = false;  // it was on screen: an UnmapNotify is still to come
  bool hiddenSeen_ = false;    // the window manager has said it is iconic
};
