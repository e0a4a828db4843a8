#pragma once

#include <optional>

// The Windows-1252 byte of a Unicode code point, when the code page holds it.
std::optional<char> Windows1252Exact(char32_t code);

// The byte Windows gives a code point that Windows-1252 lacks when it converts without
// WC_NO_BEST_FIT_CHARS: a similar letter or sign ('A' for U+0100, '-' for U+2212, a blank for
// U+2003), or '?' when there is none.
char Windows1252BestFit(char32_t code);
