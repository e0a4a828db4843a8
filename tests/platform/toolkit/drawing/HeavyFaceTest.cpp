// What stands in for "Arial Black" on Linux, against font folders made for each case.
#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const fs::path kLiberation = "/usr/share/fonts/truetype/liberation";

std::vector<unsigned char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of a face that says it is of weight class 900 (Black); the rest stays as it was.
void WriteBlackCopy(const fs::path& from, const fs::path& to) {
  std::vector<unsigned char> font = Bytes(from);
  const auto u16 = [&](std::size_t at) { return (font[at] << 8) | font[at + 1]; };
  const auto u32 = [&](std::size_t at) {
    return (static_cast<std::size_t>(u16(at)) << 16) | static_cast<std::size_t>(u16(at + 2));
  };
  const int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    if (std::string(font.begin() + record, font.begin() + record + 4) == "OS/2") {
      const std::size_t weightClass = u32(record + 8) + 4;
      font[weightClass] = 900 >> 8;
      font[weightClass + 1] = 900 & 0xFF;
    }
  }
  std::ofstream(to, std::ios::binary)
      .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
}

// While alive, fontconfig knows only the fonts of one folder, and "sans-serif" prefers DejaVu
// Sans and then Liberation Sans.
class OnlyTheseFonts {
 public:
  explicit OnlyTheseFonts(const fs::path& folder)
      : previous_(FcConfigReference(nullptr)), config_(FcConfigCreate()) {
    const std::string conf = "<?xml version=\"1.0\"?><fontconfig><dir>" + folder.string() +
                             "</dir><cachedir>" + (folder / "cache").string() +
                             "</cachedir><alias><family>sans-serif</family><prefer>"
                             "<family>DejaVu Sans</family><family>Liberation Sans</family>"
                             "</prefer></alias></fontconfig>";
    FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
    FcConfigBuildFonts(config_);
    FcConfigSetCurrent(config_);
  }
  ~OnlyTheseFonts() {
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(config_);
    FcConfigDestroy(previous_);
  }
  OnlyTheseFonts(const OnlyTheseFonts&) = delete;
  OnlyTheseFonts& operator=(const OnlyTheseFonts&) = delete;

 private:
  FcConfig* previous_;
  FcConfig* config_;
};

struct HeavyCase {
  const char* name;
  std::vector<fs::path> installed;  // copied into the folder
  bool blackCopy;                   // adds a Black copy of DejaVu Sans Bold
  fs::path expected;                // empty: the Black copy
};

void PrintTo(const HeavyCase& c, std::ostream* out) {
  *out << c.name;
}

class HeavyFace : public ToolkitTest, public ::testing::WithParamInterface<HeavyCase> {
 protected:
  void SetUp() override {
    for (const fs::path& file : GetParam().installed) {
      if (!fs::exists(file)) {
        GTEST_SKIP() << file << " is not installed";
      }
    }
    char name[] = "/tmp/duarelle-fonts.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    for (const fs::path& file : GetParam().installed) {
      fs::copy_file(file, folder_ / file.filename());
    }
    if (GetParam().blackCopy) {
      WriteBlackCopy(kDejaVu / "DejaVuSans-Bold.ttf", folder_ / "DejaVuSans-Black.ttf");
    }
  }
  void TearDown() override {
    if (!folder_.empty()) {
      fs::remove_all(folder_);
    }
  }

  fs::path folder_;
};

TEST_P(HeavyFace, ArialBlackTakesTheHeaviestSansSerifFace) {
  // The fixture's font source stays alive meanwhile: fontconfig is not ended under the test.
  ASSERT_TRUE(OwnFonts().FontData("Arial", FontSource::kRegular));
  std::vector<unsigned char> shown;
  {
    OnlyTheseFonts only(folder_);
    SystemFonts fonts;
    const FontSource::FontBytes bytes = fonts.FontData("Arial Black", FontSource::kRegular);
    ASSERT_TRUE(bytes);
    shown = *bytes;
  }
  const fs::path expected =
      GetParam().expected.empty() ? folder_ / "DejaVuSans-Black.ttf" : GetParam().expected;
  EXPECT_TRUE(shown == Bytes(expected)) << "expected " << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, HeavyFace,
    ::testing::Values(
        // The project's fonts: Arial's metric twin in bold.
        HeavyCase{
            "ProjectFonts",
            {kDejaVu / "DejaVuSans.ttf", kDejaVu / "DejaVuSans-Bold.ttf",
             kLiberation / "LiberationSans-Regular.ttf", kLiberation / "LiberationSans-Bold.ttf"},
            false,
            kLiberation / "LiberationSans-Bold.ttf"},
        // Without Arial's twin, the bold of the first sans-serif family, not its regular.
        HeavyCase{"NoTwinBold",
                  {kDejaVu / "DejaVuSans.ttf", kDejaVu / "DejaVuSans-Bold.ttf"},
                  false,
                  kDejaVu / "DejaVuSans-Bold.ttf"},
        // A black face beats the twin's bold.
        HeavyCase{
            "BlackFace",
            {kDejaVu / "DejaVuSans.ttf", kDejaVu / "DejaVuSans-Bold.ttf",
             kLiberation / "LiberationSans-Regular.ttf", kLiberation / "LiberationSans-Bold.ttf"},
            true,
            {}},
        // No bold anywhere: the closest face there is.
        HeavyCase{"RegularOnly", {kDejaVu / "DejaVuSans.ttf"}, false, kDejaVu / "DejaVuSans.ttf"}),
    [](const ::testing::TestParamInfo<HeavyCase>& param) { return std::string(param.param.name); });

}  // namespace
#endif
