// On Windows the folder named is searched where it is, on the system's own drives.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32ProfileReader.h"
#include "tools/find/Drive.h"

SearchedDrive OpenDrive(const std::string& folder, std::string& problem) {
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    problem = "not a folder: " + folder;
    return {};
  }
  return {std::make_unique<Win32FileSystem>(), std::make_unique<Win32ProfileReader>(), folder};
}

std::optional<std::string> PrefixDrive(const std::string&) {
  return std::nullopt;
}
