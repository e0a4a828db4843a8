/*
 * Answers INI lookups behind the ProfileReader interface; each call names its file and section
 * afresh, since the class adds no state of its own.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/seams/ProfileReader.h"

// INI files read by Windows itself (GetPrivateProfileStringA).
class Win32ProfileReader : public ProfileReader {
 public:
  bool SectionHasKeys(std::string_view file, std::string_view section) override;
  std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue) override;
};
