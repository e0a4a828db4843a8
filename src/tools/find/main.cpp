// duarelle-find FOLDER MASK: prints, one a line, the Windows paths of the files matching MASK
// anywhere on the drive that FOLDER stands for, in the order the launcher's search finds them.
// duarelle-find --explain FOLDER: for each installation file found there as the launcher's
// detection finds it, says which edition it is of (or why none) and what an import would record.
// On Linux `--prefix DIR` names a Wine prefix instead of FOLDER: its drive C: is searched.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/StandardDescriptors.h"
#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/seams/FileSystem.h"
#include "tools/ToolArguments.h"
#include "tools/find/Drive.h"
#include "tools/find/Explain.h"

namespace {

const std::string kUsage =
    "usage: duarelle-find FOLDER MASK\n"
    "       duarelle-find --explain FOLDER\n"
    "FOLDER stands for drive C:. Prints the Windows paths of the files matching MASK (Windows'\n"
    "wildcards, letter case ignored), one a line, in the order the launcher's search finds them.\n"
    "  --explain  search for KelLauncher.INI as the launcher's detection does and tell, for each\n"
    "             file found, which edition it is of (or why none) and what an import records\n"
#ifndef _WIN32
    "  --prefix DIR  search the drive C: of the Wine prefix DIR (its dosdevices/c:) instead of\n"
    "             a FOLDER, and say where in its registry the launcher records the editions\n"
#endif
    "  --help     print this help and end\n"
    "DUARELLE_SEARCH_THREADS=N reads folders on N threads (the result is the same).\n";

bool Write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
#ifdef _WIN32
  const ToolArguments arguments = ReadToolArguments(argc, argv, {"--explain"});
#else
  const ToolArguments arguments = ReadToolArguments(argc, argv, {"--explain"}, {"--prefix"});
#endif
  if (const auto answer = AnswerToolArguments(arguments, "duarelle-find", kUsage)) {
    return *answer;
  }
  const bool explain = arguments.Has("--explain");
  std::vector<std::string> operands = arguments.operands;
  std::string prefix;
  for (const auto& [name, value] : arguments.options) {
    if (name == "--prefix")
      prefix = value;
  }
  if (!prefix.empty()) {
    if (operands.size() != (explain ? 0u : 1u)) {
      return RefuseOperands("duarelle-find", kUsage,
                            explain ? "--prefix DIR --explain takes no FOLDER"
                                    : "--prefix DIR takes a MASK and no FOLDER");
    }
    const std::optional<std::string> drive = PrefixDrive(prefix);
    if (!drive)
      return 2;
    operands.insert(operands.begin(), *drive);
  }
  if (operands.size() != (explain ? 1u : 2u)) {
    return RefuseOperands("duarelle-find", kUsage,
                          explain ? "--explain takes one FOLDER" : "FOLDER and MASK are needed");
  }
  for (const std::string& operand : operands) {
    if (operand.empty()) {
      return RefuseOperands("duarelle-find", kUsage, "an empty FOLDER or MASK");
    }
  }
  std::string problem;
  SearchedDrive searched = OpenDrive(operands[0], problem);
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
      FindFiles(*searched.drive, searched.start, operands[1], found, true,
                static_cast<unsigned>(std::strtoul(threads, nullptr, 10)));
    else
      FindFiles(*searched.drive, searched.start, operands[1], found, true);
    for (const std::string& path : found)
      written = Write(path) && Write("\n") && written;
  }
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
