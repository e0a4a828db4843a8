#include "platform/x11/X11Properties.h"

#include <cstdint>

#include "platform/rules/Windows1252.h"

std::string Cp1252ToUtf8(std::string_view text) {
  return Utf8FromWindows1252(text);
}

bool IsLatin1Compatible(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0) {
      return false;
    }
  }
  return true;
}

std::vector<long> IconCardinals(const std::vector<HostIconImage>& images) {
  std::vector<long> data;
  for (const HostIconImage& image : images) {
    const auto count = static_cast<std::size_t>(image.width) * image.height;
    // An image with fewer pixels than its size claims is skipped whole, which keeps the loop below
    // within `pixels`.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < count) {
      continue;
    }
    data.push_back(image.width);
    data.push_back(image.height);
    for (std::size_t i = 0; i < count; ++i) {
      // Unsigned first: a long is wider than 32 bits here and must not carry the sign of alpha.
      data.push_back(static_cast<long>(static_cast<unsigned long>(image.pixels[i])));
    }
  }
  return data;
}
