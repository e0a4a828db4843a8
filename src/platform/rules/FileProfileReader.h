#pragma once

#include <string>
#include <string_view>

#include "platform/seams/ProfileReader.h"

class FileSystem;

// Profiles read with our own parser from files on a drive, by the rules Windows follows.
class FileProfileReader : public ProfileReader {
 public:
  explicit FileProfileReader(FileSystem& drive) : drive_(drive) {}

  bool SectionHasKeys(std::string_view file, std::string_view section) override;
  std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue) override;

 private:
  FileSystem& drive_;
};
