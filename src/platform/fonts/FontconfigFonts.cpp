#include "platform/fonts/FontconfigFonts.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Families the program names, and what stands in for them where they are missing: metric
// compatible faces first. Arial Black is a heavy Arial, so its stand-in is the boldest sans.
struct Substitute {
  const char* family;
  const char* insteadOf;
  int weight;  // 0: the weight asked for
};

constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", 0},
    {"Arial Black", "Liberation Sans", 900},
    {"MS Sans Serif", "Liberation Sans", 0},
};

int FontconfigWeight(int weight) {
  if (weight >= 900) {
    return FC_WEIGHT_BLACK;
  }
  if (weight >= 700) {
    return FC_WEIGHT_BOLD;
  }
  return FC_WEIGHT_REGULAR;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// Owns a fontconfig pattern.
struct Pattern {
  FcPattern* pattern = nullptr;
  explicit Pattern(FcPattern* p) : pattern(p) {}
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  ~Pattern() {
    if (pattern != nullptr) {
      FcPatternDestroy(pattern);
    }
  }
};

// The file of the best match for family and weight, and whether its family is the one asked.
std::string MatchFile(const std::string& family, int weight, bool& exactFamily) {
  exactFamily = false;
  Pattern query(FcPatternCreate());
  if (query.pattern == nullptr) {
    return {};
  }
  FcPatternAddString(query.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(query.pattern, FC_WEIGHT, FontconfigWeight(weight));
  FcPatternAddInteger(query.pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(query.pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, query.pattern, FcMatchPattern);
  FcDefaultSubstitute(query.pattern);
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, query.pattern, &result));
  if (match.pattern == nullptr) {
    return {};
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.pattern, FC_FILE, 0, &file) != FcResultMatch) {
    return {};
  }
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match.pattern, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
    exactFamily = Lower(reinterpret_cast<const char*>(matchedFamily)) == Lower(family);
  }
  return reinterpret_cast<const char*>(file);
}

FontSource::FontBytes ReadFile(const std::string& path) {
  if (path.empty()) {
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return nullptr;
  }
  auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
  if (bytes->empty()) {
    return nullptr;
  }
  return bytes;
}

}  // namespace

namespace {
// Fontconfig's configuration is one for the process: the last font source to go ends it.
std::atomic<int> liveSources{0};
}  // namespace

FontconfigFonts::FontconfigFonts() {
  ++liveSources;
  FcInit();
}

FontconfigFonts::~FontconfigFonts() {
  if (--liveSources == 0)
    FcFini();
}

FontSource::FontBytes FontconfigFonts::FontData(std::string_view family, int weight) {
  const auto key = std::make_pair(std::string(family), weight);
  auto cached = cache_.find(key);
  if (cached != cache_.end()) {
    return cached->second;
  }
  bool exact = false;
  std::string file = MatchFile(key.first, weight, exact);
  if (!exact) {
    for (const Substitute& substitute : kSubstitutes) {
      if (Lower(family) == Lower(substitute.family)) {
        bool substituteExact = false;
        const int wanted = substitute.weight != 0 ? std::max(substitute.weight, weight) : weight;
        std::string instead = MatchFile(substitute.insteadOf, wanted, substituteExact);
        if (substituteExact) {
          file = instead;
        }
        break;
      }
    }
  }
  FontBytes bytes = ReadFile(file);
  cache_.emplace(key, bytes);
  return bytes;
}
