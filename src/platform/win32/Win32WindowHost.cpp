#include "platform/win32/Win32WindowHost.h"

#include <algorithm>

#include "platform/win32/Win32Icons.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32NativeWindow.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr char kApplicationClass[] = "DuarelleApplication";
constexpr UINT kFocusLastPopup = WM_APP + 1;
// Posted to the application window by Wake, from any thread; a window's posted message is
// delivered by every loop that takes messages, the system's own modal ones too.
constexpr UINT kWake = WM_APP + 2;

}  // namespace

struct Win32ApplicationProc {
  static LRESULT CALLBACK Proc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Win32WindowHost*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    std::intptr_t result = 0;
    if (host && host->application_ == handle &&
        host->HandleApplicationMessage(message, wParam, lParam, result))
      return result;
    return DefWindowProcA(handle, message, wParam, lParam);
  }
};

HostShowState ShowStateFromStartup(unsigned long flags, unsigned short showCommand) {
  if (!(flags & STARTF_USESHOWWINDOW))
    return HostShowState::Normal;
  // Only what a shortcut set to run minimized passes starts the program minimized; the other
  // minimized commands show it normally.
  switch (showCommand) {
    case SW_SHOWMINNOACTIVE:
      return HostShowState::Minimized;
    case SW_SHOWMAXIMIZED:
      return HostShowState::Maximized;
    default:
      return HostShowState::Normal;
  }
}

Win32WindowHost::Win32WindowHost() : icons_(std::make_unique<Win32Icons>()) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The program's own icon when it carries one; otherwise the toolkit's pictures come later.
  icons_->LoadResource(instance);

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = Win32ApplicationProc::Proc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icons_->Big();
  windowClass.hIconSm = icons_->Small();
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = kApplicationClass;
  RegisterClassExA(&windowClass);

  // Zero-sized and centred like the windows it owns; it is never seen, only its taskbar button.
  // The system menu and minimize box give that button its Restore, Minimize and Close. Without
  // a caption the system never swaps our show commands for the one the process was started
  // with: that request is the toolkit's to honour.
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
  application_ = CreateWindowExA(0, kApplicationClass, "", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                 left, top, 0, 0, nullptr, nullptr, instance, this);
}

Win32WindowHost::~Win32WindowHost() {
  if (application_) {
    HWND handle = application_;
    SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
    application_ = nullptr;
    DestroyWindow(handle);
  }
  UnregisterClassA(kApplicationClass, GetModuleHandleA(nullptr));
}

std::unique_ptr<NativeWindow> Win32WindowHost::CreateNativeWindow(const HostWindowParams& params) {
  if (!params.owner)
    TakeTitleAndIcon(params);
  HWND owner = application_;
  if (auto* ownerWindow = dynamic_cast<Win32NativeWindow*>(params.owner))
    owner = ownerWindow->Handle();
  Win32WindowOwner& self = *this;
  auto window = std::make_unique<Win32NativeWindow>(self, params, owner);
  windows_.push_back(window.get());
  return window;
}

void Win32WindowHost::TakeTitleAndIcon(const HostWindowParams& params) {
  SetWindowTextA(application_, params.title.c_str());
  if (!icons_->TakePictures(params.icon))
    return;
  SendMessageA(application_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons_->Big()));
  SendMessageA(application_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons_->Small()));
}

void Win32WindowHost::ShowApplicationWindow(bool minimized) {
  if (minimized) {
    ShowWindow(application_, applicationShown_ ? SW_MINIMIZE : SW_SHOWMINNOACTIVE);
  } else if (!applicationShown_) {
    ShowWindow(application_, SW_SHOWNA);
  }
  applicationShown_ = true;
}

void Win32WindowHost::Showing() {
  ShowApplicationWindow(false);
}

void Win32WindowHost::MinimizedBySystem() {
  if (minimized_)
    return;
  MinimizeApplication();
  Queue({HostEventKind::Minimized});
}

void Win32WindowHost::Forget(Win32NativeWindow& window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
  // Events for a window that is gone cannot be delivered.
  std::erase_if(events_, [&window](const HostEvent& event) { return event.window == &window; });
}

void Win32WindowHost::HidePopups() {
  for (Win32NativeWindow* window : windows_)
    window->Map(false);
}

void Win32WindowHost::ShowPopups() {
  for (Win32NativeWindow* window : windows_) {
    if (window->Wanted())
      window->Map(true);
  }
}

