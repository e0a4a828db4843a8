// duarelle-snapshot [--dpi N] STATE OUT.png: draws a window of the launcher in one state on an
// in-memory machine, without a display, on a screen of N dots per inch (96 unless told), and
// writes it as a PNG file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/StandardDescriptors.h"
#include "tools/snapshot/PngFile.h"
#include "tools/snapshot/Scene.h"

namespace {

// The densities a screen is likely to have, with room on both sides.
constexpr long kLowestDpi = 48;
constexpr long kHighestDpi = 480;

int Usage() {
  std::fprintf(stderr, "usage: duarelle-snapshot [--dpi N] STATE OUT.png\n");
  std::fprintf(stderr,
               "  N: the screen's dots per inch, %ld to %ld (96 unless told)\nstates:", kLowestDpi,
               kHighestDpi);
  for (const std::string_view name : SceneNames()) {
    std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
  }
  std::fprintf(stderr, "\n");
  return 2;
}

// The whole text as a number in range, or 0.
int ParseDpi(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < kLowestDpi || value > kHighestDpi) {
    return 0;
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  std::vector<std::string> operands;
  int dpi = 96;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--dpi") {
      if (i + 1 >= argc || (dpi = ParseDpi(argv[i + 1])) == 0) {
        return Usage();
      }
      ++i;
    } else {
      operands.emplace_back(argument);
    }
  }
  if (operands.size() != 2 || operands[1].empty()) {
    return Usage();
  }
  const std::string& scene = operands[0];
  bool known = false;
  for (const std::string_view name : SceneNames()) {
    known = known || name == scene;
  }
  if (!known) {
    return Usage();
  }
  const auto picture = TakeSnapshot(scene, dpi);
  if (!picture) {
    std::fprintf(stderr, "duarelle-snapshot: the state %s was not reached\n", scene.c_str());
    return 1;
  }
  if (!WritePng(operands[1], *picture)) {
    std::fprintf(stderr, "duarelle-snapshot: cannot write %s\n", operands[1].c_str());
    return 1;
  }
  return 0;
}
