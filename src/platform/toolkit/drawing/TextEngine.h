#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/drawing/Font.h"

class FontSource;
class TCanvas;

// Measures and draws single-byte Windows-1252 text with antialiasing, glyphs cached per face and
// pixel height.
class TextEngine {
 public:
  explicit TextEngine(FontSource& fonts);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  struct LineMetrics {
    int ascent = 0;   // baseline below the line's top
    int descent = 0;  // below the baseline
    int Height() const { return ascent + descent; }
  };

  LineMetrics Metrics(const TFont& font, int dpi);
  // Width in pixels of one line of text.
  int TextWidth(const TFont& font, int dpi, std::string_view text);
  // The lines the text is set in: broken at line breaks, and with `wrapWidth` at blanks so that
  // each line fits (a word wider than that stays whole on its own line).
  std::vector<std::string> Lines(const TFont& font, int dpi, std::string_view text, int wrapWidth,
                                 bool wordWrap);
  // Draws one line with its top-left at (x, y).
  void DrawLine(TCanvas& canvas, const TFont& font, int dpi, int x, int y, std::string_view text);

  // The Unicode code point that a Windows-1252 byte stands for.
  static char32_t FromWindows1252(unsigned char byte);

 private:
  struct Face;
  struct Glyph;
  struct Sized;
  Sized& SizedFor(const TFont& font, int dpi);

  FontSource& fonts_;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
  std::map<std::pair<const Face*, int>, std::unique_ptr<Sized>> sized_;
};
