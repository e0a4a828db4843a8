/*
 * Builds and holds the window icons, from the program's resource or from pictures in memory.
 * LoadResource has to run first for the resource to take precedence, because TakePictures does
 * nothing once a large icon is set. Both store their handles through Reset, which destroys the
 * icon being replaced if it is owned.
 */
#include "platform/win32/Win32Icons.h"

#include <algorithm>
#include <cstdint>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr char kIconResource[] = "MAINICON";

// A colour icon from 0xAARRGGBB pixels; transparency comes from the alpha channel.
HICON IconFromPixels(const HostIconImage& image) {
  // The copy below fills the bitmap from the whole pixel vector, so the count must match exactly:
  // 32 by 32 needs 1024 pixels. Widening before the multiplication keeps the product from
  // overflowing int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = image.width;
  // A negative height makes the rows run top to bottom; a positive one would turn the picture
  // upside down.
  header.bV5Height = -image.height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour)
    return nullptr;
  std::copy(image.pixels.begin(), image.pixels.end(), static_cast<std::uint32_t*>(bits));
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  if (mask)
    DeleteObject(mask);
  // CreateIconIndirect copies both bitmaps, so they are released here whether or not the icon was
  // made.
  DeleteObject(colour);
  return icon;
}

}  // namespace

Win32Icons::~Win32Icons() {
  Reset(big_);
  Reset(small_);
}

// With the default arguments this just empties the slot, as the destructor does.
void Win32Icons::Reset(Icon& icon, HICON handle, bool owned) {
  if (icon.handle && icon.owned)
    DestroyIcon(icon.handle);
  icon.handle = handle;
  icon.owned = owned;
}

// LR_SHARED icons belong to the system and must not be destroyed, so owned stays false. A missing
// resource leaves null handles, which lets TakePictures step in.
void Win32Icons::LoadResource(HINSTANCE instance) {
  Reset(big_, static_cast<HICON>(LoadImageA(instance, kIconResource, IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), LR_SHARED)));
  Reset(small_, static_cast<HICON>(LoadImageA(instance, kIconResource, IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_SHARED)));
}

bool Win32Icons::TakePictures(const std::vector<HostIconImage>& pictures) {
  if (big_.handle || pictures.empty())
    return false;
  // Compares by area, so 16 by 16 (256) ranks below 32 by 32 (1024). A single picture is both
  // largest and smallest and yields two separately owned icons.
  const auto bySize = [](const HostIconImage& a, const HostIconImage& b) {
    return a.width * a.height < b.width * b.height;
  };
  const auto largest = std::max_element(pictures.begin(), pictures.end(), bySize);
  const auto smallest = std::min_element(pictures.begin(), pictures.end(), bySize);
  Reset(big_, IconFromPixels(*largest), true);
  Reset(small_, IconFromPixels(*smallest), true);
  return true;
}
