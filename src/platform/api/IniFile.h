#pragma once

#include <string>
#include <string_view>
#include <utility>

class ProfileReader;

// One INI file, read through the platform's profile reader; the file is read on every call.
class TIniFile {
 public:
  TIniFile(ProfileReader& reader, std::string fileName)
      : reader_(reader), fileName_(std::move(fileName)) {}

  // True when the section exists and holds at least one key.
  bool SectionExists(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue) const;

 private:
  ProfileReader& reader_;
  std::string fileName_;
};
