#pragma once

#include <optional>

#include "platform/toolkit/drawing/Bitmap.h"
#include "platform/toolkit/drawing/Types.h"

// Scales a picture to width x height with a filter that averages the covered source pixels when
// shrinking and interpolates when growing. Pixels of colour `key` count as transparent, so the
// result's alpha tells how much of each pixel is picture.
TBitmap ScalePicture(const TBitmap& source, int width, int height,
                     std::optional<TColor> key = std::nullopt);

// Brings a picture drawn at another scale to width x height: by area averaging along an axis
// where it shrinks (a sharp result from a larger picture), as ScalePicture where it grows.
TBitmap ResizePicture(const TBitmap& source, int width, int height,
                      std::optional<TColor> key = std::nullopt);
