#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/X11Properties.h"

namespace {

struct TextCase {
  std::string cp1252;
  std::string utf8;
};

TEST(X11Title, Cp1252BecomesUtf8) {
  const TextCase cases[] = {
      {"Duarelle", "Duarelle"},
      {"Dise\xF1"
       "ado",
       "Dise\xC3\xB1"
       "ado"},                                     // Latin-1 range
      {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},  // euro and trade mark signs
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},            // bytes Windows-1252 leaves undefined
      {"\xFF", "\xC3\xBF"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
  }
}

TEST(X11Title, Latin1CompatibleOnlyWithoutTheHighControlRange) {
  EXPECT_TRUE(
      IsLatin1Compatible("Dise\xF1"
                         "ado"));
  EXPECT_FALSE(IsLatin1Compatible("\x80uro"));
  EXPECT_FALSE(IsLatin1Compatible("a\x9F"));
}

TEST(X11Icon, SizesThenPixelsPerImageWithoutSignExtension) {
  const std::vector<HostIconImage> images = {
      {2, 1, {0xFF102030u, 0x80FFFFFFu}},
      {0, 0, {}},             // no pixels: left out
      {2, 2, {0x01020304u}},  // fewer pixels than its size: left out
      {1, 1, {0x00000000u}},
  };
  // Each image gives width, height, then its pixels. A pixel with its top bit set must stay
  // positive where long has 64 bits: 0x80FFFFFF may not turn negative. A single all-zero pixel is
  // kept.
  const std::vector<long> expected = {2, 1, 0xFF102030L, 0x80FFFFFFL, 1, 1, 0};
  EXPECT_EQ(IconCardinals(images), expected);
}

}  // namespace
