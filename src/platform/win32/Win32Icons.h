#pragma once

#include <vector>

#include "platform/seams/WindowHost.h"

struct HICON__;
struct HINSTANCE__;

// The application's large (taskbar) and small (title) icons. Those made from the toolkit's
// pictures are destroyed with it; shared icons from the program's resources are not.
class Win32Icons {
 public:
  Win32Icons() = default;
  ~Win32Icons();
  Win32Icons(const Win32Icons&) = delete;
  Win32Icons& operator=(const Win32Icons&) = delete;

  // The program's own icon, when it carries one as a resource.
  void LoadResource(HINSTANCE__* instance);
  // Without an icon resource the toolkit's pictures stand in: the largest for the taskbar.
  // False when nothing changed (there is a resource icon, or no picture).
  bool TakePictures(const std::vector<HostIconImage>& pictures);

  HICON__* Big() const { return big_.handle; }
  HICON__* Small() const { return small_.handle; }

 private:
  struct Icon {
    HICON__* handle = nullptr;
    bool owned = false;
  };
  static void Reset(Icon& icon, HICON__* handle = nullptr, bool owned = false);

  Icon big_;
  Icon small_;
};
