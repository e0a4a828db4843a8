#pragma once

#include "platform/seams/WindowHost.h"

// The toolkit's key events carry the host's key codes, which are Windows' virtual-key codes, as
// the number a handler may change (0: the handler took the key).
constexpr unsigned short KeyCode(HostKey key) {
  return static_cast<unsigned short>(key);
}
