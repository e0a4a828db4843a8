/*
 * Turns a registry tree into REGEDIT4 text and back. Writing walks the tree depth first and hands
 * the text to a callback in pieces; a false from the callback stops the walk. Reading goes line by
 * line: a section line selects the current key and value lines fill it, while anything not
 * understood throws RegistryFileError with the line number. RegFileReader accepts text cut at
 * arbitrary places: Feed parses the whole lines it has and holds back the rest, and Finish parses
 * that remainder and gives up the tree.
 */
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

std::string HexData(std::string_view head, const std::string& data) {
  std::string out(head);
  std::size_t column = out.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    // A byte takes two digits and a comma; the last has no comma. After an 8-column head, 22 bytes
    // reach column 74, and a further one with its comma would reach 77, so the line breaks before
    // it.
    const std::size_t width = i + 1 < data.size() ? 3 : 2;
    if (column + width > kHexWidth) {
      out += "\\";
      out += kLineEnd;
      out += "  ";
      // The two blanks of the indent count towards the new line; HexBytes trims them when reading.
      column = 2;
    }
    AppendHex(out, static_cast<unsigned char>(data[i]), 2);
    if (i + 1 < data.size())
      out += ',';
    column += width;
  }
  return out;
}

std::string ValueLine(const std::string& name, const RegistryValue& value) {
  // The empty name is the key's default value, written as @.
  std::string head = name.empty() ? "@=" : Quoted(name) + "=";
  if (QuotableText(value)) {
    return head + Quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
  }
  // The bytes are little-endian: 2a 00 00 00 becomes dword:0000002a. A dword of any other size
  // goes on to the typed hex form below, which keeps its bytes as they are.
  if (value.type == RegType::Dword && value.data.size() == 4) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      number |= std::uint32_t{static_cast<unsigned char>(value.data[i])} << (8 * i);
    }
    head += "dword:";
    AppendHex(head, number, 8);
    return head;
  }
  if (value.type == RegType::Binary)
    return HexData(head + "hex:", value.data);
  head += "hex(";
  std::string type;
  AppendHex(type, value.type, 8);
  // Leading zeros go, but one digit stays: type 7 gives "7". For type 0 nothing but zeros is
  // found, and the minimum leaves the last of them.
  type.erase(0, std::min(type.find_first_not_of('0'), type.size() - 1));
  return HexData(head + type + "):", value.data);
}

// The text is handed on in pieces of about this size, so that it is never held whole.
constexpr std::size_t kPieceSize = 1 << 20;

