// duarelle-find FOLDER MASK: prints, one a line, the Windows paths of the files matching MASK
// anywhere on the drive that FOLDER stands for, in the order the launcher's search finds them.
// duarelle-find --explain FOLDER: for each installation file found there as the launcher's
// detection finds it, says which edition it is of (or why none) and what an import would record.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/StandardDescriptors.h"
#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/seams/FileSystem.h"
#include "tools/find/Drive.h"
#include "tools/find/Explain.h"

namespace {

bool Write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  const bool explain = argc == 3 && std::string_view(argv[1]) == "--explain";
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr,
                 "usage: duarelle-find FOLDER MASK\n       duarelle-find --explain FOLDER\n");
    return 2;
  }
  std::string problem;
  SearchedDrive searched = OpenDrive(explain ? argv[2] : argv[1], problem);
  if (!searched.drive) {
    std::fprintf(stderr, "duarelle-find: %s\n", problem.c_str());
    return 2;
  }
  bool written = true;
  if (explain) {
    const std::string text = ExplainInstallations(searched);
    if (text.empty())
      std::fprintf(stderr, "duarelle-find: no installation file on this drive\n");
    written = Write(text);
  } else {
    TStringList found;
    // DUARELLE_SEARCH_THREADS sets how many threads read folders, for timing the search.
    const char* threads = std::getenv("DUARELLE_SEARCH_THREADS");
    if (threads && *threads)
      FindFiles(*searched.drive, searched.start, argv[2], found, true,
                static_cast<unsigned>(std::strtoul(threads, nullptr, 10)));
    else
      FindFiles(*searched.drive, searched.start, argv[2], found, true);
    for (const std::string& path : found)
      written = Write(path) && Write("\n") && written;
  }
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
