#include "platform/rules/FileProfileReader.h"

#include <utility>

#include "platform/rules/IniParser.h"
#include "platform/seams/FileSystem.h"

namespace {

// Names and texts reach Windows as C strings: they end at the first NUL.
std::string_view AsCString(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace

bool FileProfileReader::SectionHasKeys(std::string_view file, std::string_view section) {
  const auto stream = drive_.OpenRead(AsCString(file));
  return stream && IniParser(AsCString(section)).HasKeys(*stream);
}

std::string FileProfileReader::ReadString(std::string_view file, std::string_view section,
                                          std::string_view key, std::string_view defaultValue) {
  if (const auto stream = drive_.OpenRead(AsCString(file))) {
    if (auto value = IniParser(AsCString(section)).Find(*stream, AsCString(key)))
      return std::move(*value);
  }
  std::string_view fallback = AsCString(defaultValue);
  while (!fallback.empty() && fallback.back() == ' ')
    fallback.remove_suffix(1);
  return std::string(fallback.substr(0, MaxProfileValueLength));
}
