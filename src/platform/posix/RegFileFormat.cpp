#include "platform/posix/RegFileFormat.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/posix/RegFileError.h"
#include "platform/rules/TextCase.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// The registry editor wraps hex data so that no line passes 80 columns.
constexpr std::size_t kHexWidth = 76;

// ---- writing ----

std::string Quoted(std::string_view text) {
  // Only the backslash and the quote are escaped, which are the two escapes QuotedText accepts:
  // C:\a becomes "C:\\a".
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A text goes in quotes only when the quotes give back exactly its bytes: one final NUL,
// no other NUL, and no line break.
bool QuotableText(const RegistryValue& value) {
  const std::string& data = value.data;
  if (value.type != RegType::Sz || data.empty() || data.back() != '\0')
    return false;
  // The first NUL, CR or LF must be the final byte. "ab" with its NUL has it at 2 of 3 bytes and
  // passes; "a", NUL, "b", NUL has it at 1 of 4 and is written as hex. The explicit length 3 is
  // needed because the set itself begins with a NUL.
  return data.find_first_of(std::string_view("\0\r\n", 3)) == data.size() - 1;
}

void AppendHex(std::string& out, std::uint32_t number, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // The highest digit comes first: 0x1f with two digits shifts by 4, then by 0, and gives "1f".
  // Bits above the wanted digits are dropped.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kDigits[(number >> shift) & 0xF];
}

// The text is handed on in pieces of about this size, so that it is never held whole.
constexpr std::size_t kPieceSize = 1 << 20;

// Text on its way to `put`, handed on in pieces as it grows.
class PieceWriter {
 public:
  explicit PieceWriter(const std::function<bool(std::string_view)>& put) : put_(put) {
    out_.reserve(kPieceSize + 4096);
  }
  std::string& Text() { return out_; }
  // Hands on what is there once it makes a piece; false once `put` is.
  bool Flush(bool all = false) {
    if (failed_ || out_.empty() || (!all && out_.size() < kPieceSize))
      return !failed_;
    failed_ = !put_(out_);
    out_.clear();
    return !failed_;
  }

  // The comments that followed the last section, written after every key: there they read back
  // as they are.
  std::vector<const std::vector<std::string>*> atEnd;

 private:
  const std::function<bool(std::string_view)>& put_;
  std::string out_;
  bool failed_ = false;
};

// Hex bytes after `head`, wrapped as the registry editor wraps them; a long value is handed on
// as it is made.
bool AppendHex(PieceWriter& writer, std::string_view head, const std::string& data) {
  std::string& out = writer.Text();
  out += head;
  std::size_t column = head.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::size_t width = i + 1 < data.size() ? 3 : 2;
    if (column + width > kHexWidth) {
      out += "\\";
      out += kLineEnd;
      out += "  ";
      column = 2;
      if (!writer.Flush())
        return false;
    }
    AppendHex(out, static_cast<unsigned char>(data[i]), 2);
    if (i + 1 < data.size())
      out += ',';
    column += width;
  }
  return true;
}

bool AppendValue(PieceWriter& writer, const std::string& name, const RegistryValue& value) {
  std::string head = name.empty() ? "@=" : Quoted(name) + "=";
  std::string& out = writer.Text();
  if (QuotableText(value)) {
    out += head;
    out += Quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
    return true;
  }
  if (value.type == RegType::Dword && value.data.size() == 4) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      number |= std::uint32_t{static_cast<unsigned char>(value.data[i])} << (8 * i);
    }
    out += head;
    out += "dword:";
    AppendHex(out, number, 8);
    return true;
  }
  if (value.type == RegType::Binary)
    return AppendHex(writer, head + "hex:", value.data);
  head += "hex(";
  std::string type;
  AppendHex(type, value.type, 8);
  type.erase(0, std::min(type.find_first_not_of('0'), type.size() - 1));
  return AppendHex(writer, head + type + "):", value.data);
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    out += line;
    out += kLineEnd;
  }
}

