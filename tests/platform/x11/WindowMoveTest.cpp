#include <gtest/gtest.h>

#include "platform/x11/X11WindowMove.h"

// After the test framework and the host seam, which have names that X defines as macros.
#include <X11/X.h>

namespace {

TEST(X11WindowMove, FollowsTheLatestPressedButtonWhileItIsHeldElseTheLowestHeld) {
  struct Case {
    const char* what;
    unsigned latestPress;
    unsigned mask;
    unsigned button;
  } const cases[] = {
      {"the left button held", 1, Button1Mask, 1},
      {"the right button held", 3, Button3Mask, 3},
      {"the latest press wins over a lower one also held", 3, Button1Mask | Button3Mask, 3},
      {"the latest press already up: the lowest still held", 3, Button2Mask, 2},
      {"modifiers held with the button do not count", 2, ShiftMask | Mod1Mask | Button2Mask, 2},
      {"nothing held", 1, 0, 0},
      {"only modifiers held", 1, ShiftMask | ControlMask, 0},
      // Wheel buttons (4 and 5) never lead a move, even while "held".
      {"a wheel press with the left held", 4, Button4Mask | Button1Mask, 1},
      {"only a wheel held", 5, Button5Mask, 0},
      {"no press seen yet", 0, Button3Mask, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveButton(c.latestPress, c.mask), c.button) << c.what;
  }
}

}  // namespace
