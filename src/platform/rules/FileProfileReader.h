#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rules/IniParser.h"
#include "platform/seams/FileSystem.h"
#include "platform/seams/ProfileReader.h"

// The last file a profile reader read, while it is unchanged.
struct KeptProfile {
  std::string path;
  FileVersion version;
  bool whole = false;  // `bytes` holds the file
  std::string bytes;
  // For a larger file: the answers found so far, by section.
  std::map<std::string, bool, std::less<>> hasKeys;
  std::map<std::string, std::optional<IniParser::SectionKeys>, std::less<>> sections;
};

// Profiles read with our own parser from files on a drive, by the rules Windows follows. As on
// Windows every call reads the file as it is then; the last file read is kept while the drive
// says it has not changed since, so that many values looked up cost one reading. A file larger
// than any real profile is not kept: it is read only as far as each answer needs, and each of
// its sections once, for all the keys asked of it.
class FileProfileReader : public ProfileReader {
 public:
  explicit FileProfileReader(FileSystem& drive) : drive_(drive) {}

  // Files up to this size are kept whole.
  static constexpr std::size_t MostKept = 16 * 1024 * 1024;

  bool SectionHasKeys(std::string_view file, std::string_view section) override;
  std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view defaultValue) override;

 private:
  // The file opened and, where it is kept, its kept state (null when it cannot be opened).
  std::unique_ptr<ByteStream> Open(std::string_view file, KeptProfile*& kept);

  FileSystem& drive_;
  std::optional<KeptProfile> kept_;
};