// Recurses once per level: the tree is never deeper than kMaxKeyDepth.
bool AppendKey(PieceWriter& writer, const RegFileKey& key, std::string& path, bool isRoot) {
  const KeyComments::Lines* comments = key.comments.Get();
  if (comments)
    AppendLines(writer.Text(), comments->beforeHeader);
  if (!isRoot || !key.values.empty()) {
    std::string& out = writer.Text();
    out += '[';
    out += path;
    out += ']';
    out += kLineEnd;
    std::size_t comment = 0;
    for (std::size_t i = 0; i < key.values.size(); ++i) {
      for (; comments && comment < comments->beforeValue.size() &&
             comments->beforeValue[comment].first == i;
           ++comment) {
        writer.Text() += comments->beforeValue[comment].second;
        writer.Text() += kLineEnd;
      }
      if (!AppendValue(writer, key.values[i].first, key.values[i].second))
        return false;
      writer.Text() += kLineEnd;
    }
    writer.Text() += kLineEnd;
  }
  if (!writer.Flush())
    return false;
  for (const RegFileKey& child : key.children) {
    const std::size_t length = path.size();
    path += '\\';
    path += child.name;
    const bool written = AppendKey(writer, child, path, false);
    path.resize(length);
    if (!written)
      return false;
  }
  if (comments && !comments->atEnd.empty())
    writer.atEnd.push_back(&comments->atEnd);
  return true;
}

// ---- reading ----

struct Line {
  // A view into the text being read, valid only as long as that text.
  std::string_view text;
  std::size_t number;
};

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && Blank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  // Letter case is ignored, so "DWORD:" is accepted as well as "dword:".
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0');
  const char upper = UpperAscii(c);
  if (upper >= 'A' && upper <= 'F')
    return static_cast<unsigned>(upper - 'A' + 10);
  return std::nullopt;
}

// 1 to `maxDigits` hex digits and nothing else.
std::optional<std::uint32_t> HexNumber(std::string_view text, std::size_t maxDigits) {
  // Callers allow at most 8 digits, which is what 32 bits hold, so the shifts below lose nothing.
  if (text.empty() || text.size() > maxDigits)
    return std::nullopt;
  std::uint32_t number = 0;
  for (char c : text) {
    const std::optional<unsigned> digit = HexDigit(c);
    if (!digit)
      return std::nullopt;
    number = (number << 4) | *digit;
  }
  return number;
}

}  // namespace

// Reads the text line by line, each line as it comes; a value's hex data, however long, is
// turned into bytes as its lines arrive, so no part of the text is held longer than one line.
class RegFileReader::Parser {
 public:
  explicit Parser(std::string fileName) : fileName_(std::move(fileName)) {
    machine_.name = std::string(kMachine);
  }

  // One line, without its LF (a CR before it is dropped here).
  void Take(std::string_view text) {
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    const Line line{text, ++number_};
    if (hex_) {
      HexLine(line.text);
      return;
    }
    if (line.number == 1) {
      Header(line);
      return;
    }
    const std::string_view trimmed = Trimmed(line.text);
    if (trimmed.empty())
      return;
    if (trimmed.front() == ';') {
      comments_.emplace_back(line.text);
      return;
    }
    if (trimmed.front() == '[') {
      Section(line, trimmed);
    } else if (trimmed.front() == '"' || trimmed.front() == '@') {
      Value(line, trimmed);
    } else {
      Fail(line, "neither a key nor a value");
    }
  }

  RegFileKey Finish() {
    if (hex_)
      Fail(hex_->line, "hex data continued past the end of the file");
    if (!comments_.empty()) {
      std::vector<std::string>& atEnd = (current_ ? current_ : &machine_)->comments.Make().atEnd;
      atEnd.insert(atEnd.end(), std::make_move_iterator(comments_.begin()),
                   std::make_move_iterator(comments_.end()));
      comments_.clear();
    }
    return std::move(machine_);
  }

 private:
  // A value whose hex data goes on over the next lines.
  struct PendingHex {
    Line line;  // where the value begins (its text is not kept)
    std::string name;
    std::uint32_t type;
    // The bytes read so far, in blocks, so that growing never copies what is already read.
    std::vector<std::string> blocks;
    std::string token;  // the byte being read, up to the next comma
  };
  static constexpr std::size_t kBlockSize = 1 << 20;

  void Header(const Line& first) {
    std::string_view header = first.text;
    // Some editors put a UTF-8 byte-order mark before the header; the text is the same.
    if (header.substr(0, kUtf8Mark.size()) == kUtf8Mark)
      header.remove_prefix(kUtf8Mark.size());
    // Checked before the header comparison, which would fail too but with a message that does not
    // say how to help.
    if (Utf16(header))
      Fail(first, "the file is UTF-16 (a version-5 export); save it as REGEDIT4");
    if (Trimmed(header) != kHeader)
      Fail(first, "the file does not begin with REGEDIT4");
  }

  [[noreturn]] void Fail(const Line& line, const std::string& what) const {
    throw RegistryFileError("Registry file '" + fileName_ + "', line " +
                            std::to_string(line.number) + ": " + what);
  }

