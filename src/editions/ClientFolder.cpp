#include "editions/ClientFolder.h"

namespace {

bool DriveRoot(std::string_view path) {
  return path.size() >= 3 &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && path[2] == '\\';
}

}  // namespace

bool AbsoluteWindowsPath(std::string_view path) {
  return DriveRoot(path) || path.starts_with("\\\\");
}

bool FolderOnDriveC(std::string_view folder) {
  if (!DriveRoot(folder) || (folder[0] != 'C' && folder[0] != 'c') || !folder.ends_with('\\'))
    return false;
  // Nothing after the drive that Windows would read as another drive, a stream, a wildcard or a
  // device, and no empty folder name.
  for (std::size_t i = 3; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    if (c < 0x20 ||
        std::string_view(":*?\"<>|/").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    if (c == '\\' && folder[i - 1] == '\\')
      return false;
  }
  return true;
}
