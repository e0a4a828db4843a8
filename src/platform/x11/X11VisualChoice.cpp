// Which visual the program's windows are made with, and on a screen of colour cells which cell
// shows each colour.
#include <X11/Xutil.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/x11/X11VisualChoice.h"

namespace {

struct Cell {
  unsigned long pixel;
  int red;  // 0 to 255
  int green;
  int blue;
};

int Expand5(int value) {
  return (value << 3) | (value >> 2);
}

int Luminance(int red, int green, int blue) {
  return (299 * red + 587 * green + 114 * blue + 500) / 1000;
}

// The level of `levels` evenly spread from 0 to 255 nearest to a channel's value.
int NearestLevel(int value, int levels) {
  return (value * (levels - 1) + 127) / 255;
}

// Allocates `levels` greys, or `levels` to the cube of colours, read-only in `colormap`; frees
// what it took when one of them cannot be had.
bool AllocateCells(Display* display, Colormap colormap, int levels, bool grey,
                   std::vector<Cell>& cells) {
  const int count = grey ? levels : levels * levels * levels;
  cells.clear();
  for (int i = 0; i < count; ++i) {
    const int red = grey ? i : i / (levels * levels);
    const int green = grey ? i : (i / levels) % levels;
    const int blue = grey ? i : i % levels;
    XColor colour{};
    colour.red = static_cast<unsigned short>(red * 65535 / (levels - 1));
    colour.green = static_cast<unsigned short>(green * 65535 / (levels - 1));
    colour.blue = static_cast<unsigned short>(blue * 65535 / (levels - 1));
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, colormap, &colour) == 0) {
      std::vector<unsigned long> taken;
      for (const Cell& cell : cells) {
        taken.push_back(cell.pixel);
      }
      if (!taken.empty()) {
        XFreeColors(display, colormap, taken.data(), static_cast<int>(taken.size()), 0);
      }
      cells.clear();
      return false;
    }
    cells.push_back({colour.pixel, colour.red >> 8, colour.green >> 8, colour.blue >> 8});
  }
  return true;
}

// The table for cells that AllocateCells made: each colour goes to its nearest level.
std::vector<unsigned long> LevelTable(const std::vector<Cell>& cells, int levels, bool grey) {
  std::vector<unsigned long> table(1 << 15);
  for (int index = 0; index < (1 << 15); ++index) {
    const int red = Expand5(index >> 10);
    const int green = Expand5((index >> 5) & 31);
    const int blue = Expand5(index & 31);
    const std::size_t cell =
        grey ? static_cast<std::size_t>(NearestLevel(Luminance(red, green, blue), levels))
             : static_cast<std::size_t>(
                   (NearestLevel(red, levels) * levels + NearestLevel(green, levels)) * levels +
                   NearestLevel(blue, levels));
    table[static_cast<std::size_t>(index)] = cells[cell].pixel;
  }
  return table;
}

// The table for fixed cells: each colour goes to the nearest of them (by brightness on a grey
// screen).
std::vector<unsigned long> NearestTable(const std::vector<Cell>& cells, bool grey) {
  std::vector<unsigned long> table(1 << 15);
  for (int index = 0; index < (1 << 15); ++index) {
    const int red = Expand5(index >> 10);
    const int green = Expand5((index >> 5) & 31);
    const int blue = Expand5(index & 31);
    const int brightness = Luminance(red, green, blue);
    long best = -1;
    for (const Cell& cell : cells) {
      const long distance = grey ? long(brightness - Luminance(cell.red, cell.green, cell.blue)) *
                                       (brightness - Luminance(cell.red, cell.green, cell.blue))
                                 : long(red - cell.red) * (red - cell.red) +
                                       long(green - cell.green) * (green - cell.green) +
                                       long(blue - cell.blue) * (blue - cell.blue);
      if (best < 0 || distance < best) {
        best = distance;
        table[static_cast<std::size_t>(index)] = cell.pixel;
      }
    }
  }
  return table;
}

