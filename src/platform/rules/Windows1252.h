#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Windows-1252 byte of a Unicode code point, when the code page holds it.
std::optional<char> Windows1252Exact(char32_t code);

// The byte Windows gives a code point that Windows-1252 lacks when it converts without
// WC_NO_BEST_FIT_CHARS: a similar letter or sign ('A' for U+0100, '-' for U+2212, a blank for
// U+2003), or '?' when there is none.
char Windows1252BestFit(char32_t code);

// The Unicode character of a Windows-1252 byte (the five bytes the code page leaves undefined
// stand for the control characters of the same number, as Windows converts them).
char16_t Windows1252Character(unsigned char byte);

// Windows-1252 text as UTF-8, each byte the character Windows1252Character gives it.
std::string Utf8FromWindows1252(std::string_view text);
