// The one translation unit that holds the picture decoder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/toolkit/Decode.h"

#include <climits>

// Decodes a whole picture in memory into `out`, which is left untouched on failure. The size is
// checked first because the decoder takes the length as an int.
bool DecodePicture(std::span<const unsigned char> bytes, TBitmap& out) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
  unsigned char* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                              &height, &channels, 4);
  if (rgba == nullptr) {
    return false;
  }
  out.SetSize(width, height);
  std::vector<std::uint32_t>& pixels = out.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    // Repacks RGBA bytes with alpha on top: 10 20 30 FF in hexadecimal becomes 0xFF102030.
    pixels[i] = (static_cast<std::uint32_t>(p[3]) << 24) |
                (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
                p[2];
  }
  // The decoder allocated this buffer, so it has to be released after the copy.
  stbi_image_free(rgba);
  return true;
}

// Reads the size from the header without decoding pixels, so success doesn't prove that
// DecodePicture will succeed.
bool PictureSize(std::span<const unsigned char> bytes, int& width, int& height) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  int channels = 0;
  return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels) != 0 &&
         width > 0 && height > 0;
}

// Tests just the start marker and the first byte of the next one; the rest may still be damaged.
bool LooksLikeJpeg(std::span<const unsigned char> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}