  // A byte-order mark of UTF-16 (either order), or a first character whose other byte is NUL.
  static bool Utf16(std::string_view header) {
    return header.substr(0, 2) == "\xFF\xFE" || header.substr(0, 2) == "\xFE\xFF" ||
           (header.size() >= 2 && (header[0] == '\0' || header[1] == '\0'));
  }

  void Section(const Line& line, std::string_view text) {
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos || !Trimmed(text.substr(close + 1)).empty()) {
      Fail(line, "a key name without its closing bracket");
    }
    const std::string_view name = text.substr(1, close - 1);
    if (!name.empty() && name.front() == '-')
      Fail(line, "removing keys is not supported");
    const std::size_t cut = name.find('\\');
    if (!SameTextAscii(name.substr(0, cut), kMachine)) {
      Fail(line, "only keys of HKEY_LOCAL_MACHINE are held here");
    }
    std::vector<std::string> path;
    if (cut != std::string_view::npos) {
      std::string_view rest = name.substr(cut + 1);
      while (true) {
        const std::size_t end = rest.find('\\');
        const std::string_view part = rest.substr(0, end);
        if (part.empty())
          Fail(line, "an empty key name");
        if (path.size() == kMaxKeyDepth) {
          Fail(line, "a key nested deeper than " + std::to_string(kMaxKeyDepth) +
                         " levels, more than Windows allows");
        }
        path.emplace_back(part);
        if (end == std::string_view::npos)
          break;
        rest.remove_prefix(end + 1);
      }
    }
    current_ = &machine_.Make(path);
    if (!comments_.empty()) {
      std::vector<std::string>& before = current_->comments.Make().beforeHeader;
      before.insert(before.end(), std::make_move_iterator(comments_.begin()),
                    std::make_move_iterator(comments_.end()));
      comments_.clear();
    }
  }

  // Stores a value read, with the comment lines read before it.
  void Store(const std::string& name, RegistryValue value) {
    const std::size_t position = current_->SetValue(name, std::move(value));
    if (comments_.empty())
      return;
    auto& before = current_->comments.Make().beforeValue;
    // After those already before it: a name given twice keeps its first place.
    auto at = std::upper_bound(before.begin(), before.end(), position,
                               [](std::size_t p, const auto& entry) { return p < entry.first; });
    for (std::string& comment : comments_)
      at = before.emplace(at, position, std::move(comment)) + 1;
    comments_.clear();
  }

  // A quoted text at the start of `text`, unescaped; `text` is left after the closing quote.
  std::string QuotedText(const Line& line, std::string_view& text) const {
    std::string out;
    // Starts after the opening quote, which the callers have checked. From "a\"b"=1 it returns a"b
    // and leaves =1.
    std::size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\') {
        if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) {
          Fail(line, "a backslash that is neither \\\\ nor \\\"");
        }
        ++i;
      }
      out += text[i];
    }
    // The loop ran off the end of the line: a quoted text cannot go on to the next one.
    if (i >= text.size())
      Fail(line, "a text without its closing quote");
    text.remove_prefix(i + 1);
    return out;
  }

  void Value(const Line& line, std::string_view text) {
    if (!current_)
      Fail(line, "a value before the first key");
    std::string name;
    if (text.front() == '@') {
      text.remove_prefix(1);
    } else {
      name = QuotedText(line, text);
    }
    text = Trimmed(text);
    if (text.empty() || text.front() != '=')
      Fail(line, "a value name without '='");
    text = Trimmed(text.substr(1));
    Data(line, std::move(name), text);
  }

  void Data(const Line& line, std::string name, std::string_view text) {
    if (!text.empty() && text.front() == '"') {
      std::string data = QuotedText(line, text);
      if (!Trimmed(text).empty())
        Fail(line, "something after the closing quote");
      data.push_back('\0');
      Store(name, {RegType::Sz, std::move(data)});
      return;
    }
    if (StartsWithText(text, "dword:")) {
      const std::optional<std::uint32_t> number = HexNumber(text.substr(6), 8);
      if (!number)
        Fail(line, "a dword that is not 1 to 8 hex digits");
      std::string data(4, '\0');
      for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
      Store(name, {RegType::Dword, std::move(data)});
      return;
    }
    std::uint32_t type = RegType::Binary;
    std::string_view bytes;
    if (StartsWithText(text, "hex:")) {
      bytes = text.substr(4);
    } else if (StartsWithText(text, "hex(")) {
      const std::size_t close = text.find("):");
      const std::optional<std::uint32_t> number =
          close == std::string_view::npos ? std::nullopt : HexNumber(text.substr(4, close - 4), 8);
      if (!number)
        Fail(line, "a hex type that is not 1 to 8 hex digits");
      type = *number;
      bytes = text.substr(close + 2);
    } else if (text == "-") {
      Fail(line, "removing values is not supported");
    } else {
      Fail(line, "data that is neither a quoted text, dword: nor hex:");
    }
    hex_.emplace(PendingHex{line, std::move(name), type, {}, {}});
    HexLine(bytes);
  }

  // One line of comma-separated bytes; a backslash at its end carries the list on to the next
  // line, where a byte cut by the line break goes on.
  void HexLine(std::string_view text) {
    PendingHex& hex = *hex_;
    text = Trimmed(text);
    const bool more = !text.empty() && text.back() == '\\';
    if (more)
      text.remove_suffix(1);
    for (const char c : text) {
      if (c != ',') {
        // No byte is that long: refused before a bad file makes it grow.
        if (hex.token.size() > 64)
          Fail(hex.line, "hex data that is not bytes separated by commas");
        hex.token += c;
        continue;
      }
      Byte(hex);
    }
    if (more)
      return;
    // The last byte needs no comma after it; the registry editor leaves one before each line
    // break, and a final one is harmless.
    if (!Trimmed(hex.token).empty())
      Byte(hex);
    std::string data;
    if (hex.blocks.size() == 1) {
      data = std::move(hex.blocks[0]);
    } else {
      std::size_t size = 0;
      for (const std::string& block : hex.blocks)
        size += block.size();
      data.reserve(size);
      for (std::string& block : hex.blocks) {
        data += block;
        std::string().swap(block);
      }
    }
    Store(hex.name, {hex.type, std::move(data)});
    hex_.reset();
  }

  void Byte(PendingHex& hex) {
    const std::optional<std::uint32_t> byte = HexNumber(Trimmed(hex.token), 2);
    if (!byte)
      Fail(hex.line, "hex data that is not bytes separated by commas");
    hex.token.clear();
    if (hex.blocks.empty() || hex.blocks.back().size() == kBlockSize)
      hex.blocks.emplace_back();
    hex.blocks.back() += static_cast<char>(*byte);
  }

  std::string fileName_;
  std::size_t number_ = 0;
  RegFileKey machine_;
  RegFileKey* current_ = nullptr;
  std::optional<PendingHex> hex_;
  std::vector<std::string> comments_;  // read since the last key or value, not placed yet
};

