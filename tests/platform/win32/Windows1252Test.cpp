// The program's Windows-1252 conversion against the system's, for every UTF-16 unit.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/rules/Windows1252.h"

namespace {

TEST(Windows1252, EveryUnitConvertsAsTheSystemConvertsIt) {
  int differences = 0;
  for (unsigned code = 1; code <= 0xFFFF; ++code) {
    // A surrogate half is no character on its own, so there is nothing to compare; the loop picks
    // up again at 0xE000.
    if (code >= 0xD800 && code <= 0xDFFF)
      continue;
    const wchar_t unit = static_cast<wchar_t>(code);
    char system = 0;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, &unit, 1, &system, 1, nullptr, nullptr), 1) << code;
    const std::optional<char> exact = Windows1252Exact(code);
    const char ours = exact ? *exact : Windows1252BestFit(code);
    // The count rises only on a difference and runs on past 20, where the messages stop, so the
    // last check still gives the full total.
    if (ours != system && ++differences <= 20) {
      ADD_FAILURE() << std::hex << "U+" << code << ": ours "
                    << int(static_cast<unsigned char>(ours)) << ", the system's "
                    << int(static_cast<unsigned char>(system));
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