// Makes each channel of a DirectColor map show its value as it is, as TrueColor would.
void StoreIdentityRamps(Display* display, Colormap colormap, const Visual& visual) {
  const unsigned long masks[3] = {visual.red_mask, visual.green_mask, visual.blue_mask};
  const char flags[3] = {DoRed, DoGreen, DoBlue};
  for (int channel = 0; channel < 3; ++channel) {
    const unsigned long mask = masks[channel];
    if (mask == 0) {
      continue;
    }
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    std::vector<XColor> ramp;
    for (unsigned long value = 0; value <= top; ++value) {
      XColor colour{};
      colour.pixel = value << shift;
      const auto level = static_cast<unsigned short>(value * 65535 / top);
      colour.red = colour.green = colour.blue = level;
      colour.flags = flags[channel];
      ramp.push_back(colour);
    }
    XStoreColors(display, colormap, ramp.data(), static_cast<int>(ramp.size()));
  }
}

const char* ClassName(int kind) {
  switch (kind) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
    default:
      return "unknown";
  }
}

// The deepest TrueColor visual of 15 to 24 bits (a deeper one may carry an alpha channel that a
// compositor would take for transparency), else of up to 30; null when there is none.
Visual* DeepTrueColor(Display* display, int screen, int& depth) {
  XVisualInfo wanted{};
  wanted.screen = screen;
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* infos = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
  // Up to 24 bits the deeper the better; above, the shallower.
  auto rank = [](int candidate) { return candidate <= 24 ? 100 + candidate : 100 - candidate; };
  Visual* best = nullptr;
  int bestDepth = 0;
  for (int i = 0; i < count; ++i) {
    const int candidate = infos[i].depth;
    if (candidate >= 15 && candidate <= 30 &&
        (best == nullptr || rank(candidate) > rank(bestDepth))) {
      best = infos[i].visual;
      bestDepth = candidate;
    }
  }
  if (infos != nullptr) {
    XFree(infos);
  }
  depth = bestDepth;
  return best;
}

// One screen's visuals, as the strategies take them.
struct ScreenVisuals {
  Display* display;
  int screen;
  Visual* standard;  // the default visual
  int depth;         // its depth
  Visual* deep;      // the deepest TrueColor visual of 15 to 30 bits, or null
  int deepDepth;
};

std::string NoRoom(const ScreenVisuals& on) {
  return std::string("the X screen's ") + ClassName(on.standard->c_class) + " colour map (" +
         std::to_string(on.depth) + " bits) has no room for the program's colours";
}

bool TakeDefaultTrueColor(const ScreenVisuals&, X11Visual&, std::string&) {
  return true;  // the default visual and map as they are
}

bool TakeDeepTrueColor(const ScreenVisuals& on, X11Visual& chosen, std::string&) {
  // A visual other than the root's needs a colour map of its own.
  chosen = {on.deep,
            on.deepDepth,
            XCreateColormap(on.display, RootWindow(on.display, on.screen), on.deep, AllocNone),
            true,
            {},
            0};
  return true;
}

bool TakeDirectColorRamps(const ScreenVisuals& on, X11Visual& chosen, std::string&) {
  // Its cells map each channel on its own, and the default map's need not be the identity.
  chosen.colormap =
      XCreateColormap(on.display, RootWindow(on.display, on.screen), on.standard, AllocAll);
  chosen.ownColormap = true;
  StoreIdentityRamps(on.display, chosen.colormap, *on.standard);
  return true;
}

bool TakeAllocatedCells(const ScreenVisuals& on, X11Visual& chosen, std::string& problem) {
  const int kind = on.standard->c_class;
  const bool grey = kind == GrayScale;
  // As many levels as the colour map has room for: a shared cell of the default map where it
  // can be had, else a map of the program's own (its colours then show while it has the focus).
  const std::vector<int> tries =
      grey ? std::vector<int>{64, 32, 16, 8, 4, 2} : std::vector<int>{6, 5, 4, 3, 2};
  std::vector<Cell> cells;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      chosen.colormap =
          XCreateColormap(on.display, RootWindow(on.display, on.screen), on.standard, AllocNone);
      chosen.ownColormap = true;
    }
    for (const int levels : tries) {
      const int count = grey ? levels : levels * levels * levels;
      if (count <= on.standard->map_entries &&
          AllocateCells(on.display, chosen.colormap, levels, grey, cells)) {
        chosen.cells = LevelTable(cells, levels, grey);
        chosen.ditherStep = 255 / (levels - 1);
        return true;
      }
    }
  }
  problem = NoRoom(on);
  return false;
}

