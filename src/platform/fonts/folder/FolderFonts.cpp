/*
 * Chooses one of two font files by weight and family name, then loads it on first request and
 * shares the same bytes with later requests through a map keyed by path.
 */
#include "platform/fonts/folder/FolderFonts.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rules/TextCase.h"

FolderFonts::FolderFonts(std::filesystem::path regular, std::filesystem::path bold)
    : regular_(std::move(regular)), bold_(std::move(bold)) {}

FontSource::FontBytes FolderFonts::FontData(std::string_view family, int weight) {
  const bool heavy = weight >= kBold || SameTextAscii(family, "Arial Black");
  return Read(heavy ? bold_ : regular_);
}

FontSource::FontBytes FolderFonts::Read(const std::filesystem::path& file) {
  auto known = read_.find(file);
  if (known != read_.end())
    return known->second;
  FontBytes bytes;
  std::ifstream in(file, std::ios::binary);
  if (in) {
    auto data = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    if (!data->empty())
      bytes = std::move(data);
  }
  // A null result for a file that is missing or empty is remembered too, so a file that appears
  // later is not picked up by this object.
  read_.emplace(file, bytes);
  return bytes;
}

FolderFonts& ProjectFonts() {
  static FolderFonts fonts(DUARELLE_PROJECT_FONTS "/LiberationSans-Regular.ttf",
                           DUARELLE_PROJECT_FONTS "/LiberationSans-Bold.ttf");
  return fonts;
}
