#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/seams/Accessibility.h"

struct HWND__;
class Win32AccessibleClient;

// A window's client area to Active Accessibility: answers WM_GETOBJECT for the client object
// with an IAccessible over the toolkit's tree (its controls are simple elements, child ids 1, 2,
// ...), and reports the tree's changes as WinEvents. The object outlives no window: once this
// goes, a client that still holds it is told CO_E_OBJNOTCONNECTED.
//
// oleacc, ole32 and oleaut32 are loaded at the first WM_GETOBJECT, so a run without a screen
// reader starts as it did without them.
class Win32Accessibility {
 public:
  // `act` queues the default action of a child for the loop.
  Win32Accessibility(HWND__* window, AccessibleWindow& tree, std::function<void(int)> act);
  ~Win32Accessibility();
  Win32Accessibility(const Win32Accessibility&) = delete;
  Win32Accessibility& operator=(const Win32Accessibility&) = delete;

  // WM_GETOBJECT: true with `result` set where the client object was asked for.
  bool Answer(std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);
  // EVENT_OBJECT_FOCUS, _SHOW, _HIDE, _NAMECHANGE and _STATECHANGE for the client's objects.
  void Announce(const std::vector<AccessibleEvent>& events) const;

 private:
  HWND__* window_;
  Win32AccessibleClient* client_;  // one reference held
};