// Recurses once per level: the tree is never deeper than kMaxKeyDepth.
bool AppendKey(std::string& out, const RegFileKey& key, std::string& path, bool isRoot,
               const std::function<bool(std::string_view)>& put) {
  // The root gets a section only when it has values. Other keys get one even when empty, or they
  // would be lost on the next read.
  if (!isRoot || !key.values.empty()) {
    out += '[';
    out += path;
    out += ']';
    out += kLineEnd;
    for (const auto& [name, value] : key.values) {
      out += ValueLine(name, value);
      out += kLineEnd;
    }
    out += kLineEnd;
  }
  // The size is checked only between keys, so a piece can exceed kPieceSize by the text of one
  // key.
  if (out.size() >= kPieceSize) {
    if (!put(out))
      return false;
    out.clear();
  }
  for (const RegFileKey& child : key.children) {
    // One path string serves the whole walk: each child's name is appended for its subtree and cut
    // off again afterwards, so siblings start from the same parent path.
    const std::size_t length = path.size();
    path += '\\';
    path += child.name;
    const bool written = AppendKey(out, child, path, false, put);
    path.resize(length);
    if (!written)
      return false;
  }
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

// The lines of a text one after the other, without their CR LF or LF.
class LineReader {
 public:
  // With `numberBefore` 10 the first line read is number 11, so messages stay right across several
  // batches of text.
  LineReader(std::string_view text, std::size_t numberBefore)
      : rest_(text), number_(numberBefore) {}
  std::size_t Number() const { return number_; }

  bool Next(Line& line) {
    if (rest_.empty())
      return false;
    // Without a line feed the rest of the text is the last line. A text that ends in a line feed
    // yields no empty line after it.
    const std::size_t end = rest_.find('\n');
    std::string_view text = rest_.substr(0, end);
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    line = {text, ++number_};
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return true;
  }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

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

// Builds the tree over one or more calls of Lines. The line count and the current key survive
// between calls, so values at the start of one batch still belong to the section that ended the
// last.
class RegFileReader::Parser {
 public:
  explicit Parser(std::string fileName) : fileName_(std::move(fileName)) {
    machine_.name = std::string(kMachine);
  }

  // Reads whole lines that continue those read before; no value's data goes on past them.
  void Lines(std::string_view text) {
    LineReader lines(text, number_);
    // HexBytes takes continuation lines from this same reader, so the loop goes on after them and
    // the line count includes them.
    lines_ = &lines;
    Line line;
    // No line has been read yet, so the header is due. Empty text leaves the count at 0 and the
    // header is still awaited by the next call.
    if (number_ == 0) {
      if (!lines.Next(line))
        return;
      Header(line);
    }
    while (lines.Next(line)) {
      const std::string_view trimmed = Trimmed(line.text);
      if (trimmed.empty() || trimmed.front() == ';')
        continue;
      if (trimmed.front() == '[') {
        Section(line, trimmed);
      } else if (trimmed.front() == '"' || trimmed.front() == '@') {
        Value(line, trimmed);
      } else {
        Fail(line, "neither a key nor a value");
      }
    }
    number_ = lines.Number();
    lines_ = nullptr;
  }

  // Moves the tree out, so this comes last: the parser is not to be fed afterwards.
  RegFileKey Take() { return std::move(machine_); }

 private:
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
    // The last bracket closes the name, since a key name may contain one: in
    // [HKEY_LOCAL_MACHINE\a]b] the key is "a]b". Only blanks may follow it.
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos || !Trimmed(text.substr(close + 1)).empty()) {
      Fail(line, "a key name without its closing bracket");
    }
    const std::string_view name = text.substr(1, close - 1);
    if (!name.empty() && name.front() == '-')
      Fail(line, "removing keys is not supported");
    const std::size_t cut = name.find('\\');
    // Without a backslash `cut` is npos and the whole name is compared, so the root may have a
    // section too; its path stays empty.
    if (!SameTextAscii(name.substr(0, cut), kMachine)) {
      Fail(line, "only keys of HKEY_LOCAL_MACHINE are held here");
    }
    std::vector<std::string> path;
    if (cut != std::string_view::npos) {
      std::string_view rest = name.substr(cut + 1);
      while (true) {
        const std::size_t end = rest.find('\\');
        const std::string_view part = rest.substr(0, end);
        // Catches doubled backslashes and one at the end of the name.
        if (part.empty())
          Fail(line, "an empty key name");
        // Checked before the part is added, so a path holds at most kMaxKeyDepth names. This also
        // bounds the recursion of AppendKey.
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
    // A pointer into the tree. Making a key may move others, but the pointer is replaced at the
    // same moment, so values never go through an older one.
    current_ = &machine_.Make(path);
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
      // The name stays empty, which is how ValueLine recognises the default value.
      text.remove_prefix(1);
    } else {
      name = QuotedText(line, text);
    }
    text = Trimmed(text);
    if (text.empty() || text.front() != '=')
      Fail(line, "a value name without '='");
    text = Trimmed(text.substr(1));
    current_->SetValue(name, Data(line, text));
  }

  RegistryValue Data(const Line& line, std::string_view text) {
    if (!text.empty() && text.front() == '"') {
      std::string data = QuotedText(line, text);
      if (!Trimmed(text).empty())
        Fail(line, "something after the closing quote");
      // The quotes leave out the final NUL, so it is put back; QuotableText demands exactly one
      // when writing.
      data.push_back('\0');
      return {RegType::Sz, std::move(data)};
    }
    if (StartsWithText(text, "dword:")) {
      const std::optional<std::uint32_t> number = HexNumber(text.substr(6), 8);
      if (!number)
        Fail(line, "a dword that is not 1 to 8 hex digits");
      // Stored little-endian like the registry's own data: dword:1 becomes 01 00 00 00.
      std::string data(4, '\0');
      for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
      return {RegType::Dword, std::move(data)};
    }
    if (StartsWithText(text, "hex:"))
      return {RegType::Binary, HexBytes(line, text.substr(4))};
    if (StartsWithText(text, "hex(")) {
      // The search cannot match inside "hex(", so `close` is at least 4 and the subtraction does
      // not wrap. In "hex(7):00" it is 5, which leaves the type "7".
      const std::size_t close = text.find("):");
      const std::optional<std::uint32_t> type =
          close == std::string_view::npos ? std::nullopt : HexNumber(text.substr(4, close - 4), 8);
      if (!type)
        Fail(line, "a hex type that is not 1 to 8 hex digits");
      return {*type, HexBytes(line, text.substr(close + 2))};
    }
    if (text == "-")
      Fail(line, "removing values is not supported");
    Fail(line, "data that is neither a quoted text, dword: nor hex:");
  }

  // Comma-separated bytes; a backslash at the end of a line carries the list on to the next.
  std::string HexBytes(const Line& line, std::string_view first) {
    // The pieces are joined in a copy, since the views of single lines cannot span the line breaks
    // between them.
    std::string list(Trimmed(first));
    while (!list.empty() && list.back() == '\\') {
      list.pop_back();
      Line more;
      if (!lines_->Next(more))
        Fail(line, "hex data continued past the end of the file");
      list += Trimmed(more.text);
    }
    std::string data;
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      // One digit is enough for a byte: "d,0a" gives 0d 0a. An empty place between two commas
      // fails, while an empty list never gets here and gives empty data.
      const std::optional<std::uint32_t> byte = HexNumber(Trimmed(rest.substr(0, comma)), 2);
      if (!byte)
        Fail(line, "hex data that is not bytes separated by commas");
      data += static_cast<char>(*byte);
      if (comma == std::string_view::npos)
        break;
      rest.remove_prefix(comma + 1);
      // The registry editor leaves a comma before each line break; a final one is harmless.
      if (Trimmed(rest).empty())
        break;
    }
    return data;
  }

  // Set only while Lines runs, because it points to a local reader there.
  LineReader* lines_ = nullptr;
  std::string fileName_;
  // Lines read so far, continuation lines included; 0 means that the header has not been read.
  std::size_t number_ = 0;
  RegFileKey machine_;
  // The key that values go to, inside machine_; null until the first section.
  RegFileKey* current_ = nullptr;
};

