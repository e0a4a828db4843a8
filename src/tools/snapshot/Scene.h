#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Bitmap.h"

// The states the snapshot tool can show, by the names its command line takes.
const std::vector<std::string_view>& SceneNames();

// Runs the program on an in-memory machine up to the named state and gives what the screen
// shows of it, on a screen of `dpi` dots per inch; nothing when the name is unknown or the state
// was never reached.
std::optional<TBitmap> TakeSnapshot(std::string_view scene, int dpi = 96);
