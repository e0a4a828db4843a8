// duarelle-snapshot STATE OUT.png: draws a window of the launcher in one state on an in-memory
// machine, without a display, and writes it as a PNG file.
#include <cstdio>
#include <string>

#include "tools/snapshot/PngFile.h"
#include "tools/snapshot/Scene.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: duarelle-snapshot STATE OUT.png\nstates:");
  for (const std::string_view name : SceneNames()) {
    std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
  }
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[2][0] == '\0') {
    return Usage();
  }
  const std::string scene = argv[1];
  bool known = false;
  for (const std::string_view name : SceneNames()) {
    known = known || name == scene;
  }
  if (!known) {
    return Usage();
  }
  const auto picture = TakeSnapshot(scene);
  if (!picture) {
    std::fprintf(stderr, "duarelle-snapshot: the state %s was not reached\n", scene.c_str());
    return 1;
  }
  if (!WritePng(argv[2], *picture)) {
    std::fprintf(stderr, "duarelle-snapshot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
