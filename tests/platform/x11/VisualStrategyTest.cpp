#include <gtest/gtest.h>

#include "platform/x11/X11VisualStrategy.h"

// After the test framework, which has a name that X defines as a macro.
#include <X11/X.h>

namespace {

using Way = X11VisualStrategy;

TEST(X11VisualStrategy, TheDefaultTrueColorFirstThenADeepTrueColorThenWhatTheDefaultClassAllows) {
  struct Case {
    const char* what;
    X11VisualFacts facts;
    Way way;
  } const cases[] = {
      {"a TrueColor default", {TrueColor, false}, Way::DefaultTrueColor},
      {"a TrueColor default beside other TrueColor visuals",
       {TrueColor, true},
       Way::DefaultTrueColor},
      // A deep TrueColor visual wins over every way of colour cells and over DirectColor.
      {"DirectColor with a deep TrueColor", {DirectColor, true}, Way::DeepTrueColor},
      {"PseudoColor with a deep TrueColor", {PseudoColor, true}, Way::DeepTrueColor},
      {"StaticGray with a deep TrueColor", {StaticGray, true}, Way::DeepTrueColor},
      {"DirectColor alone", {DirectColor, false}, Way::DirectColorRamps},
      {"PseudoColor alone", {PseudoColor, false}, Way::AllocatedCells},
      {"GrayScale alone", {GrayScale, false}, Way::AllocatedCells},
      {"StaticColor alone", {StaticColor, false}, Way::FixedCells},
      {"StaticGray alone", {StaticGray, false}, Way::FixedCells},
      {"a class X does not define", {6, false}, Way::Unsupported},
      {"a class X does not define, with a deep TrueColor", {6, true}, Way::DeepTrueColor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrategyFor(c.facts), c.way) << c.what;
  }
}

}  // namespace
