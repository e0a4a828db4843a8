#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/seams/FontSource.h"

// Font data from two files of one folder, a regular and a bold face of one sans-serif family,
// standing in for every family the program names. Drawing with fixed files keeps pictures the
// same whatever fonts the system has; the programs themselves use the system's.
class FolderFonts : public FontSource {
 public:
  FolderFonts(std::filesystem::path regular, std::filesystem::path bold);

  // Bold for bold weights and for "Arial Black", whose heavy strokes the bold face is nearest.
  FontBytes FontData(std::string_view family, int weight) override;

 private:
  FontBytes Read(const std::filesystem::path& file);

  std::filesystem::path regular_;
  std::filesystem::path bold_;
  std::map<std::filesystem::path, FontBytes> read_;
};

// The project's own faces (third_party/liberation-fonts of the source tree), which the tests and
// the snapshot tool draw with: one source for the whole process.
FolderFonts& ProjectFonts();
