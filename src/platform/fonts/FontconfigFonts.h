#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/seams/FontSource.h"

// Font data found by fontconfig, with substitutes for the Windows families the program names
// ("Arial", "Arial Black", "MS Sans Serif") when they are not installed.
class FontconfigFonts : public FontSource {
 public:
  FontconfigFonts();
  ~FontconfigFonts() override;
  FontconfigFonts(const FontconfigFonts&) = delete;
  FontconfigFonts& operator=(const FontconfigFonts&) = delete;

  FontBytes FontData(std::string_view family, int weight) override;

 private:
  std::map<std::pair<std::string, int>, FontBytes> cache_;
  bool initialized_ = false;
};
