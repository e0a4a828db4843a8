// duarelle-drive-gen FOLDER [SCALE [SEED]]: makes a drive tree below FOLDER (empty or missing)
// for timing the drive search, and prints its counts and the Windows paths of the INI files in it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/StandardDescriptors.h"
#include "tools/ToolArguments.h"
#include "tools/drivegen/DriveTree.h"

namespace {

const std::string kUsage =
    "usage: duarelle-drive-gen FOLDER [SCALE [SEED]]\n"
    "Makes a drive tree below FOLDER (empty or missing) for timing the drive search: at SCALE 1\n"
    "(the default; above 0, at most 100) 60,000 folders and 600,000 files, about 235 MB of\n"
    "names; SEED (a whole number, 1 unless given) picks the tree. Prints its counts and the\n"
    "Windows paths of the KelLauncher.INI files in it.\n"
    "  --help  print this help and end\n";

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  const ToolArguments arguments = ReadToolArguments(argc, argv, {});
  if (const auto answer = AnswerToolArguments(arguments, "duarelle-drive-gen", kUsage)) {
    return *answer;
  }
  const std::vector<std::string>& operands = arguments.operands;
  if (operands.empty() || operands.size() > 3 || operands[0].empty()) {
    return RefuseOperands("duarelle-drive-gen", kUsage, "FOLDER, then at most SCALE and SEED");
  }
  char* end = nullptr;
  const double scale = operands.size() > 1 ? std::strtod(operands[1].c_str(), &end) : 1.0;
  if (operands.size() > 1 && (operands[1].empty() || *end != '\0' || !(scale > 0) || scale > 100)) {
    std::fprintf(stderr, "duarelle-drive-gen: the scale is a number above 0, at most 100\n");
    return 2;
  }
  const unsigned long long seed =
      operands.size() > 2 ? std::strtoull(operands[2].c_str(), &end, 10) : 1;
  if (operands.size() > 2 && (operands[2].empty() || operands[2][0] == '-' || *end != '\0')) {
    std::fprintf(stderr, "duarelle-drive-gen: the seed is a whole number\n");
    return 2;
  }
  const DriveTree tree = MakeDriveTree(scale, seed);
  std::string problem;
  if (!WriteDriveTree(tree, operands[0], problem)) {
    std::fprintf(stderr, "duarelle-drive-gen: %s\n", problem.c_str());
    return 1;
  }
  int depth = 0;
  for (const auto& folder : tree.folders)
    depth = std::max(depth, folder.depth);
  std::printf("folders %zu\nfiles %zu\ndepth %d\nmatches %zu\n", tree.folders.size() - 1,
              tree.files.size(), depth, tree.matches.size());
  for (std::string path : tree.matches) {
    for (char& c : path)
      c = c == '/' ? '\\' : c;
    std::printf("match C:\\%s\n", path.c_str());
  }
  // The figures are the tool's answer: one that could not be written is a failure.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