void Win32WindowHost::MinimizeApplication() {
  if (minimized_)
    return;
  minimized_ = true;
  HidePopups();
  ShowApplicationWindow(true);
}

void Win32WindowHost::RestoreApplication() {
  if (!minimized_)
    return;
  minimized_ = false;
  ShowWindow(application_, SW_RESTORE);
  ShowPopups();
}

void Win32WindowHost::RestoredByUser() {
  if (!minimized_)
    return;
  minimized_ = false;
  ShowPopups();
  Queue({HostEventKind::Restored});
}

Win32NativeWindow* Win32WindowHost::MainWindow() const {
  for (Win32NativeWindow* window : windows_) {
    if (window->IsMainWindow())
      return window;
  }
  return windows_.empty() ? nullptr : windows_.front();
}

bool Win32WindowHost::HandleApplicationMessage(unsigned message, std::uintptr_t wParam,
                                               std::intptr_t lParam, std::intptr_t& result) {
  result = 0;
  switch (message) {
    case kWake:
      Queue({HostEventKind::Wake});
      return true;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_RESTORE:
          result = DefWindowProcA(application_, message, wParam, lParam);
          RestoredByUser();
          return true;
        case SC_MINIMIZE:
          // The taskbar minimizes the application window; its popups go with it.
          if (!minimized_) {
            minimized_ = true;
            HidePopups();
            Queue({HostEventKind::Minimized});
          }
          return false;
        default:
          return false;
      }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && minimized_ && !IsIconic(application_))
        RestoredByUser();
      return false;
    case WM_ACTIVATEAPP:
      if (wParam && minimized_ && !IsIconic(application_))
        RestoredByUser();
      return false;
    case WM_ACTIVATE:
      // The taskbar button activates this window: the focus belongs to the popup last used.
      if (LOWORD(wParam) != WA_INACTIVE)
        PostMessageA(application_, kFocusLastPopup, 0, 0);
      return false;
    case kFocusLastPopup: {
      HWND popup = GetLastActivePopup(application_);
      if (popup && popup != application_ && IsWindowVisible(popup) && IsWindowEnabled(popup))
        SetActiveWindow(popup);
      return true;
    }
    case WM_CLOSE:
      // The taskbar's Close closes the main window, as a close request of the system.
      if (Win32NativeWindow* main = MainWindow())
        Queue({HostEventKind::CloseRequest, main});
      return true;
    case WM_ERASEBKGND:
      result = 1;
      return true;
    default:
      return false;
  }
}

void Win32WindowHost::Queue(const HostEvent& event) {
  // Activation reports the focus twice (WM_ACTIVATE, then WM_SETFOCUS): once is enough; so are
  // two wakes in a row.
  const bool once = event.kind == HostEventKind::FocusIn || event.kind == HostEventKind::Expose ||
                    event.kind == HostEventKind::Wake;
  if (once && !events_.empty() && events_.back().kind == event.kind &&
      events_.back().window == event.window)
    return;
  events_.push_back(event);
}

bool Win32WindowHost::Dispatch(const MSG& message) {
  if (message.message == WM_QUIT) {
    Queue({HostEventKind::Quit});
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

HostEvent Win32WindowHost::WaitEvent() {
  while (events_.empty()) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == -1)
      return {HostEventKind::NoMoreEvents};
    Dispatch(message);
  }
  HostEvent event = events_.front();
  events_.pop_front();
  return event;
}

bool Win32WindowHost::PollEvent(HostEvent& event) {
  MSG message;
  while (events_.empty() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    Dispatch(message);
  if (events_.empty())
    return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool Win32WindowHost::WaitEventFor(HostEvent& event, unsigned timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    // Taking messages also answers those another thread or process sent (WM_NULL probes among
    // them), which the system delivers only while the thread asks for messages.
    MSG message;
    while (events_.empty() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      Dispatch(message);
    if (!events_.empty())
      break;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline)
      return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  event = events_.front();
  events_.pop_front();
  return true;
}

// The system hands a quit message over before input that is already waiting (Wine does), so
// what is waiting is taken first and the quit request is queued behind it.
void Win32WindowHost::PostQuit() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    Dispatch(message);
  Queue({HostEventKind::Quit});
}

void Win32WindowHost::Wake() {
  PostMessageA(application_, kWake, 0, 0);
}

bool Win32WindowHost::ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                                           const std::string& caption, HostMessageIcon icon) {
  auto* window = dynamic_cast<Win32NativeWindow*>(owner);
  ShowWin32MessageBox(window ? window->Handle() : nullptr, text, caption, icon);
  return true;
}
