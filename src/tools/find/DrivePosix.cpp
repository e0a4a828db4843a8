// On Linux the folder named stands for drive C: and the search starts at its root.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <filesystem>

#include "editions/KeyPaths.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/WinePrefixHive.h"
#include "platform/rules/FileProfileReader.h"
#include "tools/find/Drive.h"

SearchedDrive OpenDrive(const std::string& folder, std::string& problem) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    const int error = errno;
    problem = folder + ": " + std::strerror(error);
    if (error == ENOENT) {
      // The README's first example names the launcher's own drive, which a new machine lacks.
      problem +=
          "\nThe folder does not exist yet. The launcher's drive C: is drive_c/ in its data\n"
          "folder ($DUARELLE_ROOT, else ~/.local/share/duarelle). The launcher makes the data\n"
          "folder at its first registry write and never makes drive_c/: make it (mkdir -p)\n"
          "and copy or link the game's installation folders into it (in the source folder,\n"
          "scripts/demo.sh --prepare-only DIR lays out a demo machine in DIR/drive_c).";
    }
    return {};
  }
  if (!S_ISDIR(info.st_mode)) {
    problem = "not a folder: " + folder;
    return {};
  }
  auto drive = std::make_unique<PosixFileSystem>(folder);
  auto profiles = std::make_unique<FileProfileReader>(*drive);
  return {std::move(drive), std::move(profiles), "C:\\"};
}

std::optional<std::string> PrefixDrive(const std::string& prefix) {
  WinePrefixHive hive(prefix, {});
  std::string view;
  try {
    const WineKeyPath path = hive.FileKeyPath(EditionsKeyPath);
    for (const std::u16string& part : path)
      view += (view.empty() ? "" : "\\") + Utf8FromUtf16(part);
  } catch (const RegistryFileError& unreadable) {
    std::fprintf(stderr, "duarelle-find: %s is not a Wine prefix the launcher can use: %s\n",
                 prefix.c_str(), unreadable.what());
    return std::nullopt;
  }
  const std::string drive = (std::filesystem::path(prefix) / "dosdevices" / "c:").string();
  std::fprintf(stderr,
               "duarelle-find: Wine prefix %s: drive C: is %s; the launcher records the editions "
               "below %s in %s\n",
               prefix.c_str(), drive.c_str(), view.c_str(), hive.File().c_str());
  return drive;
}
