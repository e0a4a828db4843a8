// duarelle-snapshot [--dpi N] STATE OUT.png: draws a window of the launcher in one state on an
// in-memory machine, without a display, on a screen of N dots per inch (96 unless told), and
// writes it as a PNG file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/StandardDescriptors.h"
#include "tools/ToolArguments.h"
#include "tools/snapshot/PngFile.h"
#include "tools/snapshot/Scene.h"

namespace {

// The densities a screen is likely to have, with room on both sides.
constexpr long kLowestDpi = 48;
constexpr long kHighestDpi = 480;

std::string UsageText() {
  std::string usage = "usage: duarelle-snapshot [--dpi N] STATE OUT.png\n";
  usage +=
      "Draws a window of the launcher in STATE on a machine held in memory, without a\n"
      "display, and writes it as a PNG file.\n";
  usage += "  --dpi N  the screen's dots per inch, " + std::to_string(kLowestDpi) + " to " +
           std::to_string(kHighestDpi) + " (96 unless told)\n";
  usage += "  --help   print this help and end\nstates:";
  for (const std::string_view name : SceneNames()) {
    usage += " ";
    usage += name;
  }
  return usage + "\n";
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
  const std::string usage = UsageText();
  const ToolArguments arguments = ReadToolArguments(argc, argv, {}, {"--dpi"});
  if (const auto answer = AnswerToolArguments(arguments, "duarelle-snapshot", usage)) {
    return *answer;
  }
  int dpi = 96;
  for (const auto& [name, value] : arguments.options) {
    if ((dpi = ParseDpi(value.c_str())) == 0) {
      return RefuseOperands("duarelle-snapshot", usage, "--dpi takes a number in range");
    }
  }
  const std::vector<std::string>& operands = arguments.operands;
  if (operands.size() != 2 || operands[1].empty()) {
    return RefuseOperands("duarelle-snapshot", usage, "STATE and OUT.png are needed");
  }
  const std::string& scene = operands[0];
  bool known = false;
  for (const std::string_view name : SceneNames()) {
    known = known || name == scene;
  }
  if (!known) {
    return RefuseOperands("duarelle-snapshot", usage, ("no state " + scene).c_str());
  }
  const auto picture = TakeSnapshot(scene, dpi);
  if (!picture) {
    std::fprintf(stderr, "duarelle-snapshot: the state %s was not reached\n", scene.c_str());
    return 1;
  }
  std::string problem;
  if (!WritePng(operands[1], *picture, problem)) {
    std::fprintf(stderr, "duarelle-snapshot: cannot write %s: %s\n", operands[1].c_str(),
                 problem.c_str());
    return 1;
  }
  return 0;
}
