/*
 * Hands each lookup to the profile reader along with the stored file name and keeps no parsed
 * content between calls.
 */
#include "platform/api/IniFile.h"

#include "platform/seams/ProfileReader.h"

bool TIniFile::SectionExists(std::string_view section) const {
  return reader_.SectionHasKeys(fileName_, section);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const {
  return reader_.ReadString(fileName_, section, ident, defaultValue);
}
