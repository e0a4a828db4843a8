#pragma once

#include <memory>
#include <string>

class FileSystem;

// The drive the tool searches, and the Windows folder where the search starts, for the folder
// named on the command line. Null with `problem` set when that folder cannot serve.
struct SearchedDrive {
  std::unique_ptr<FileSystem> drive;
  std::string start;
};
SearchedDrive OpenDrive(const std::string& folder, std::string& problem);
