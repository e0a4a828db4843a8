// duarelle-drive-gen FOLDER [SCALE [SEED]]: makes a drive tree below FOLDER (empty or missing)
// for timing the drive search, and prints its counts and the Windows paths of the INI files in it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/StandardDescriptors.h"
#include "tools/drivegen/DriveTree.h"

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: duarelle-drive-gen FOLDER [SCALE [SEED]]\n");
    return 2;
  }
  char* end = nullptr;
  const double scale = argc > 2 ? std::strtod(argv[2], &end) : 1.0;
  if (argc > 2 && (*end != '\0' || !(scale > 0) || scale > 100)) {
    std::fprintf(stderr, "duarelle-drive-gen: the scale is a number above 0, at most 100\n");
    return 2;
  }
  const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], &end, 10) : 1;
  if (argc > 3 && *end != '\0') {
    std::fprintf(stderr, "duarelle-drive-gen: the seed is a whole number\n");
    return 2;
  }
  const DriveTree tree = MakeDriveTree(scale, seed);
  std::string problem;
  if (!WriteDriveTree(tree, argv[1], problem)) {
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
  return 0;
}
