/*
 * Keeps one frame in an XImage, in the server's own pixel format, and copies parts of it to a
 * drawable. Store replaces the image when the frame's size changes and then converts the pixels;
 * Put only sends what is kept. The image lives in a shared segment when the server is local and
 * accepts it, else in heap memory. The server reads a shared segment after Put has returned, so
 * putPending_ makes the next Store or Release wait before touching the pixels.
 */
#include "platform/x11/X11Surface.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/X11Display.h"

#ifdef DUARELLE_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#ifdef DUARELLE_HAVE_XSHM
struct X11Surface::Shared {
  XShmSegmentInfo info{};
};
#else
struct X11Surface::Shared {};
#endif

namespace {

// Places an 8-bit channel into the bits of `mask`.
unsigned long Channel(std::uint32_t value, unsigned long mask) {
  // An empty mask has no lowest bit, and the shift below would be as wide as the type.
  if (mask == 0) {
    return 0;
  }
  // Example: 0xFF into mask 0xF800 has shift 11 and 5 bits, so 0xFF >> 3 = 31 and 31 << 11 =
  // 0xF800.
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  unsigned long scaled = value & 0xFF;
  if (bits < 8) {
    scaled >>= 8 - bits;
  } else if (bits > 8) {
    scaled <<= bits - 8;
  }
  return (scaled << shift) & mask;
}

bool HostIsLittleEndian() {
  return std::endian::native == std::endian::little;
}

}  // namespace

X11Surface::X11Surface(Display* display, const X11Visual& visual)
    : display_(display), pixelVisual_(visual), visual_(visual.visual), depth_(visual.depth) {
#ifdef DUARELLE_HAVE_XSHM
  // Shared memory only helps, and only works, when the server runs on this machine.
  const char* name = DisplayString(display);
  // A name such as ":0" has no host part before the colon.
  const bool local = name != nullptr && name[0] == ':';
  sharedAvailable_ = local && XShmQueryExtension(display) == True;
#endif
}

X11Surface::~X11Surface() {
  Release();
}

// Does nothing without an image, so Store and the destructor call it unconditionally. Afterwards
// image_ and shared_ are both null.
void X11Surface::Release() {
  if (image_ == nullptr) {
    return;
  }
  // The server may still be reading the pixels from the last Put; they must outlive that read.
  if (putPending_) {
    XSync(display_, False);
    putPending_ = false;
  }
#ifdef DUARELLE_HAVE_XSHM
  if (shared_) {
    // The server lets go first, and the sync makes sure it has done so before the segment is
    // unmapped here.
    XShmDetach(display_, &shared_->info);
    XSync(display_, False);
    // The pixels belong to the segment, not to the image: shmdt unmaps them below.
    image_->data = nullptr;
    XDestroyImage(image_);
    shmdt(shared_->info.shmaddr);
    shared_.reset();
    image_ = nullptr;
    return;
  }
#endif
  XDestroyImage(image_);  // frees the pixel data too
  image_ = nullptr;
}

// Sets image_ and shared_ only when every step has worked. A failing step undoes the ones before
// it and returns false, so that Allocate can fall back to heap memory. Only a refused attach turns
// shared memory off for good; the other failures are tried again at the next allocation.
bool X11Surface::AllocateShared([[maybe_unused]] int width, [[maybe_unused]] int height) {
#ifdef DUARELLE_HAVE_XSHM
  auto shared = std::make_unique<Shared>();
  XImage* image =
      XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                      &shared->info, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) {
    return false;
  }
  // The row length comes from the image, because Xlib may pad rows beyond width times pixel size.
  const auto size = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  shared->info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (shared->info.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* address = shmat(shared->info.shmid, nullptr, 0);
  // shmat reports failure as -1, not as null.
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(shared->info.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  shared->info.shmaddr = static_cast<char*>(address);
  shared->info.readOnly = True;
  image->data = shared->info.shmaddr;
  bool attached = false;
  {
    // XShmAttach only sends a request; a refusal by the server arrives later as an X error, which
    // would otherwise reach the program's error handler.
    X11ErrorTrap trap(display_);
    attached = XShmAttach(display_, &shared->info) == True && !trap.Failed();
  }
  // Marked for removal now: the segment goes away with the last detach, also after a crash.
  shmctl(shared->info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(address);
    sharedAvailable_ = false;
    return false;
  }
  image_ = image;
  shared_ = std::move(shared);
  return true;
#else
  return false;
#endif
}

bool X11Surface::Allocate(int width, int height) {
  if (sharedAvailable_ && AllocateShared(width, height)) {
    return true;
  }
  // Created without data first, since bytes_per_line is known only once the image exists.
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) {
    return false;
  }
  // From the C allocator, because XDestroyImage frees this memory along with the image.
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line),
                                               static_cast<std::size_t>(height)));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  image_ = image;
  return true;
}