bool TakeFixedCells(const ScreenVisuals& on, X11Visual& chosen, std::string& problem) {
  const int kind = on.standard->c_class;
  const bool grey = kind == StaticGray;
  const int entries = on.standard->map_entries;
  std::vector<XColor> fixed(static_cast<std::size_t>(entries > 0 ? entries : 0));
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    fixed[i].pixel = i;
  }
  if (!fixed.empty()) {
    XQueryColors(on.display, chosen.colormap, fixed.data(), static_cast<int>(fixed.size()));
  }
  std::vector<Cell> cells;
  for (const XColor& colour : fixed) {
    cells.push_back({colour.pixel, colour.red >> 8, colour.green >> 8, colour.blue >> 8});
  }
  if (cells.empty()) {
    problem = std::string("the X screen's ") + ClassName(kind) + " visual has no colours";
    return false;
  }
  chosen.cells = NearestTable(cells, grey);
  // Fixed cells are taken as evenly spread: over a grey ramp, or a cube of that many.
  const double perChannel =
      grey ? static_cast<double>(cells.size()) : std::cbrt(static_cast<double>(cells.size()));
  chosen.ditherStep = perChannel > 1.5 ? static_cast<int>(255 / (perChannel - 1)) : 255;
  return true;
}

struct Strategy {
  X11VisualStrategy name;
  bool (*applies)(const X11VisualFacts& facts);
  bool (*take)(const ScreenVisuals& on, X11Visual& chosen, std::string& problem);
};

// The strategies in the order they are tried.
constexpr Strategy kStrategies[] = {
    {X11VisualStrategy::DefaultTrueColor,
     [](const X11VisualFacts& facts) { return facts.defaultClass == TrueColor; },
     TakeDefaultTrueColor},
    {X11VisualStrategy::DeepTrueColor,
     [](const X11VisualFacts& facts) { return facts.deepTrueColor; }, TakeDeepTrueColor},
    {X11VisualStrategy::DirectColorRamps,
     [](const X11VisualFacts& facts) { return facts.defaultClass == DirectColor; },
     TakeDirectColorRamps},
    {X11VisualStrategy::AllocatedCells,
     [](const X11VisualFacts& facts) {
       return facts.defaultClass == PseudoColor || facts.defaultClass == GrayScale;
     },
     TakeAllocatedCells},
    {X11VisualStrategy::FixedCells,
     [](const X11VisualFacts& facts) {
       return facts.defaultClass == StaticColor || facts.defaultClass == StaticGray;
     },
     TakeFixedCells},
};

const Strategy* FirstThatApplies(const X11VisualFacts& facts) {
  for (const Strategy& strategy : kStrategies) {
    if (strategy.applies(facts)) {
      return &strategy;
    }
  }
  return nullptr;
}

}  // namespace

X11VisualStrategy StrategyFor(const X11VisualFacts& facts) {
  const Strategy* strategy = FirstThatApplies(facts);
  return strategy != nullptr ? strategy->name : X11VisualStrategy::Unsupported;
}

bool ChooseVisual(Display* display, int screen, X11Visual& chosen, std::string& problem) {
  ScreenVisuals on{display, screen, DefaultVisual(display, screen), DefaultDepth(display, screen),
                   nullptr, 0};
  const int kind = on.standard->c_class;
  chosen = {on.standard, on.depth, DefaultColormap(display, screen), false, {}, 0};
  // Other visuals are looked for only where the default one will not do.
  if (kind != TrueColor) {
    on.deep = DeepTrueColor(display, screen, on.deepDepth);
  }
  const Strategy* strategy = FirstThatApplies({kind, on.deep != nullptr});
  if (strategy == nullptr) {
    problem = std::string("the X screen's default visual is of a kind (") + ClassName(kind) +
              ") that the program cannot draw on";
    return false;
  }
  return strategy->take(on, chosen, problem);
}
