#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A made-up drive of folders and files, drawn from a seed: at scale 1 about 60,000 folders and
// 600,000 files, up to 14 levels deep, names of 8 to 40 characters with blanks and dots that
// Windows could hold, a few hidden (dot-named) folders, a folder named like the client's INI
// file and a handful of those INI files in mixed letter case at different depths. Every full
// Windows path ("C:\" + the relative path) stays within the 259 characters Windows allows.
struct DriveTree {
  struct Folder {
    int parent = -1;   // index of the folder above; -1 for the drive root (index 0)
    int depth = 0;     // 0 for the root
    std::string path;  // relative, '/'-separated; empty for the root
  };
  struct File {
    int folder = 0;
    std::string name;
    std::string content;  // empty for most files
  };
  std::vector<Folder> folders;
  std::vector<File> files;
  std::vector<std::string> matches;  // relative paths of the INI files, in the order made
};

DriveTree MakeDriveTree(double scale, std::uint64_t seed);

// Creates the tree below `root`, which must be an empty or missing folder; false with `problem`
// set when something cannot be made.
bool WriteDriveTree(const DriveTree& tree, const std::string& root, std::string& problem);
