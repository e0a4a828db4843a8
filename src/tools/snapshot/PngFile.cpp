/*
 * Drops the alpha of each pixel, has stb encode the colours as PNG and writes the bytes to the
 * file through a callback. The callback returns nothing, so the first write error is kept in a
 * structure it shares with its caller. Flushing and closing record their errors there too, and
 * success is told only when none was kept.
 */
#include "tools/snapshot/PngFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Output {
  std::FILE* file;
  int error = 0;  // the first failed write's errno
};

void WriteTo(void* context, void* data, int size) {
  auto* output = static_cast<Output*>(context);
  if (output->error == 0 && std::fwrite(data, 1, static_cast<std::size_t>(size), output->file) !=
                                static_cast<std::size_t>(size)) {
    output->error = errno != 0 ? errno : EIO;
  }
}

}  // namespace

bool WritePng(const std::string& path, const TBitmap& picture, std::string& problem) {
  if (picture.Empty()) {
    problem = "the picture is empty";
    return false;
  }
  std::vector<unsigned char> rgb;
  rgb.reserve(picture.Pixels().size() * 3);
  // 0xFF123456 gives the bytes 12, 34, 56 in hexadecimal: red, green, blue, as stb takes three
  // channels.
  for (const std::uint32_t pixel : picture.Pixels()) {
    rgb.push_back(static_cast<unsigned char>(pixel >> 16));
    rgb.push_back(static_cast<unsigned char>(pixel >> 8));
    rgb.push_back(static_cast<unsigned char>(pixel));
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  Output output{file.get()};
  // Cleared so that an old errno is not reported for a write that sets none; EIO is used then.
  errno = 0;
  if (stbi_write_png_to_func(&WriteTo, &output, picture.Width(), picture.Height(), 3, rgb.data(),
                             picture.Width() * 3) == 0) {
    problem = "the picture could not be encoded";
    return false;
  }
  // A full disk may show only when the last buffer goes out.
  if (output.error == 0 && std::fflush(file.get()) != 0) {
    output.error = errno != 0 ? errno : EIO;
  }
  // release() gives up ownership, so the file is not closed a second time on leaving.
  if (std::fclose(file.release()) != 0 && output.error == 0) {
    output.error = errno != 0 ? errno : EIO;
  }
  if (output.error != 0) {
    problem = std::strerror(output.error);
    return false;
  }
  return true;
}
