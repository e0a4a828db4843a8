#include "platform/win32/Win32ProfileReader.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {
constexpr DWORD kBufferSize = MaxProfileValueLength + 1;
}  // namespace

bool Win32ProfileReader::SectionHasKeys(std::string_view file, std::string_view section) {
  const std::string fileName(file), sectionName(section);
  char names[kBufferSize] = {};
  // A null key name lists the section's keys; the default must be empty, or a missing section
  // would seem to hold a key named like the default.
  GetPrivateProfileStringA(sectionName.c_str(), nullptr, "", names, kBufferSize, fileName.c_str());
  return names[0] != '\0';
}

std::string Win32ProfileReader::ReadString(std::string_view file, std::string_view section,
                                           std::string_view key, std::string_view defaultValue) {
  const std::string fileName(file), sectionName(section), keyName(key), fallback(defaultValue);
  char value[kBufferSize] = {};
  const DWORD length = GetPrivateProfileStringA(
      sectionName.c_str(), keyName.c_str(), fallback.c_str(), value, kBufferSize, fileName.c_str());
  return std::string(value, length < kBufferSize ? length : kBufferSize - 1);
}
