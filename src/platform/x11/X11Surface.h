#pragma once

// Internal to the X11 host: the pixels a window shows, kept in an image the server can copy
// from (shared memory where the server offers it).

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

struct X11Visual;

class X11Surface {
 public:
  // `visual` must outlive the surface (the connection holds it).
  X11Surface(Display* display, const X11Visual& visual);
  ~X11Surface();
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  // Keeps a frame of 0x00RRGGBB pixels (any alpha byte is ignored), rows top to bottom.
  void Store(const std::uint32_t* pixels, int width, int height);
  // Copies the kept pixels of the area (clipped to the frame) onto `drawable`.
  void Put(Drawable drawable, GC gc, int x, int y, int width, int height);
  bool Empty() const { return image_ == nullptr; }

 private:
  struct Shared;
  void Release();
  bool Allocate(int width, int height);
  bool AllocateShared(int width, int height);
  void Convert(const std::uint32_t* pixels, int width, int height);
  void ConvertToCells(const std::uint32_t* pixels, int width, int height);

  Display* display_;
  const X11Visual& pixelVisual_;
  Visual* visual_;
  int depth_;
  bool sharedAvailable_ = false;
  XImage* image_ = nullptr;
  std::unique_ptr<Shared> shared_;
  bool putPending_ = false;
};
