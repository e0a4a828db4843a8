#include "platform/win32/Win32NativeWindow.h"

#include <algorithm>

#include "platform/win32/Win32Dpi.h"
#include "platform/win32/access/Win32Accessibility.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

constexpr char kPopupClass[] = "DuarelleWindow";
constexpr DWORD kPopupStyle = WS_POPUP;
constexpr DWORD kPopupExStyle = 0;
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE | HTCAPTION
// How long after a window is shown its window manager may take to put it on screen under Wine.
constexpr ULONGLONG kMapSettleMs = 300;

// Wine draws through an X server; Windows itself needs none of its waits.
bool UnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

int SignedLow(std::intptr_t value) {
  return static_cast<short>(static_cast<WORD>(value & 0xFFFF));
}

int SignedHigh(std::intptr_t value) {
  return static_cast<short>(static_cast<WORD>((value >> 16) & 0xFFFF));
}

HostKey KeyOf(std::uintptr_t virtualKey) {
  switch (virtualKey) {
    case VK_RETURN:
      return HostKey::Enter;
    case VK_SPACE:
      return HostKey::Space;
    case VK_ESCAPE:
      return HostKey::Escape;
    case VK_TAB:
      return HostKey::Tab;
    case VK_LEFT:
      return HostKey::Left;
    case VK_UP:
      return HostKey::Up;
    case VK_RIGHT:
      return HostKey::Right;
    case VK_DOWN:
      return HostKey::Down;
    case VK_F4:
      return HostKey::F4;
    default:
      return HostKey::Other;
  }
}

}  // namespace

struct Win32PopupProc {
  static LRESULT CALLBACK Proc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<Win32NativeWindow*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    std::intptr_t result = 0;
    if (window && window->handle_ == handle &&
        window->HandleMessage(message, wParam, lParam, result))
      return result;
    return DefWindowProcA(handle, message, wParam, lParam);
  }

  static void Register() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // No CS_DBLCLKS: the toolkit tells double clicks apart from the raw presses itself.
    windowClass.style = 0;
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kPopupClass;
    RegisterClassExA(&windowClass);
  }
};

Win32NativeWindow::Win32NativeWindow(Win32WindowOwner& host, const HostWindowParams& params,
                                     HWND__* owner)
    : host_(host), isMain_(params.owner == nullptr), dpi_(params.dpi) {
  static const bool registered = (Win32PopupProc::Register(), true);
  (void)registered;
  RECT outer{params.left, params.top, params.left + params.clientWidth,
             params.top + params.clientHeight};
  AdjustWindowRectEx(&outer, kPopupStyle, FALSE, kPopupExStyle);
  handle_ =
      CreateWindowExA(kPopupExStyle, kPopupClass, params.title.c_str(), kPopupStyle, params.left,
                      params.top, outer.right - outer.left, outer.bottom - outer.top, owner,
                      nullptr, GetModuleHandleA(nullptr), this);
}

Win32NativeWindow::~Win32NativeWindow() {
  accessibility_.reset();
  host_.Forget(*this);
  if (handle_) {
    HWND handle = handle_;
    SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
    handle_ = nullptr;
    DestroyWindow(handle);
  }
}

void Win32NativeWindow::Show() {
  wanted_ = true;
  host_.Showing();
  Map(true);
}

void Win32NativeWindow::Hide() {
  wanted_ = false;
  Map(false);
}

void Win32NativeWindow::Map(bool visible) {
  if (!handle_ || (IsWindowVisible(handle_) != FALSE) == visible)
    return;
  ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
  // Only the first showing: the program may be busy right after it (the drive search) without
  // handling messages, while later showings are followed by the message loop.
  if (visible && firstMappedAt_ == 0)
    firstMappedAt_ = GetTickCount64();
  if (visible)
    CheckDpi();
}

void Win32NativeWindow::CheckDpi() {
  // On screen, the system tells which density it scales the window for; where that is not
  // the one the window was laid out for, it is laid out again, in place.
  const int actual = static_cast<int>(Win32DpiForWindow(handle_));
  if (actual <= 0 || dpi_ <= 0 || actual == dpi_)
    return;
  RECT outer{};
  GetWindowRect(handle_, &outer);
  HostEvent event{HostEventKind::DpiChanged, this};
  event.dpi = actual;
  event.x = outer.left;
  event.y = outer.top;
  event.width = MulDiv(outer.right - outer.left, actual, dpi_);
  event.height = MulDiv(outer.bottom - outer.top, actual, dpi_);
  dpi_ = actual;
  host_.Queue(event);
}

