#include <gtest/gtest.h>

#include <string>

#include "app/MinimizedStart.h"

namespace {

TEST(StartupShowState, MinimizedOnlyWhenAskedForWithOne) {
  struct Case {
    const char* value;
    HostShowState expected;
  };
  const Case cases[] = {
      {nullptr, HostShowState::Normal}, {"1", HostShowState::Minimized},
      {"0", HostShowState::Normal},     {"", HostShowState::Normal},
      {"yes", HostShowState::Normal},
  };
  for (const Case& c : cases) {
    const char* value = c.value;
    const HostShowState state = StartupShowStateFrom([value](const char* name) -> const char* {
      return std::string(name) == "DUARELLE_START_MINIMIZED" ? value : nullptr;
    });
    EXPECT_EQ(state, c.expected) << (c.value != nullptr ? c.value : "(unset)");
  }
}

}  // namespace
