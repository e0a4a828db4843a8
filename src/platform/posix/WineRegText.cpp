#include "platform/posix/WineRegText.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/posix/RegFileError.h"

namespace {

constexpr std::string_view kFirstLine = "WINE REGISTRY Version 2";
// Wine wraps hex data once a line passes this many columns.
constexpr std::size_t kHexColumns = 76;
// Seconds from 1601 (FILETIME's start) to 1970.
constexpr long long kSeconds1601To1970 = 11644473600LL;

char16_t UpperUnit(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool HexUnit(char16_t c) {
  return c < 0x80 && HexDigit(static_cast<char>(c)) >= 0;
}

void AppendHex(std::string& out, unsigned long long number, int minDigits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llx", minDigits, number);
  out += buffer;
}

void AppendUnit(std::string& data, char16_t unit) {
  data += static_cast<char>(unit & 0xFF);
  data += static_cast<char>(unit >> 8);
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw RegistryFileError(where + ": " + what);
}

// Reads one UTF-8 sequence at `text[i]` (advancing `i`) onto `out`; false when it is not one.
bool TakeUtf8(std::string_view text, std::size_t& i, std::u16string& out) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  int more = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    out += static_cast<char16_t>(lead);
    ++i;
    return true;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07;
  } else {
    return false;
  }
  if (i + more >= text.size())
    return false;
  for (int k = 1; k <= more; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80)
      return false;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and codes past U+10FFFF are not UTF-8.
  if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return false;
  }
  i += more + 1;
  if (code >= 0x10000) {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
  return true;
}

// Reads a text in Wine's escapes from `text[i]` up to the unescaped `end` (consumed), or to the
// end of the text when `end` is 0. Gives false when it does not read.
bool Unescape(std::string_view text, std::size_t& i, char end, std::u16string& out) {
  while (i < text.size()) {
    const char c = text[i];
    if (end != 0 && c == end) {
      ++i;
      return true;
    }
    if (c != '\\') {
      if (!TakeUtf8(text, i, out))
        return false;
      continue;
    }
    if (++i == text.size())
      return false;
    const char e = text[i++];
    switch (e) {
      case 'a':
        out += u'\a';
        break;
      case 'b':
        out += u'\b';
        break;
      case 'e':
        out += u'\x1b';
        break;
      case 'f':
        out += u'\f';
        break;
      case 'n':
        out += u'\n';
        break;
      case 'r':
        out += u'\r';
        break;
      case 't':
        out += u'\t';
        break;
      case 'v':
        out += u'\v';
        break;
      case 'x': {
        // Up to four hex digits, as many as there are.
        unsigned code = 0;
        int digits = 0;
        while (digits < 4 && i < text.size() && HexDigit(text[i]) >= 0) {
          code = code * 16 + static_cast<unsigned>(HexDigit(text[i++]));
          ++digits;
        }
        if (digits == 0)
          return false;
        out += static_cast<char16_t>(code);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned code = static_cast<unsigned>(e - '0');
          for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
               ++digits) {
            code = code * 8 + static_cast<unsigned>(text[i++] - '0');
          }
          out += static_cast<char16_t>(code);
        } else if (static_cast<unsigned char>(e) < 0x80) {
          out += static_cast<char16_t>(e);
        } else {
          --i;
          if (!TakeUtf8(text, i, out))
            return false;
        }
        break;
    }
  }
  return end == 0;
}

void Escape(std::u16string_view text, std::string_view delimiters, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool nextIsHex = i + 1 < text.size() && HexUnit(text[i + 1]);
    if (c == u'\\') {
      out += "\\\\";
    } else if (c < 0x80 && delimiters.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 7 && c <= 13) {
      out += '\\';
      out += "abtnvfr"[c - 7];
    } else if (c == 0 && !(i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'7')) {
      out += "\\0";
    } else {
      // Four digits where a hex digit follows, which the reader would take as part of the code.
      out += "\\x";
      AppendHex(out, c, nextIsHex ? 4 : 1);
    }
  }
}

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
}

bool OnlyBlanksFrom(std::string_view text, std::size_t i) {
  SkipBlanks(text, i);
  return i == text.size();
}