void Win32NativeWindow::TakeDpi(int dpi, const RECT& suggested) {
  // The system's advice: take its rectangle now, so that a window being dragged across screens
  // keeps its size on the new one. The old pixels are stretched over it until the toolkit has
  // drawn the window for the new density.
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  stretch_ = true;
  InvalidateRect(handle_, nullptr, FALSE);
  dpi_ = dpi;
  HostEvent event{HostEventKind::DpiChanged, this};
  event.dpi = dpi;
  event.x = suggested.left;
  event.y = suggested.top;
  event.width = suggested.right - suggested.left;
  event.height = suggested.bottom - suggested.top;
  host_.Queue(event);
}

void Win32NativeWindow::SetBounds(int left, int top, int clientWidth, int clientHeight) {
  RECT outer{left, top, left + clientWidth, top + clientHeight};
  AdjustWindowRectEx(&outer, kPopupStyle, FALSE, kPopupExStyle);
  SetWindowPos(handle_, nullptr, left, top, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HostPoint Win32NativeWindow::Position() const {
  RECT outer{};
  GetWindowRect(handle_, &outer);
  return {outer.left, outer.top};
}

void Win32NativeWindow::Present(const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) {
    pixels_.clear();
    pixelsWidth_ = pixelsHeight_ = 0;
  } else {
    pixels_.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    pixelsWidth_ = width;
    pixelsHeight_ = height;
  }
  stretch_ = false;
  if (IsWindowVisible(handle_)) {
    if (HDC dc = GetDC(handle_)) {
      Paint(dc);
      ReleaseDC(handle_, dc);
    }
    // What was just drawn needs no WM_PAINT of its own.
    ValidateRect(handle_, nullptr);
    PushToScreen();
  }
}

void Win32NativeWindow::PushToScreen() {
  // GDI may batch the drawing of this thread until it is flushed.
  GdiFlush();
  if (!UnderWine())
    return;
  // Wine keeps a window's drawing in memory and sends it to the X server when the thread next
  // waits for messages. A wait limited to paint messages sends it and takes in the server's
  // exposures of the window, and nothing else: no input, no call of a window procedure, nothing
  // removed from the queue.
  MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_PAINT, 0);
  // What reached the server before the window manager put the window on screen is lost; the
  // exposure that follows marks it to be sent again at the next wait. So pictures drawn just
  // after the window was first shown are sent again while the window manager may still be at it.
  for (;;) {
    const ULONGLONG since = GetTickCount64() - firstMappedAt_;
    if (since >= kMapSettleMs)
      break;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(kMapSettleMs - since), QS_PAINT, 0);
  }
  MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_PAINT, 0);
}

void Win32NativeWindow::Paint(HDC dc) {
  RECT client{};
  GetClientRect(handle_, &client);
  if (!pixels_.empty()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixelsWidth_;
    info.bmiHeader.biHeight = -pixelsHeight_;  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (stretch_ && (client.right != pixelsWidth_ || client.bottom != pixelsHeight_)) {
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, pixelsWidth_, pixelsHeight_,
                    pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      return;
    }
    SetDIBitsToDevice(dc, 0, 0, pixelsWidth_, pixelsHeight_, 0, 0, 0, pixelsHeight_, pixels_.data(),
                      &info, DIB_RGB_COLORS);
  }
  // Whatever the pixels do not cover shows the button face, as an empty window would.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (client.right > pixelsWidth_) {
    RECT right{pixelsWidth_, 0, client.right, client.bottom};
    FillRect(dc, &right, face);
  }
  if (client.bottom > pixelsHeight_) {
    RECT bottom{0, pixelsHeight_, std::min<LONG>(client.right, pixelsWidth_), client.bottom};
    FillRect(dc, &bottom, face);
  }
}

void Win32NativeWindow::SetInputEnabled(bool enabled) {
  EnableWindow(handle_, enabled ? TRUE : FALSE);
}

void Win32NativeWindow::Focus() {
  SetForegroundWindow(handle_);
  SetActiveWindow(handle_);
  SetFocus(handle_);
}

