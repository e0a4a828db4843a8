#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/seams/WindowHost.h"
#include "platform/win32/Win32NativeWindow.h"
#include "platform/win32/Win32Screens.h"

struct HWND__;
struct tagMSG;  // MSG, as <windows.h> names it
class Win32Icons;

// How the process was asked to show its main window, from the start-up information's flags and
// show command (STARTUPINFO dwFlags / wShowWindow).
HostShowState ShowStateFromStartup(unsigned long flags, unsigned short showCommand);

// The window host of the Windows program. Its windows are frameless popups owned by one hidden
// application window, which carries the taskbar button, the application's title and icon.
// Everything runs on the thread that made the host.
//
// Implemented: [x] places its own windows  [x] reports the restore  [x] native message boxes
// [x] several screens  [x] density per screen (DpiChanged).
class Win32WindowHost : public WindowHost, private Win32WindowOwner {
 public:
  Win32WindowHost();
  ~Win32WindowHost() override;
  Win32WindowHost(const Win32WindowHost&) = delete;
  Win32WindowHost& operator=(const Win32WindowHost&) = delete;

  unsigned Capabilities() const override {
    return kHostPlacesWindows | kHostReportsRestore | kHostNativeMessageBoxes;
  }
  std::unique_ptr<NativeWindow> CreateNativeWindow(const HostWindowParams& params) override;
  void MinimizeApplication() override;
  void RestoreApplication() override;
  HostScreen PrimaryScreen() const override { return Win32PrimaryScreen(); }
  std::vector<HostScreen> Screens() const override { return Win32Screens(); }
  HostEvent WaitEvent() override;
  bool PollEvent(HostEvent& event) override;
  bool WaitEventFor(HostEvent& event, unsigned timeoutMs) override;
  void PostQuit() override;
  void Wake() override;
  bool ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                            const std::string& caption, HostMessageIcon icon) override;

  // The hidden window that owns every other one and stands for the application on the taskbar.
  HWND__* ApplicationWindow() const { return application_; }
  bool Minimized() const { return minimized_; }

 private:
  // What the host's windows tell it.
  void Queue(const HostEvent& event) override;
  void Showing() override;
  void MinimizedBySystem() override;
  void Forget(Win32NativeWindow& window) override;

  friend struct Win32ApplicationProc;
  // The application window's messages; false leaves one to the system.
  bool HandleApplicationMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                std::intptr_t& result);
  void TakeTitleAndIcon(const HostWindowParams& params);
  void ShowApplicationWindow(bool minimized);
  void HidePopups();
  void ShowPopups();
  // The user brought the application back: its windows reappear and the toolkit is told.
  void RestoredByUser();
  // Dispatches one message; false when it was the quit request, which is queued as Quit.
  bool Dispatch(const tagMSG& message);
  Win32NativeWindow* MainWindow() const;

  HWND__* application_ = nullptr;
  bool applicationShown_ = false;
  bool minimized_ = false;
  std::unique_ptr<Win32Icons> icons_;
  std::deque<HostEvent> events_;
  std::vector<Win32NativeWindow*> windows_;  // live windows, in creation order
};