// A hex number at `i` (advanced past it); nothing read gives false.
bool TakeHexNumber(std::string_view text, std::size_t& i, int maxDigits, unsigned long long& n) {
  n = 0;
  int digits = 0;
  while (i < text.size() && HexDigit(text[i]) >= 0 && digits < maxDigits) {
    n = n * 16 + static_cast<unsigned>(HexDigit(text[i++]));
    ++digits;
  }
  return digits > 0;
}

std::string TextData(const std::u16string& text) {
  std::string data;
  data.reserve(2 * text.size() + 2);
  for (char16_t unit : text)
    AppendUnit(data, unit);
  AppendUnit(data, 0);
  return data;
}

// The data of a text type as the units it holds, when it is whole units ending in one NUL that
// quotes give back; `multi` allows NULs inside.
bool QuotableUnits(const WineRegValue& value, bool multi, std::u16string& units) {
  const std::string& data = value.data;
  if (data.size() < 2 || data.size() % 2 != 0)
    return false;
  units.clear();
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                   (static_cast<unsigned char>(data[i + 1]) << 8));
  }
  if (units.back() != 0)
    return false;
  units.pop_back();
  return multi || units.find(u'\0') == std::u16string::npos;
}

}  // namespace

bool SameWineName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperUnit(a[i]) != UpperUnit(b[i]))
      return false;
  }
  return true;
}

bool WineNameBefore(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = UpperUnit(a[i]);
    const char16_t y = UpperUnit(b[i]);
    if (x != y)
      return x < y;
  }
  return a.size() < b.size();
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!TakeUtf8(text, i, out)) {
      out += u'\xFFFD';
      ++i;
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

WineKeyPath ParseWineKeyName(std::string_view text, const std::string& where) {
  std::u16string whole;
  std::size_t i = 0;
  if (!Unescape(text, i, 0, whole))
    Fail(where, "a key name that cannot be read");
  WineKeyPath path;
  std::u16string part;
  for (char16_t c : whole) {
    if (c != u'\\') {
      part += c;
      continue;
    }
    if (!part.empty())
      path.push_back(std::move(part));
    part.clear();
  }
  if (!part.empty())
    path.push_back(std::move(part));
  return path;
}

WineRegValue ParseWineValueLine(std::string_view line, const std::string& where) {
  WineRegValue value;
  std::size_t i = 0;
  if (line.starts_with('@')) {
    i = 1;
  } else if (line.starts_with('"')) {
    i = 1;
    if (!Unescape(line, i, '"', value.name))
      Fail(where, "a value name that does not close");
  } else {
    Fail(where, "not a value line");
  }
  SkipBlanks(line, i);
  if (i == line.size() || line[i] != '=')
    Fail(where, "no '=' after the value's name");
  ++i;
  SkipBlanks(line, i);
  const std::string_view rest = line.substr(i);
  const auto quoted = [&](std::uint32_t type, std::size_t at) {
    std::u16string text;
    if (!Unescape(line, at, '"', text) || !OnlyBlanksFrom(line, at))
      Fail(where, "a text value that cannot be read");
    value.type = type;
    value.data = TextData(text);
  };
  if (rest.starts_with('"')) {
    quoted(1, i + 1);
  } else if (rest.starts_with("str(")) {
    std::size_t at = i + 4;
    unsigned long long type = 0;
    if (!TakeHexNumber(line, at, 8, type) || line.substr(at, 3) != "):\"")
      Fail(where, "a str() value that cannot be read");
    quoted(static_cast<std::uint32_t>(type), at + 3);
  } else if (rest.starts_with("dword:")) {
    std::size_t at = i + 6;
    unsigned long long number = 0;
    if (!TakeHexNumber(line, at, 8, number) || !OnlyBlanksFrom(line, at))
      Fail(where, "a dword value that cannot be read");
    value.type = 4;
    for (int k = 0; k < 4; ++k)
      value.data += static_cast<char>((number >> (8 * k)) & 0xFF);
  } else if (rest.starts_with("hex")) {
    std::size_t at = i + 3;
    unsigned long long type = 3;
    if (at < line.size() && line[at] == '(') {
      ++at;
      if (!TakeHexNumber(line, at, 8, type) || at == line.size() || line[at] != ')')
        Fail(where, "a hex() value that cannot be read");
      ++at;
    }
    if (at == line.size() || line[at] != ':')
      Fail(where, "a hex value without ':'");
    ++at;
    value.type = static_cast<std::uint32_t>(type);
    SkipBlanks(line, at);
    while (at < line.size()) {
      if (at + 1 >= line.size() || HexDigit(line[at]) < 0 || HexDigit(line[at + 1]) < 0)
        Fail(where, "hex data that cannot be read");
      value.data += static_cast<char>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1]));
      at += 2;
      SkipBlanks(line, at);
      if (at == line.size())
        break;
      if (line[at] != ',')
        Fail(where, "hex data that cannot be read");
      ++at;
      SkipBlanks(line, at);
    }
  } else {
    Fail(where, "a value of a form that cannot be read");
  }
  return value;
}

