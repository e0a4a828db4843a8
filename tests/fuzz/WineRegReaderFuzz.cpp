// Any bytes as a Wine prefix's system.reg. Whatever the reader accepts, written out again key by
// key and value by value, reads back as the same keys and values, and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/RegFileError.h"
#include "platform/posix/WineRegText.h"

namespace {

struct Key {
  WineKeyPath path;
  std::vector<WineRegValue> values;
  bool operator==(const Key&) const = default;
};

struct File {
  WineArch arch = WineArch::Win32;
  std::vector<Key> keys;
};

File Read(std::string_view text) {
  File file;
  WineRegEvents events;
  events.arch = [&](WineArch arch) { file.arch = arch; };
  events.key = [&](const WineKeyPath& path, std::size_t, std::size_t) {
    file.keys.push_back({path, {}});
    return true;
  };
  events.value = [&](WineRegValue value, std::size_t begin, std::size_t end) {
    if (begin >= end || end > text.size())
      std::abort();  // a value's lines lie in the text
    file.keys.back().values.push_back(std::move(value));
  };
  WineRegReader reader("fuzz.reg", events);
  // Fed in two pieces, cut where the input's first byte says.
  const std::size_t cut =
      text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
  reader.Feed(text.substr(0, cut));
  reader.Feed(text.substr(cut));
  if (reader.Finish() != text.size())
    std::abort();
  return file;
}

std::string Write(const File& file) {
  std::string text = WineRegHeader(file.arch);
  for (const Key& key : file.keys) {
    text += "\n" + WineRegKeyLines(key.path, 1798950800);
    for (const WineRegValue& value : key.values)
      text += WineRegValueLines(value);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  File read;
  try {
    read = Read(text);
  } catch (const RegistryFileError&) {
    return 0;  // refused, with its file and line
  }
  // Keys with empty names cannot be written back as they were read ("[\\\\]" is the root).
  for (const Key& key : read.keys) {
    for (const std::u16string& part : key.path) {
      if (part.empty())
        return 0;
    }
  }
  const std::string written = Write(read);
  File again;
  try {
    again = Read(written);
  } catch (const RegistryFileError&) {
    std::abort();  // our own text must always read back
  }
  if (again.arch != read.arch || again.keys != read.keys || Write(again) != written)
    std::abort();
  return 0;
}
