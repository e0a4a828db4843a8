// Any bytes as a client INI file, read as edition detection reads it: whether the section
// exists, then each value it takes. Read whole and read in pieces of one and three bytes (which
// split every UTF-8 and UTF-16 sequence), the answers must be the same; and each value looked
// up by itself must be the one that gathering all the section's keys at once gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rules/IniParser.h"
#include "platform/seams/FileSystem.h"
#include "platform/seams/ProfileReader.h"

namespace {

class PiecewiseStream : public ByteStream {
 public:
  PiecewiseStream(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size()});
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

struct Read {
  const char* section;
  const char* key;
};
constexpr Read kReads[] = {
    {"KelLauncher", "Ip"},         {"KelLauncher", "Url_Fetch"},
    {"Skarrow", "Url_Notice"},     {"KelLauncher", "Url_ForgotPwd"},
    {"KelLauncher", "Url_Signup"},
};

// The value as a large file's reading gives it: from all the section's keys, gathered at once.
std::optional<std::string> Gathered(std::string_view bytes, std::size_t piece, const Read& read) {
  PiecewiseStream stream(bytes, piece);
  const auto keys = IniParser(read.section).Collect(stream, bytes.size() * 2 + 64);
  if (!keys)
    std::abort();  // room for every key was given
  std::string name(read.key);
  for (char& c : name)
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  const auto found = keys->find(name);
  return found == keys->end() ? std::nullopt : found->second;
}

// What detection learns of the file.
std::string Answers(std::string_view bytes, std::size_t piece) {
  std::string answers;
  PiecewiseStream forSection(bytes, piece);
  answers += IniParser("KelLauncher").HasKeys(forSection) ? "keys|" : "empty|";
  for (const Read& read : kReads) {
    PiecewiseStream stream(bytes, piece);
    const std::optional<std::string> value = IniParser(read.section).Find(stream, read.key);
    if (Gathered(bytes, piece, read) != value)
      std::abort();
    if (value && value->size() > MaxProfileValueLength)
      std::abort();
    answers += value ? "=" + *value : "-";
    answers += '|';
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = Answers(bytes, bytes.size() + 1);
  if (Answers(bytes, 1) != whole || Answers(bytes, 3) != whole)
    std::abort();
  return 0;
}
