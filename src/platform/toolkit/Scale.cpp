/*
 * Resizes bitmaps with separable filters: for each axis a list of weights says which source pixels
 * make each target pixel. Resample turns the source into premultiplied colour, applies the column
 * weights to each row, then the row weights to the result, and converts back. The two public
 * functions differ just in the function that makes the weights.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/toolkit/Canvas.h"

namespace {

// The source pixels that make one destination pixel along one axis, and their weights.
struct Taps {
  int first = 0;
  std::vector<double> weights;
};

// A tent filter widened to the scale when shrinking, so every source pixel counts.
std::vector<Taps> TentTaps(int sourceSize, int targetSize) {
  std::vector<Taps> all(static_cast<std::size_t>(targetSize));
  // Source pixels per target pixel: above 1 when shrinking, below 1 when enlarging. The tent
  // reaches at least one source pixel to each side, so enlarging blends neighbours.
  const double scale = static_cast<double>(sourceSize) / targetSize;
  const double support = std::max(scale, 1.0);
  for (int i = 0; i < targetSize; ++i) {
    // Pixel centres lie at half coordinates. Enlarging 2 pixels to 4 puts target pixel 1 at 0.75,
    // which gives weights 0.75 and 0.25.
    const double centre = (i + 0.5) * scale;
    const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
    const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + support)));
    Taps taps;
    taps.first = first;
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double distance = std::abs((s + 0.5 - centre) / support);
      const double weight = std::max(0.0, 1.0 - distance);
      taps.weights.push_back(weight);
      total += weight;
    }
    if (total <= 0) {
      // Rounding left nothing: take the nearest pixel.
      taps.first = std::clamp(static_cast<int>(centre), 0, sourceSize - 1);
      taps.weights.assign(1, 1.0);
      total = 1;
    }
    // The weights must add up to 1 or the brightness would change. At an edge part of the tent
    // falls outside: for 2 to 4, target pixel 0 has just the weight 0.75, which becomes 1.
    for (double& w : taps.weights) {
      w /= total;
    }
    all[static_cast<std::size_t>(i)] = std::move(taps);
  }
  return all;
}

// Area averaging: each target pixel is the mean of the source area it covers, each source
// pixel weighted by how much of it lies there. For shrinking only.
std::vector<Taps> BoxTaps(int sourceSize, int targetSize) {
  std::vector<Taps> all(static_cast<std::size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const double start = i * scale;
    // The limits here and below keep rounding from reaching past the last source pixel.
    const double end = std::min(static_cast<double>(sourceSize), (i + 1) * scale);
    Taps taps;
    taps.first = std::min(sourceSize - 1, static_cast<int>(std::floor(start)));
    const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int s = taps.first; s <= last; ++s) {
      // Shrinking 3 pixels to 2 gives a scale of 1.5: target pixel 0 covers all of source pixel 0
      // and half of pixel 1, so the weights are 2/3 and 1/3.
      const double covered = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      taps.weights.push_back(std::max(0.0, covered) / scale);
    }
    all[static_cast<std::size_t>(i)] = std::move(taps);
  }
  return all;
}

// Chosen for each axis on its own, so a picture made narrower but taller uses both filters. At
// equal size the tent gives the neighbours weight 0 and leaves the pixels as they are.
std::vector<Taps> ResizeTaps(int sourceSize, int targetSize) {
  return targetSize < sourceSize ? BoxTaps(sourceSize, targetSize)
                                 : TentTaps(sourceSize, targetSize);
}

// Premultiplied channels of one pixel, alpha last.
struct Premultiplied {
  double c[4] = {0, 0, 0, 0};
};

// An empty source or a target without area gives back a bitmap that was never sized.
TBitmap Resample(const TBitmap& source, int width, int height, std::optional<TColor> key,
                 std::vector<Taps> (*axisTaps)(int, int)) {
  TBitmap result;
  if (source.Empty() || width <= 0 || height <= 0) {
    return result;
  }
  const int sw = source.Width();
  const int sh = source.Height();
  std::vector<Premultiplied> premultiplied(static_cast<std::size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      const std::uint32_t p = source.Pixel(x, y);
      double alpha = (p >> 24) / 255.0;
      // The key is compared without the alpha byte. Matching pixels lose their opacity before
      // filtering, so their colour can't bleed into the edges.
      if (key && (p & 0xFFFFFF) == (*key & 0xFFFFFF)) {
        alpha = 0;
      }
      Premultiplied& out = premultiplied[static_cast<std::size_t>(y) * sw + x];
      // Colour is weighted by opacity. Averaging opaque red with a clear pixel gives 127.5 at
      // alpha 0.5, and the division at the end restores the full 255.
      out.c[0] = ((p >> 16) & 0xFF) * alpha;
      out.c[1] = ((p >> 8) & 0xFF) * alpha;
      out.c[2] = (p & 0xFF) * alpha;
      out.c[3] = alpha;
    }
  }
  // Rows first, then columns.
  const std::vector<Taps> columns = axisTaps(sw, width);
  const std::vector<Taps> rows = axisTaps(sh, height);
  // The intermediate picture has the target's width but still the source's height.
  std::vector<Premultiplied> across(static_cast<std::size_t>(width) * sh);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < width; ++x) {
      const Taps& taps = columns[static_cast<std::size_t>(x)];
      Premultiplied sum;
      for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const Premultiplied& p =
            premultiplied[static_cast<std::size_t>(y) * sw + taps.first + static_cast<int>(k)];
        for (int c = 0; c < 4; ++c) {
          sum.c[c] += p.c[c] * taps.weights[k];
        }
      }
      across[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  result.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const Taps& taps = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      Premultiplied sum;
      for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const Premultiplied& p =
            across[static_cast<std::size_t>(taps.first + static_cast<int>(k)) * width + x];
        for (int c = 0; c < 4; ++c) {
          sum.c[c] += p.c[c] * taps.weights[k];
        }
      }
      const double alpha = std::clamp(sum.c[3], 0.0, 1.0);
      std::uint32_t pixel = static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24;
      // A fully clear pixel has no colour to restore, and dividing by its alpha would divide by
      // zero.
      if (alpha > 0) {
        for (int c = 0; c < 3; ++c) {
          const long value = std::lround(std::clamp(sum.c[c] / alpha, 0.0, 255.0));
          pixel |= static_cast<std::uint32_t>(value) << (16 - 8 * c);
        }
      }
      result.SetPixel(x, y, pixel);
    }
  }
  return result;
}

}  // namespace

TBitmap ScalePicture(const TBitmap& source, int width, int height, std::optional<TColor> key) {
  return Resample(source, width, height, key, TentTaps);
}

TBitmap ResizePicture(const TBitmap& source, int width, int height, std::optional<TColor> key) {
  return Resample(source, width, height, key, ResizeTaps);
}
