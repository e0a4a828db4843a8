// On Linux the folder named stands for drive C: and the search starts at its root.
#include <sys/stat.h>

#include "platform/posix/PosixFileSystem.h"
#include "platform/rules/FileProfileReader.h"
#include "tools/find/Drive.h"

SearchedDrive OpenDrive(const std::string& folder, std::string& problem) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = "not a folder: " + folder;
    return {};
  }
  auto drive = std::make_unique<PosixFileSystem>(folder);
  auto profiles = std::make_unique<FileProfileReader>(*drive);
  return {std::move(drive), std::move(profiles), "C:\\"};
}