RegFileReader::RegFileReader(std::string fileName)
    : parser_(std::make_unique<Parser>(std::move(fileName))) {}

// Defined here because destroying the parser needs its complete type.
RegFileReader::~RegFileReader() = default;

void RegFileReader::Feed(std::string_view text) {
  // Only the part of a line that the previous piece ended in is kept, so every byte is looked at
  // a fixed number of times however long the lines are.
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    if (pending_.empty()) {
      parser_->Take(text.substr(0, end));
    } else {
      pending_.append(text.substr(0, end));
      parser_->Take(pending_);
      pending_.clear();
    }
    text.remove_prefix(end + 1);
  }
  pending_.append(text);
}

RegFileKey RegFileReader::Finish() {
  if (!pending_.empty())
    parser_->Take(pending_);
  pending_.clear();
  return parser_->Finish();
}

RegFileKey ParseRegFile(std::string_view text, const std::string& fileName) {
  RegFileReader reader(fileName);
  reader.Feed(text);
  return reader.Finish();
}

bool FormatRegFile(const RegFileKey& machine, const std::function<bool(std::string_view)>& put) {
  PieceWriter writer(put);
  writer.Text() += kHeader;
  writer.Text() += kLineEnd;
  writer.Text() += kLineEnd;
  std::string path(kMachine);
  if (!AppendKey(writer, machine, path, true))
    return false;
  for (const std::vector<std::string>* lines : writer.atEnd)
    AppendLines(writer.Text(), *lines);
  return writer.Flush(true);
}

std::string FormatRegFile(const RegFileKey& machine) {
  std::string text;
  FormatRegFile(machine, [&text](std::string_view piece) {
    text.append(piece);
    // Appending refuses no piece, so the overall result needs no look.
    return true;
  });
  return text;
}

bool StorableName(std::string_view name) {
  // Quoted does not escape these three characters: a line break within a name would split its line
  // in two when read back.
  return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}
