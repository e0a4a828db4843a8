#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seams/FontSource.h"

// TrueType data of the installed fonts, read through GDI. Bitmap fonts have none, so a family
// that is only a bitmap font here ("MS Sans Serif") is served by a TrueType substitute.
class Win32Fonts : public FontSource {
 public:
  FontBytes FontData(std::string_view family, int weight) override;

  // The families tried for `family`, best first; the last is taken whatever the system maps
  // it to.
  static std::vector<std::string> Candidates(std::string_view family);

 private:
  std::map<std::pair<std::string, int>, FontBytes> cache_;
};
