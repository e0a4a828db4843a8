// Prints, as rows of the program's best-fit table, every UTF-16 unit outside Windows-1252 that
// the system converts to a byte other than '?' when it may use best-fit characters.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace {

// Whether the code page holds `unit` itself: it converts there and back unchanged.
bool InCodePage(wchar_t unit, char byte) {
  wchar_t back = 0;
  return MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &byte, 1, &back, 1) == 1 && back == unit;
}

}  // namespace

int main() {
  int column = 0;
  for (unsigned code = 1; code <= 0xFFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF)
      continue;
    const wchar_t unit = static_cast<wchar_t>(code);
    char byte = 0;
    if (WideCharToMultiByte(1252, 0, &unit, 1, &byte, 1, nullptr, nullptr) != 1)
      continue;
    if (byte == '?' || InCodePage(unit, byte))
      continue;
    std::printf("%s{0x%04X, 0x%02X},", column == 0 ? "    " : " ", code,
                static_cast<unsigned char>(byte));
    if (++column == 6) {
      std::printf("\n");
      column = 0;
    }
  }
  if (column != 0)
    std::printf("\n");
}
