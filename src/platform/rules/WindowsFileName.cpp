#include "platform/rules/WindowsFileName.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/rules/Windows1252.h"

namespace {

// The characters of Windows-1252 bytes 0x80..0x9F; the five it leaves undefined keep their own
// value, as the system's conversion table does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t CodeOf(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

// The file system's upper case of each Windows-1252 character, in UTF-16.
constexpr char16_t UpperCodeOf(unsigned char byte) {
  const char16_t code = CodeOf(byte);
  if ((code >= u'a' && code <= u'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
    return static_cast<char16_t>(code - 0x20);
  switch (code) {
    case 0xB5:  // micro sign
      return 0x039C;
    case 0xFF:
      return 0x0178;
    case 0x0161:
    case 0x0153:
    case 0x017E:
    case 0x0192:
      return static_cast<char16_t>(code - 1);
    default:
      return code;
  }
}

struct Keys {
  std::array<char16_t, 256> upper{}, code{};
  constexpr Keys() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = UpperCodeOf(static_cast<unsigned char>(b));
      code[b] = CodeOf(static_cast<unsigned char>(b));
    }
  }
};
constexpr Keys kKeys;

int Compare(std::string_view a, std::string_view b, const std::array<char16_t, 256>& key) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = key[static_cast<unsigned char>(a[i])];
    const char16_t y = key[static_cast<unsigned char>(b[i])];
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The characters no Windows file name holds: controls and <>:"/\|?*.
struct Forbidden {
  std::array<bool, 256> is{};
  constexpr Forbidden() {
    for (int c = 0; c < 0x20; ++c)
      is[c] = true;
    for (const char c : std::string_view("<>:\"/\\|?*"))
      is[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Forbidden kForbidden;

}  // namespace

bool IsWindowsFileName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ')
    return false;
  for (const char c : name) {
    if (kForbidden.is[static_cast<unsigned char>(c)])
      return false;
  }
  return true;
}

std::size_t Windows1252FileName(std::string_view utf8, char* out) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      if (kForbidden.is[lead])
        return 0;
      out[size++] = static_cast<char>(lead);
      ++i;
      continue;
    }
    // Only the shortest forms of two- and three-byte sequences can be Windows-1252.
    std::size_t length;
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else {
      return 0;
    }
    if (i + length > utf8.size())
      return 0;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80)
        return 0;
      code = (code << 6) | (next & 0x3F);
    }
    if (length == 3 && code < 0x800)
      return 0;
    const std::optional<char> byte = Windows1252Exact(code);
    if (!byte)
      return 0;  // no Windows-1252 form
    out[size++] = *byte;
    i += length;
  }
  // The forbidden characters are ASCII, checked above; what is left is the name's end.
  if (size == 0 || out[size - 1] == '.' || out[size - 1] == ' ')
    return 0;
  return size;
}

std::string_view Windows1252FileNameIn(std::string_view utf8, char* room) {
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return {room, Windows1252FileName(utf8, room)};
  }
  // Plain ASCII is its own Windows-1252 form.
  return IsWindowsFileName(utf8) ? utf8 : std::string_view();
}

std::size_t Utf8Of(std::string_view text, char* buffer) {
  std::size_t size = 0;
  for (const char c : text) {
    const char16_t code = CodeOf(static_cast<unsigned char>(c));
    if (code < 0x80) {
      buffer[size++] = static_cast<char>(code);
    } else if (code < 0x800) {
      buffer[size++] = static_cast<char>(0xC0 | (code >> 6));
      buffer[size++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      buffer[size++] = static_cast<char>(0xE0 | (code >> 12));
      buffer[size++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      buffer[size++] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return size;
}

void AppendUtf8(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  out.resize(start + Utf8Of(text, out.data() + start));
}

bool NtfsNameLess(std::string_view a, std::string_view b) {
  const int byUpper = Compare(a, b, kKeys.upper);
  return byUpper != 0 ? byUpper < 0 : Compare(a, b, kKeys.code) < 0;
}
