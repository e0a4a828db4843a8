// duarelle-find FOLDER MASK: prints, one a line, the Windows paths of the files matching MASK
// anywhere on the drive that FOLDER stands for, in the order the launcher's search finds them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/seams/FileSystem.h"
#include "tools/find/Drive.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: duarelle-find FOLDER MASK\n");
    return 2;
  }
  std::string problem;
  SearchedDrive searched = OpenDrive(argv[1], problem);
  if (!searched.drive) {
    std::fprintf(stderr, "duarelle-find: %s\n", problem.c_str());
    return 2;
  }
  TStringList found;
  // DUARELLE_SEARCH_THREADS sets how many threads read folders, for timing the search.
  const char* threads = std::getenv("DUARELLE_SEARCH_THREADS");
  if (threads && *threads)
    FindFiles(*searched.drive, searched.start, argv[2], found, true,
              static_cast<unsigned>(std::strtoul(threads, nullptr, 10)));
  else
    FindFiles(*searched.drive, searched.start, argv[2], found, true);
  for (const std::string& path : found) {
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
