#include "platform/posix/WineRegExchange.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/posix/RegFileError.h"
#include "platform/posix/WinePrefixHive.h"

namespace fs = std::filesystem;

namespace {

std::string RegeditQuoted(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"')
      out += '\\';
    out += Utf8FromUtf16(std::u16string(1, c));
  }
  return out + "\"";
}

// One value in the text `reg import` reads (Version 5.00): quotes only for texts that they give
// back exactly, everything else in hex.
std::string RegeditValueLine(const WineRegValue& value) {
  std::string line = value.name.empty() ? "@" : RegeditQuoted(value.name);
  line += '=';
  if (value.type == 1 && value.data.size() >= 2 && value.data.size() % 2 == 0) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(value.data[i]) |
                                     (static_cast<unsigned char>(value.data[i + 1]) << 8));
    }
    bool plain = units.back() == 0;
    units.pop_back();
    for (char16_t c : units)
      plain = plain && c >= 0x20;
    if (plain)
      return line + RegeditQuoted(units) + "\r\n";
  }
  if (value.type == 4 && value.data.size() == 4) {
    char digits[16];
    unsigned long number = 0;
    for (int k = 3; k >= 0; --k)
      number = (number << 8) | static_cast<unsigned char>(value.data[k]);
    std::snprintf(digits, sizeof digits, "%08lx", number);
    return line + "dword:" + digits + "\r\n";
  }
  char head[32];
  if (value.type == 3)
    std::snprintf(head, sizeof head, "hex:");
  else
    std::snprintf(head, sizeof head, "hex(%x):", value.type);
  line += head;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(value.data[i]));
    if (i > 0)
      line += ',';
    line += byte;
  }
  return line + "\r\n";
}

std::string Utf16File(std::string_view utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : Utf16FromUtf8(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The values of key `keyLine` in a file that `reg export` wrote; nothing when it lacks the key.
std::optional<std::vector<WineRegValue>> ExportedValues(const std::string& bytes,
                                                        const std::string& keyLine) {
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    text = Utf8FromUtf16(units);
  } else {
    text = bytes;
  }
  std::vector<std::string> lines;
  std::string current;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (!current.empty()) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    }
    if (line.ends_with('\\') &&
        (line.starts_with('"') || line.starts_with('@') || !current.empty())) {
      current.append(line.substr(0, line.size() - 1));
      continue;
    }
    current.append(line);
    lines.push_back(std::move(current));
    current.clear();
  }
  std::optional<std::vector<WineRegValue>> values;
  for (const std::string& line : lines) {
    if (line.starts_with('[')) {
      if (values)
        break;
      if (SameWineName(Utf16FromUtf8(line), Utf16FromUtf8(keyLine)))
        values.emplace();
      continue;
    }
    if (values && (line.starts_with('"') || line.starts_with('@')))
      values->push_back(ParseWineValueLine(line, "reg export"));
  }
  return values;
}

}  // namespace

RegExchange ExchangeIn(const fs::path& prefix) {
  RegExchange files{prefix / "drive_c" / "windows" / "temp", "C:\\windows\\temp\\", {}};
  std::error_code error;
  if (!fs::is_directory(files.folder, error)) {
    files.folder = prefix / "drive_c";
    files.windowsFolder = "C:\\";
  }
  files.stem = "duarelle-" + std::to_string(::getpid());
  return files;
}

bool WriteImportFile(const fs::path& file, const std::string& keyLine,
                     const std::vector<WineRegValue>& values) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" +
                     Utf8FromUtf16(UnicodeFromAnsi(keyLine)) + "\r\n";
  for (const WineRegValue& value : values)
    text += RegeditValueLine(value);
  text += "\r\n";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << Utf16File(text);
  return static_cast<bool>(out.flush());
}

// The key's values in what `reg export` wrote; nothing when they cannot be read.
std::optional<std::vector<WineRegValue>> ExportedValuesIn(std::ifstream& in,
                                                          const std::string& keyLine) {
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return ExportedValues(bytes, keyLine);
  } catch (const RegistryFileError&) {
    return std::nullopt;
  }
}

// The name of the first of `values` that is not among `now` as written.
std::optional<std::u16string> FirstNotReadBack(const std::vector<WineRegValue>& values,
                                               const std::vector<WineRegValue>& now) {
  for (const WineRegValue& value : values) {
    bool same = false;
    for (const WineRegValue& got : now)
      same = same || (SameWineName(got.name, value.name) && got.type == value.type &&
                      got.data == value.data);
    if (!same)
      return value.name;
  }
  return std::nullopt;
}

RemovedAtEnd::~RemovedAtEnd() {
  std::error_code ignored;
  fs::remove(a, ignored);
  fs::remove(b, ignored);
}
