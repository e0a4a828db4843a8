#pragma once

#include <memory>
#include <string_view>
#include <vector>

// Where the toolkit gets the TrueType data of a font family. Each system has its own: fontconfig
// on Linux, the system's font folder on Windows.
class FontSource {
 public:
  using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

  // Font weights as the toolkit asks for them (CSS / OS/2 scale).
  static constexpr int kRegular = 400;
  static constexpr int kBold = 700;

  virtual ~FontSource() = default;

  // The bytes of a TrueType/OpenType file (a collection's first face) that best stands for
  // `family` at `weight`, a substitute when the family is not installed; null when there is none.
  virtual FontBytes FontData(std::string_view family, int weight) = 0;
};
