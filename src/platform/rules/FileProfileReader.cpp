#include "platform/rules/FileProfileReader.h"

#include <algorithm>
#include <utility>

namespace {

// Names and texts reach Windows as C strings: they end at the first NUL.
std::string_view AsCString(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// The bytes of a kept file, read again from memory.
class KeptStream : public ByteStream {
 public:
  explicit KeptStream(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_.size());
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
};

// A section's name as the parser matches it: trimmed, ASCII letter case ignored.
std::string SectionKey(std::string_view section) {
  while (!section.empty() &&
         (section.front() == ' ' || section.front() == '\t' || section.front() == '\v' ||
          section.front() == '\f' || section.front() == '\x1A'))
    section.remove_prefix(1);
  while (!section.empty() &&
         (section.back() == ' ' || section.back() == '\t' || section.back() == '\v' ||
          section.back() == '\f' || section.back() == '\x1A'))
    section.remove_suffix(1);
  std::string key(section);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

std::unique_ptr<ByteStream> FileProfileReader::Open(std::string_view file, KeptProfile*& kept) {
  kept = nullptr;
  auto stream = drive_.OpenRead(file);
  if (!stream)
    return nullptr;
  const std::optional<FileVersion> stamp = stream->Version();
  if (!stamp)
    return stream;  // no telling whether it changed: read it each time
  if (kept_ && kept_->path == file && kept_->version == *stamp) {
    kept = &*kept_;
    return stream;
  }
  kept_.emplace();
  kept_->path = std::string(file);
  kept_->version = *stamp;
  kept = &*kept_;
  if (stamp->size > MostKept)
    return stream;
  // Read whole; a file that grew meanwhile past the size kept is read as it goes instead.
  std::string bytes;
  char block[64 * 1024];
  for (std::size_t count; (count = stream->Read(block, sizeof block)) > 0;) {
    if (bytes.size() + count > MostKept) {
      kept_.reset();
      kept = nullptr;
      return drive_.OpenRead(file);
    }
    bytes.append(block, count);
  }
  kept_->bytes = std::move(bytes);
  kept_->whole = true;
  return stream;
}

bool FileProfileReader::SectionHasKeys(std::string_view file, std::string_view section) {
  section = AsCString(section);
  KeptProfile* kept = nullptr;
  const auto stream = Open(AsCString(file), kept);
  if (!stream)
    return false;
  if (!kept)
    return IniParser(section).HasKeys(*stream);
  if (kept->whole) {
    KeptStream bytes(kept->bytes);
    return IniParser(section).HasKeys(bytes);
  }
  if (const auto found = kept->hasKeys.find(section); found != kept->hasKeys.end())
    return found->second;
  const bool hasKeys = IniParser(section).HasKeys(*stream);
  kept->hasKeys.emplace(section, hasKeys);
  return hasKeys;
}

std::string FileProfileReader::ReadString(std::string_view file, std::string_view section,
                                          std::string_view key, std::string_view defaultValue) {
  section = AsCString(section);
  key = AsCString(key);
  KeptProfile* kept = nullptr;
  if (const auto stream = Open(AsCString(file), kept)) {
    std::optional<std::string> value;
    if (kept && kept->whole) {
      KeptStream bytes(kept->bytes);
      value = IniParser(section).Find(bytes, key);
    } else if (kept && SectionKey(key).size() <= IniParser::CollectedNameLength) {
      // A large file: the section's keys are gathered once, within bounds, for every key
      // asked of it; where they would not fit, each key is looked for by itself.
      const std::string name = SectionKey(section);
      auto found = kept->sections.find(name);
      if (found == kept->sections.end())
        found = kept->sections.emplace(name, IniParser(section).Collect(*stream, MostKept)).first;
      if (found->second) {
        if (const auto entry = found->second->find(SectionKey(key)); entry != found->second->end())
          value = entry->second;
      } else {
        const auto again = drive_.OpenRead(AsCString(file));
        if (again)
          value = IniParser(section).Find(*again, key);
      }
    } else {
      value = IniParser(section).Find(*stream, key);
    }
    if (value)
      return std::move(*value);
  }
  std::string_view fallback = AsCString(defaultValue);
  while (!fallback.empty() && fallback.back() == ' ')
    fallback.remove_suffix(1);
  return std::string(fallback.substr(0, MaxProfileValueLength));
}
