#pragma once

#include <string>

// Below HKEY_LOCAL_MACHINE: the parent of the launcher's own edition keys, and the game
// client's settings key. Neither has a leading or trailing backslash.
inline const std::string EditionsKeyPath = "Software\\Kelvora\\SkarWC";
inline const std::string ActiveKeyPath = "Software\\Kelvora\\SkarrowWC";
