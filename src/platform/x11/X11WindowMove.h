#pragma once

// Internal to the X11 host: the interactive move of a window, for the button held now. Where a
// window manager offers it (_NET_WM_MOVERESIZE) the move is its own; else the window follows the
// pointer itself until the button comes up.

#include <functional>

#include "platform/seams/WindowHost.h"

class X11Display;

struct X11PointerState {
  int rootX = 0;
  int rootY = 0;
  unsigned mask = 0;  // buttons and modifiers held
};

// Where the pointer is and what is held, asked of the server.
X11PointerState QueryPointer(const X11Display& display, unsigned long window);

// The X button a move follows: the latest press's (X button 1 to 3) where it is still held in
// `mask`, else the lowest of those held; 0 when none is.
unsigned MoveButton(unsigned latestPress, unsigned mask);

class X11WindowMove {
 public:
  // `moved` is told each top-left the window is moved to by the program itself.
  X11WindowMove(X11Display& display, unsigned long window, std::function<void(HostPoint)> moved);

  // Moves the window with `button` held from the pointer's place `pointer`: the window manager's
  // move where `byWm`, else one of the program's own from the window's top-left `start`.
  // Returns once the button is up.
  void Run(unsigned button, const X11PointerState& pointer, bool byWm, HostPoint start);

 private:
  void ByWindowManager(unsigned button, const X11PointerState& pointer);
  void Own(unsigned button, const X11PointerState& pointer, HostPoint start);
  void WaitForButtonUp(unsigned button) const;

  X11Display& display_;
  unsigned long window_;
  std::function<void(HostPoint)> moved_;
};
