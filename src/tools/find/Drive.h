#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/seams/FileSystem.h"
#include "platform/seams/ProfileReader.h"

// The drive the tool searches, the Windows folder where the search starts and the reader of the
// INI files on that drive, for the folder named on the command line. Null with `problem` set
// when that folder cannot serve.
struct SearchedDrive {
  std::unique_ptr<FileSystem> drive;
  std::unique_ptr<ProfileReader> profiles;
  std::string start;
};
SearchedDrive OpenDrive(const std::string& folder, std::string& problem);

// The folder that is drive C: of the Wine prefix `prefix`; first says on standard error what the
// launcher would use there. Nothing (said why) when it is no prefix, or on Windows.
std::optional<std::string> PrefixDrive(const std::string& prefix);