void Win32NativeWindow::CapturePointer() {
  SetCapture(handle_);
}

void Win32NativeWindow::ReleasePointer() {
  ReleaseCapture();
}

void Win32NativeWindow::DragMove() {
  ReleaseCapture();
  dragging_ = true;
  // The system's move loop runs inside; it returns once the button is up.
  SendMessageA(handle_, WM_SYSCOMMAND, kMoveByCaption, 0);
  dragging_ = false;
  // The release that ended the move belongs to it, also where the system queued it afterwards.
  MSG stale;
  while (PeekMessageA(&stale, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
  }
}

void Win32NativeWindow::QueuePointer(HostEventKind kind, HostButton button, std::intptr_t lParam) {
  if (dragging_)
    return;
  HostEvent event;
  event.kind = kind;
  event.window = this;
  event.button = button;
  event.x = SignedLow(lParam);
  event.y = SignedHigh(lParam);
  event.timeMs = static_cast<std::uint32_t>(GetMessageTime());
  host_.Queue(event);
}

bool Win32NativeWindow::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                      std::intptr_t& result) {
  result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      QueuePointer(HostEventKind::PointerPress, HostButton::Left, lParam);
      return true;
    case WM_RBUTTONDOWN:
      QueuePointer(HostEventKind::PointerPress, HostButton::Right, lParam);
      return true;
    case WM_MBUTTONDOWN:
      QueuePointer(HostEventKind::PointerPress, HostButton::Middle, lParam);
      return true;
    case WM_LBUTTONUP:
      QueuePointer(HostEventKind::PointerRelease, HostButton::Left, lParam);
      return true;
    case WM_RBUTTONUP:
      QueuePointer(HostEventKind::PointerRelease, HostButton::Right, lParam);
      return true;
    case WM_MBUTTONUP:
      QueuePointer(HostEventKind::PointerRelease, HostButton::Middle, lParam);
      return true;
    case WM_MOUSEMOVE:
      QueuePointer(HostEventKind::PointerMove, HostButton::Left, lParam);
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      HostEvent event{message == WM_KEYDOWN ? HostEventKind::KeyPress : HostEventKind::KeyRelease,
                      this};
      event.key = KeyOf(wParam);
      // Only Shift can be held here: with Alt the key is a system key (WM_SYSKEYDOWN), which the
      // system answers itself (Alt+F4 becomes SC_CLOSE, then WM_CLOSE).
      if (GetKeyState(VK_SHIFT) < 0)
        event.modifiers |= kHostShift;
      event.timeMs = static_cast<std::uint32_t>(GetMessageTime());
      host_.Queue(event);
      return true;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
        host_.Queue({HostEventKind::FocusIn, this});
      return false;
    case WM_SETFOCUS:
      host_.Queue({HostEventKind::FocusIn, this});
      return true;
    case WM_CLOSE:
      host_.Queue({HostEventKind::CloseRequest, this});
      return true;
    case WM_SYSCOMMAND:
      // A window manager's iconify of one window takes the whole application to its button.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        host_.MinimizedBySystem();
        return true;
      }
      return false;
    case WM_DPICHANGED:
      if (lParam != 0)
        TakeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return true;
    case WM_GETOBJECT:
      return accessibility_ != nullptr && accessibility_->Answer(wParam, lParam, result);
    case WM_ERASEBKGND:
      result = 1;  // WM_PAINT covers every pixel
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (HDC dc = BeginPaint(handle_, &paint)) {
        Paint(dc);
        EndPaint(handle_, &paint);
      }
      if (pixels_.empty())
        host_.Queue({HostEventKind::Expose, this});
      return true;
    }
    default:
      return false;
  }
}

void Win32NativeWindow::SetAccessible(AccessibleWindow* tree) {
  accessibility_.reset();
  if (tree != nullptr) {
    accessibility_ = std::make_unique<Win32Accessibility>(handle_, *tree, [this](int index) {
      HostEvent event{HostEventKind::DefaultAction, this};
      event.x = index;
      host_.Queue(event);
    });
  }
}

void Win32NativeWindow::AccessibleChanged(const std::vector<AccessibleEvent>& events) {
  if (accessibility_ != nullptr) {
    accessibility_->Announce(events);
  }
}