// For visuals with a table of colour cells. Each channel is shifted by the dither offset, cut to 5
// bits and used to look up the cell whose pixel value is written.
void X11Surface::ConvertToCells(const std::uint32_t* pixels, int width, int height) {
  // A 4 x 4 ordered dither: each colour is spread over the cells around it, within a level's
  // step, so that an area shows its colour on average rather than the nearest cell's.
  static constexpr int kThresholds[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const std::vector<unsigned long>& cells = pixelVisual_.cells;
  const int step = pixelVisual_.ditherStep;
  const bool bytes = image_->bits_per_pixel == 8;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    auto* out = reinterpret_cast<unsigned char*>(image_->data) +
                static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
    for (int x = 0; x < width; ++x) {
      // The factor runs from -15 to 15, so the offset stays within half a step either way: with a
      // step of 51, threshold 15 gives 15 * 51 / 32 = 23 and threshold 0 gives -23.
      const int offset = (2 * kThresholds[y & 3][x & 3] - 15) * step / 32;
      auto channel = [offset](std::uint32_t value) {
        return static_cast<unsigned>(std::clamp(static_cast<int>(value & 0xFF) + offset, 0, 255)) >>
               3;
      };
      const std::uint32_t rgb = row[x];
      // The index is red, green and blue at 5 bits each, so white is 31 << 10 | 31 << 5 | 31 =
      // 32767 and the table needs 32768 entries.
      const unsigned long pixel =
          cells[channel(rgb >> 16) << 10 | channel(rgb >> 8) << 5 | channel(rgb)];
      if (bytes) {
        // One byte per pixel can be written straight; XPutPixel handles other layouts, at the
        // price of a call per pixel.
        out[x] = static_cast<unsigned char>(pixel);
      } else {
        XPutPixel(image_, x, y, pixel);
      }
    }
  }
}

void X11Surface::Convert(const std::uint32_t* pixels, int width, int height) {
  if (!pixelVisual_.cells.empty()) {
    ConvertToCells(pixels, width, height);
    return;
  }
  // True when the image's pixels have the same layout in memory as the source, byte order
  // included, so rows can be copied unconverted.
  const bool direct = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
                      image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
                      (image_->byte_order == LSBFirst) == HostIsLittleEndian();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    if (direct) {
      // Row by row, because the image's rows may be longer than width * 4.
      std::memcpy(image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line, row,
                  static_cast<std::size_t>(width) * 4);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = row[x];
      const unsigned long pixel = Channel(rgb >> 16, image_->red_mask) |
                                  Channel(rgb >> 8, image_->green_mask) |
                                  Channel(rgb, image_->blue_mask);
      XPutPixel(image_, x, y, pixel);
    }
  }
}

void X11Surface::Store(const std::uint32_t* pixels, int width, int height) {
  // An empty frame drops the kept one, and Put then draws nothing.
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    Release();
    return;
  }
  // A frame of the same size reuses the image, which saves a new segment per frame.
  if (image_ == nullptr || image_->width != width || image_->height != height) {
    Release();
    // On failure the old image is already gone: the surface stays empty until a later Store
    // succeeds.
    if (!Allocate(width, height)) {
      return;
    }
  }
  if (putPending_) {
    // The server may still be reading the shared segment: let it finish first.
    XSync(display_, False);
    putPending_ = false;
  }
  Convert(pixels, width, height);
}

void X11Surface::Put(Drawable drawable, GC gc, int x, int y, int width, int height) {
  if (image_ == nullptr) {
    return;
  }
  // Clips to the frame: x = -10 with width 30 leaves columns 0 to 20. The same coordinates serve
  // as source and target, so the frame's origin is the drawable's.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, image_->width);
  const int bottom = std::min(y + height, image_->height);
  // Tested before the casts below, where a negative size would become a huge unsigned one.
  if (right <= left || bottom <= top) {
    return;
  }
  const auto w = static_cast<unsigned>(right - left);
  const auto h = static_cast<unsigned>(bottom - top);
#ifdef DUARELLE_HAVE_XSHM
  if (shared_) {
    // False asks for no completion event, so a later XSync is what tells that the server has read
    // the segment.
    XShmPutImage(display_, drawable, gc, image_, left, top, left, top, w, h, False);
    putPending_ = true;
    XFlush(display_);
    return;
  }
#endif
  // XPutImage copies the pixels into the request, so the image may change right afterwards and
  // nothing is pending.
  XPutImage(display_, drawable, gc, image_, left, top, left, top, w, h);
  XFlush(display_);
}