namespace {

// Where `text` can be cut so that the part before holds whole lines and no value's data goes
// on past it (its last line does not end in a backslash); 0 when there is no such place yet.
std::size_t CutAfterWholeLines(std::string_view text) {
  // Goes back from the last line feed to the first whose line is not continued. In "a", LF, "b\",
  // LF, "c" the feed at 4 ends a continued line, so the one at 1 is taken and the cut is 2. An
  // `end` of 0 is handled apart because end - 1 would wrap round and search the whole text again.
  for (std::size_t end = text.rfind('\n'); end != std::string_view::npos;
       end = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1)) {
    const std::size_t start = end == 0 ? 0 : text.rfind('\n', end - 1) + 1;
    std::string_view line = text.substr(start, end - start);
    // A backslash followed by blanks or a CR still continues the line, just as HexBytes sees it
    // after trimming.
    while (!line.empty() && (line.back() == '\r' || Blank(line.back())))
      line.remove_suffix(1);
    if (line.empty() || line.back() != '\\')
      return end + 1;
  }
  return 0;
}

}  // namespace

RegFileReader::RegFileReader(std::string fileName)
    : parser_(std::make_unique<Parser>(std::move(fileName))) {}

// Defined here because destroying the parser needs its complete type.
RegFileReader::~RegFileReader() = default;

void RegFileReader::Feed(std::string_view text) {
  // With nothing held back the lines are parsed straight from the caller's text, and only the
  // unfinished tail is copied.
  if (pending_.empty()) {
    const std::size_t cut = CutAfterWholeLines(text);
    parser_->Lines(text.substr(0, cut));
    pending_.assign(text.substr(cut));
    return;
  }
  pending_.append(text);
  const std::size_t cut = CutAfterWholeLines(pending_);
  parser_->Lines(std::string_view(pending_).substr(0, cut));
  // Erased only after parsing, because the lines are views into this buffer. A cut of 0 parses and
  // erases nothing, and the text waits for more.
  pending_.erase(0, cut);
}

RegFileKey RegFileReader::Finish() {
  // What is left may be a last line without a line feed, or hex data whose continuation never
  // came; the latter throws here.
  parser_->Lines(pending_);
  pending_.clear();
  return parser_->Take();
}

RegFileKey ParseRegFile(std::string_view text, const std::string& fileName) {
  // The text is complete, so it needs no cutting and goes to the parser in one call.
  RegFileReader::Parser parser(fileName);
  parser.Lines(text);
  return parser.Take();
}

bool FormatRegFile(const RegFileKey& machine, const std::function<bool(std::string_view)>& put) {
  std::string out(kHeader);
  // Clearing a string keeps its room in practice, so the pieces reuse this one buffer; the extra
  // bytes are for the key that crosses the limit.
  out.reserve(kPieceSize + 4096);
  out += kLineEnd;
  out += kLineEnd;
  std::string path(kMachine);
  // The walk leaves its last piece in `out`, so it is handed on here. The result is true only if
  // no piece was refused.
  return AppendKey(out, machine, path, true, put) && (out.empty() || put(out));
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