std::string WineRegHeader(WineArch arch) {
  std::string header(kFirstLine);
  header += "\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=";
  header += arch == WineArch::Win64 ? "win64" : "win32";
  header += "\n";
  return header;
}

std::string WineRegKeyLines(const WineKeyPath& path, long long unixSeconds, unsigned ticks) {
  std::string out = "[";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0)
      out += "\\\\";
    Escape(path[i], "[]", out);
  }
  out += "] " + std::to_string(unixSeconds) + "\n#time=";
  const unsigned long long fileTime =
      static_cast<unsigned long long>(unixSeconds + kSeconds1601To1970) * 10000000ULL + ticks;
  AppendHex(out, fileTime, 1);
  out += "\n";
  return out;
}

std::string WineRegValueLines(const WineRegValue& value) {
  std::string out;
  if (value.name.empty()) {
    out = "@=";
  } else {
    out = "\"";
    Escape(value.name, "\"", out);
    out += "\"=";
  }
  std::u16string units;
  const bool textType = value.type == 1 || value.type == 2 || value.type == 7;
  if (textType && QuotableUnits(value, value.type == 7, units)) {
    if (value.type != 1)
      out += "str(" + std::to_string(value.type) + "):";
    out += '"';
    Escape(units, "\"", out);
    out += "\"\n";
    return out;
  }
  if (value.type == 4 && value.data.size() == 4) {
    unsigned long number = 0;
    for (int k = 3; k >= 0; --k)
      number = (number << 8) | static_cast<unsigned char>(value.data[k]);
    out += "dword:";
    AppendHex(out, number, 8);
    out += "\n";
    return out;
  }
  if (value.type == 3) {
    out += "hex:";
  } else {
    out += "hex(";
    AppendHex(out, value.type, 1);
    out += "):";
  }
  std::size_t column = out.size();
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    AppendHex(out, static_cast<unsigned char>(value.data[i]), 2);
    column += 2;
    if (i + 1 == value.data.size())
      break;
    out += ',';
    if (++column > kHexColumns) {
      out += "\\\n  ";
      column = 2;
    }
  }
  out += "\n";
  return out;
}

WineRegReader::WineRegReader(std::string fileName, WineRegEvents events)
    : fileName_(std::move(fileName)), events_(std::move(events)) {}

WineRegReader WineRegReader::KeyLines(std::string fileName, WineRegEvents events,
                                      std::size_t offset, std::size_t line) {
  WineRegReader reader(std::move(fileName), std::move(events));
  reader.keyLinesOnly_ = reader.archSeen_ = true;
  reader.pendingOffset_ = offset;
  reader.lineNumber_ = line - 1;
  return reader;
}

void WineRegReader::Refuse(const std::string& what) const {
  Fail(fileName_ + ", line " + std::to_string(lineNumber_), what);
}

