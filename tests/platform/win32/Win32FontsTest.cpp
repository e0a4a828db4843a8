// Font data through GDI: every family the windows name must give usable TrueType data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32/Win32Fonts.h"

namespace {

// Asks Win32Fonts for the data of several families and weights and checks that each answer is one
// complete sfnt file, also for a family that does not exist. IsSingleFontFile does the check,
// reading the big-endian fields through BigEndian32, which tests no bounds itself. A second test
// compares answers across letter case and weight.
std::uint32_t BigEndian32(const std::vector<unsigned char>& data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 |
         static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

// True when the data is one sfnt file whose table directory lies inside it.
bool IsSingleFontFile(const std::vector<unsigned char>& data) {
  // The fixed header takes 12 bytes, so the reads of the first six below stay inside the data.
  if (data.size() < 12)
    return false;
  const std::uint32_t version = BigEndian32(data, 0);
  if (version != 0x00010000u && version != 0x4F54544Fu && version != 0x74727565u)
    return false;
  const std::size_t tables = static_cast<std::size_t>(data[4]) << 8 | data[5];
  // Each directory entry takes 16 bytes: 10 tables need 172 bytes in all. This must come before
  // the loop, which reads the entries unchecked.
  if (12 + tables * 16 > data.size())
    return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = 12 + i * 16;
    // Held in 64 bits so that the sum cannot wrap: in 32 bits FFFFFFF0 plus 20 hex would give 10
    // and pass.
    const std::uint64_t offset = BigEndian32(data, entry + 8);
    const std::uint64_t length = BigEndian32(data, entry + 12);
    if (offset + length > data.size())
      return false;
  }
  return tables > 0;
}

TEST(Win32Fonts, EveryFamilyOfTheWindowsHasTrueTypeData) {
  struct Case {
    const char* family;
    int weight;
  };
  const Case cases[] = {
      {"Arial", FontSource::kRegular},
      {"Arial", FontSource::kBold},
      {"Arial Black", FontSource::kRegular},
      {"MS Sans Serif", FontSource::kRegular},
      {"MS Sans Serif", FontSource::kBold},
      {"ms sans serif", FontSource::kRegular},
      {"No Such Family Here", FontSource::kRegular},
  };
  Win32Fonts fonts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.weight));
    const FontSource::FontBytes data = fonts.FontData(c.family, c.weight);
    ASSERT_TRUE(data);
    EXPECT_TRUE(IsSingleFontFile(*data)) << data->size() << " bytes";
  }
}

TEST(Win32Fonts, AnswersAreKeptPerFamilyAndWeight) {
  Win32Fonts fonts;
  const FontSource::FontBytes regular = fonts.FontData("Arial", FontSource::kRegular);
  EXPECT_EQ(fonts.FontData("ARIAL", FontSource::kRegular), regular);
  const FontSource::FontBytes bold = fonts.FontData("Arial", FontSource::kBold);
  // Both must hold data before they are dereferenced to compare the bytes.
  ASSERT_TRUE(regular && bold);
  EXPECT_NE(*regular, *bold) << "a bold face exists for the substitute too";
}

}  // namespace
