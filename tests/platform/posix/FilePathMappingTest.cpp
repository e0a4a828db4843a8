// Windows paths on C: to the Linux folder that stands for the drive.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/posix/PosixFileSystem.h"

namespace {

// The drive folder is given with a closing slash, which the results must not double. A ".." takes
// back one name: C:\a\..\b gives /drive/b, while C:\a\..\..\etc would climb above the drive and
// gives nothing. C:a and C: have no root after the colon and give nothing either.
TEST(LinuxPathOnDrive, MapsPathsOnCAndRefusesTheRest) {
  struct Case {
    const char* windows;
    std::optional<std::string> linux;
  };
  const Case cases[] = {
      {"C:\\", "/drive"},
      {"c:\\", "/drive"},
      {"C:\\Juegos\\Skarrow WC\\KelLauncher.INI", "/drive/Juegos/Skarrow WC/KelLauncher.INI"},
      {"C:\\a\\\\b\\", "/drive/a/b"},
      {"C:\\a\\.\\b", "/drive/a/b"},
      {"C:\\a\\..\\b", "/drive/b"},
      {"C:/a/b", "/drive/a/b"},
      {"C:\\A\xF1o\\\x80", "/drive/A\xC3\xB1o/\xE2\x82\xAC"},  // Windows-1252 to UTF-8
      {"C:\\..", std::nullopt},
      {"C:\\a\\..\\..\\etc", std::nullopt},
      {"D:\\a", std::nullopt},
      {"C:a", std::nullopt},
      {"C:", std::nullopt},
      {"\\a\\b", std::nullopt},
      {"a\\b", std::nullopt},
      {"\\\\server\\share\\a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinuxPathOnDrive("/drive/", c.windows), c.linux) << c.windows;
}

}  // namespace
