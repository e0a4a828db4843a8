/*
 * Shows a blocking message box, combining the flags for its button, its icon and, when there is no
 * owner window, its modality.
 */
#include "platform/win32/Win32MessageBox.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

UINT MessageBoxIcon(HostMessageIcon icon) {
  switch (icon) {
    case HostMessageIcon::Stop:
      return MB_ICONSTOP;
    case HostMessageIcon::Information:
      return MB_ICONINFORMATION;
    case HostMessageIcon::Warning:
      return MB_ICONWARNING;
    case HostMessageIcon::None:
      break;
  }
  // No icon adds no flag, so the box shows text alone.
  return 0;
}

}  // namespace

void ShowWin32MessageBox(HWND owner, const std::string& text, const std::string& caption,
                         HostMessageIcon icon) {
  const UINT modality = owner == nullptr ? MB_TASKMODAL : 0;
  MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | modality | MessageBoxIcon(icon));
}
