#include "platform/win32/access/Win32Accessibility.h"

#include <utility>

#include "platform/win32/access/Win32AccessibleClient.h"
#include "platform/win32/access/Win32OleFunctions.h"

Win32Accessibility::Win32Accessibility(HWND__* window, AccessibleWindow& tree,
                                       std::function<void(int)> act)
    : window_(window), client_(new Win32AccessibleClient(window, tree, std::move(act))) {}

Win32Accessibility::~Win32Accessibility() {
  client_->Disconnect();
  client_->Release();
}

bool Win32Accessibility::Answer(std::uintptr_t wParam, std::intptr_t lParam,
                                std::intptr_t& result) {
  // The object id comes as a 32-bit value in a sign-extended or zero-extended lParam.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) {
    return false;
  }
  const Win32OleFunctions& functions = OleFunctions();
  if (!functions.Loaded()) {
    return false;
  }
  const LRESULT answer =
      functions.lresultFromObject(__uuidof(IAccessible), static_cast<WPARAM>(wParam), client_);
  // A failure comes as a negative HRESULT.
  if (answer < 0) {
    return false;
  }
  result = answer;
  return true;
}

void Win32Accessibility::Announce(const std::vector<AccessibleEvent>& events) const {
  for (const AccessibleEvent& event : events) {
    DWORD kind = EVENT_OBJECT_FOCUS;
    switch (event.kind) {
      case AccessibleEventKind::Focus:
        kind = EVENT_OBJECT_FOCUS;
        break;
      case AccessibleEventKind::Show:
        kind = EVENT_OBJECT_SHOW;
        break;
      case AccessibleEventKind::Hide:
        kind = EVENT_OBJECT_HIDE;
        break;
      case AccessibleEventKind::NameChange:
        kind = EVENT_OBJECT_NAMECHANGE;
        break;
      case AccessibleEventKind::StateChange:
        kind = EVENT_OBJECT_STATECHANGE;
        break;
    }
    NotifyWinEvent(kind, window_, OBJID_CLIENT, event.index == 0 ? CHILDID_SELF : event.index);
  }
}