void WineRegReader::Feed(std::string_view text) {
  pending_.append(text);
  std::size_t start = 0;     // of the logical line being gathered
  std::size_t physical = 0;  // of its physical line being looked at
  std::string joined;
  std::size_t lines = 0;
  while (true) {
    const std::size_t feed = pending_.find('\n', physical);
    if (feed == std::string::npos)
      break;
    std::string_view piece(pending_.data() + physical, feed - physical);
    if (piece.ends_with('\r'))
      piece.remove_suffix(1);
    if (physical != start) {
      std::size_t k = 0;
      SkipBlanks(piece, k);
      piece.remove_prefix(k);
    }
    ++lines;
    const bool valueLine = !pending_.empty() && (pending_[start] == '"' || pending_[start] == '@');
    if (valueLine && piece.ends_with('\\')) {
      piece.remove_suffix(1);
      joined.append(piece);
      physical = feed + 1;
      continue;
    }
    const std::size_t begin = pendingOffset_ + start;
    // The line break that Finish adds to a last line is not in the text.
    const std::size_t end = std::min(pendingOffset_ + feed + 1, limit_);
    if (physical == start) {
      Line(piece, begin, end);
    } else {
      joined.append(piece);
      Line(joined, begin, end);
    }
    lineNumber_ += lines;
    lines = 0;
    joined.clear();
    start = physical = feed + 1;
  }
  pending_.erase(0, start);
  pendingOffset_ += start;
}

std::size_t WineRegReader::Finish() {
  if (!pending_.empty()) {
    // A last line without its line break.
    limit_ = pendingOffset_ + pending_.size();
    Feed("\n");
    pendingOffset_ = limit_;
  }
  if (keyLinesOnly_)
    return pendingOffset_;
  if (lineNumber_ == 0) {
    lineNumber_ = 1;
    Refuse("an empty file, not \"" + std::string(kFirstLine) + "\"");
  }
  if (!archSeen_)
    Refuse("no #arch line");
  return pendingOffset_;
}

void WineRegReader::Line(std::string_view line, std::size_t begin, std::size_t end) {
  const std::size_t number = lineNumber_ + 1;
  const auto refuse = [&](const std::string& what) {
    lineNumber_ = number;
    Refuse(what);
  };
  if (number == 1 && !keyLinesOnly_) {
    if (line != kFirstLine)
      refuse("the first line is not \"" + std::string(kFirstLine) + "\"");
    return;
  }
  const auto other = [&] {
    if (full_ && events_.other)
      events_.other(line, begin, end);
  };
  if (line.empty() || line.starts_with(';'))
    return other();
  if (line.starts_with("#arch=") && !inKey_) {
    const std::string_view name = line.substr(6);
    if (name != "win32" && name != "win64")
      refuse("an #arch this program does not know: " + std::string(name));
    archSeen_ = true;
    if (events_.arch)
      events_.arch(name == "win64" ? WineArch::Win64 : WineArch::Win32);
    return;
  }
  if (line.starts_with('#'))
    return other();
  // The parsers name no place; a refusal is given this line's (made only then: most lines pass).
  const auto placed = [&](const RegistryFileError& refused) {
    refuse(refused.Message().substr(2));
  };
  if (line.starts_with('[')) {
    if (!archSeen_)
      refuse("a key before the #arch line");
    std::size_t close = 1;
    while (close < line.size() && line[close] != ']')
      close += line[close] == '\\' ? 2 : 1;
    if (close >= line.size())
      refuse("a key line without its ']'");
    inKey_ = true;
    if (events_.keyText && !keyLinesOnly_) {
      full_ = events_.keyText(line.substr(1, close - 1), begin, number);
      return;
    }
    WineKeyPath path;
    try {
      path = ParseWineKeyName(line.substr(1, close - 1), "");
    } catch (const RegistryFileError& refused) {
      placed(refused);
    }
    full_ = keyLinesOnly_ || (events_.key && events_.key(path, begin, number));
    if (keyLinesOnly_ && events_.key)
      events_.key(path, begin, number);
    return;
  }
  if (!full_)
    return;
  if (!line.starts_with('"') && !line.starts_with('@'))
    refuse("a line that is neither a key, a value nor a comment");
  WineRegValue value;
  try {
    value = ParseWineValueLine(line, "");
  } catch (const RegistryFileError& refused) {
    placed(refused);
  }
  if (events_.value)
    events_.value(std::move(value), begin, end);
}
