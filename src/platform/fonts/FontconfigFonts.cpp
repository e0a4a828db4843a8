#include "platform/fonts/FontconfigFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Families the program names, and what stands in for them where they are missing: metric
// compatible faces first. Arial Black, a heavy Arial, has a stand-in of its own.
struct Substitute {
  const char* family;
  const char* insteadOf;
};

constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
};
constexpr char kHeavyFamily[] = "Arial Black";
constexpr char kArialTwin[] = "Liberation Sans";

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

// Owns one fontconfig object.
template <class T, void (*Destroy)(T*)>
struct Destroyer {
  void operator()(T* object) const { Destroy(object); }
};
using Pattern = std::unique_ptr<FcPattern, Destroyer<FcPattern, FcPatternDestroy>>;
using FontList = std::unique_ptr<FcFontSet, Destroyer<FcFontSet, FcFontSetDestroy>>;
using ObjectSet = std::unique_ptr<FcObjectSet, Destroyer<FcObjectSet, FcObjectSetDestroy>>;

// The file of the best match for family and weight, and whether its family is the one asked.
std::string MatchFile(const std::string& family, int weight, bool& exactFamily) {
  exactFamily = false;
  Pattern query(FcPatternCreate());
  if (query.get() == nullptr) {
    return {};
  }
  FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(query.get(), FC_WEIGHT, FontconfigWeight(weight));
  FcPatternAddInteger(query.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(query.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
  FcDefaultSubstitute(query.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, query.get(), &result));
  if (match.get() == nullptr) {
    return {};
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    return {};
  }
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
    exactFamily = Lower(reinterpret_cast<const char*>(matchedFamily)) == Lower(family);
  }
  return reinterpret_cast<const char*>(file);
}

struct Face {
  std::string file;
  int weight = -1;  // fontconfig's scale; -1: none
};

// The heaviest upright scalable face of an installed family (a collection's first face only).
Face HeaviestFaceOf(const std::string& family) {
  Face heaviest;
  Pattern query(FcPatternCreate());
  ObjectSet objects(FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_INDEX, nullptr));
  if (query.get() == nullptr || objects.get() == nullptr) {
    return heaviest;
  }
  FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(query.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(query.get(), FC_SCALABLE, FcTrue);
  FontList faces(FcFontList(nullptr, query.get(), objects.get()));
  if (faces == nullptr) {
    return heaviest;
  }
  for (int i = 0; i < faces->nfont; ++i) {
    FcPattern* face = faces->fonts[i];
    FcChar8* file = nullptr;
    int weight = 0;
    int index = 0;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetInteger(face, FC_WEIGHT, 0, &weight) != FcResultMatch) {
      continue;  // a variable face gives a range of weights, not one
    }
    if (FcPatternGetInteger(face, FC_INDEX, 0, &index) == FcResultMatch && index != 0) {
      continue;
    }
    // The same weight twice: the first file name in sort order, so every run picks the same.
    const std::string path = reinterpret_cast<const char*>(file);
    if (weight > heaviest.weight || (weight == heaviest.weight && path < heaviest.file)) {
      heaviest = {path, weight};
    }
  }
  return heaviest;
}

// The families the system prefers for sans-serif text, in its order, installed or not.
std::vector<std::string> SansSerifFamilies() {
  std::vector<std::string> families;
  Pattern query(FcPatternCreate());
  if (query.get() == nullptr) {
    return families;
  }
  FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(query.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    families.emplace_back(reinterpret_cast<const char*>(family));
  }
  return families;
}

// What stands in for Arial Black: a black, heavy or extra bold face of a sans-serif family where
// one is installed, else a bold one; Arial's metric twin first, then the system's sans-serif
// families in its order. Empty when no sans-serif family has even a bold face.
std::string HeaviestSansFile() {
  std::vector<std::string> families = SansSerifFamilies();
  families.insert(families.begin(), kArialTwin);
  std::vector<Face> faces;
  std::vector<std::string> seen;
  for (const std::string& family : families) {
    const std::string folded = Lower(family);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) {
      continue;
    }
    seen.push_back(folded);
    faces.push_back(HeaviestFaceOf(family));
  }
  for (const int enough : {FC_WEIGHT_EXTRABOLD, FC_WEIGHT_BOLD}) {
    for (const Face& face : faces) {
      if (face.weight >= enough) {
        return face.file;
      }
    }
  }
  return {};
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

// Fontconfig reads its configuration and caches at the first ask for a font, not before: a
// first run's drive search starts meanwhile.
FontconfigFonts::FontconfigFonts() {
  ++liveSources;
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
  if (!initialized_) {
    FcInit();
    initialized_ = true;
  }
  bool exact = false;
  std::string file = MatchFile(key.first, weight, exact);
  if (!exact && Lower(family) == Lower(kHeavyFamily)) {
    if (std::string heavy = HeaviestSansFile(); !heavy.empty()) {
      file = heavy;
    }
  } else if (!exact) {
    for (const Substitute& substitute : kSubstitutes) {
      if (Lower(family) == Lower(substitute.family)) {
        bool substituteExact = false;
        std::string instead = MatchFile(substitute.insteadOf, weight, substituteExact);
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
