// What the screen shows of a window: the pixels of its area of the screen, through the colour
// map installed now (as a display's hardware shows them, whatever map the window names).
//   x11-screen-grey WINDOW-ID
// Prints the mean brightness of the area, 0 to 1 (Rec. 601 weights). Exit code 0 once printed,
// 1 when the display or window cannot be read, 2 on bad arguments. The window is taken to be of
// the root window's depth.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11-screen-grey WINDOW-ID\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11-screen-grey: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
    std::fprintf(stderr, "x11-screen-grey: no window %s\n", argv[1]);
    return 1;
  }
  int count = 0;
  Colormap* installed = XListInstalledColormaps(display, root, &count);
  const Colormap colormap = count > 0 ? installed[0] : DefaultColormap(display, 0);
  if (installed != nullptr) {
    XFree(installed);
  }
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "x11-screen-grey: cannot read the screen\n");
    return 1;
  }
  std::map<unsigned long, long> pixels;  // pixel value, how many
  for (int row = 0; row < attributes.height; ++row) {
    for (int column = 0; column < attributes.width; ++column) {
      ++pixels[XGetPixel(image, column, row)];
    }
  }
  XDestroyImage(image);
  std::vector<XColor> colours;
  for (const auto& [pixel, times] : pixels) {
    XColor colour{};
    colour.pixel = pixel;
    colours.push_back(colour);
  }
  XQueryColors(display, colormap, colours.data(), static_cast<int>(colours.size()));
  double sum = 0;
  long total = 0;
  for (const XColor& colour : colours) {
    const long times = pixels[colour.pixel];
    sum += times * (0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue) / 65535.0;
    total += times;
  }
  XCloseDisplay(display);
  std::printf("%.6f\n", total > 0 ? sum / static_cast<double>(total) : 0.0);
  return 0;
}
