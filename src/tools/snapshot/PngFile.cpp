#include "tools/snapshot/PngFile.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

bool WritePng(const std::string& path, const TBitmap& picture) {
  if (picture.Empty()) {
    return false;
  }
  std::vector<unsigned char> rgb;
  rgb.reserve(picture.Pixels().size() * 3);
  for (const std::uint32_t pixel : picture.Pixels()) {
    rgb.push_back(static_cast<unsigned char>(pixel >> 16));
    rgb.push_back(static_cast<unsigned char>(pixel >> 8));
    rgb.push_back(static_cast<unsigned char>(pixel));
  }
  return stbi_write_png(path.c_str(), picture.Width(), picture.Height(), 3, rgb.data(),
                        picture.Width() * 3) != 0;
}
