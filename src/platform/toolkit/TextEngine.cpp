/*
 * Measures, breaks and draws text with glyphs rasterized from font files. SizedFor is the way in
 * for measuring and drawing: it finds or loads the face for a font's name and weight, then finds
 * or makes that face's data at one pixel height. Glyphs are rasterized on first use and kept
 * there, so even measuring fills the caches. TextWidth and DrawLine add up the same whole-pixel
 * advances, which keeps measured and drawn text equal in width. Text comes in as Windows-1252, one
 * byte per character.
 */
#include "platform/toolkit/TextEngine.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/FontSource.h"

namespace {

// Font files store numbers with the high byte first: 01 02 reads as 258. The caller checks that
// the bytes exist.
std::uint16_t ReadU16(const unsigned char* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t ReadU32(const unsigned char* p) {
  // The casts come before the shifts because a byte promoted to int could overflow when shifted by
  // 24.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The OS/2 table's usWinAscent and usWinDescent, which set a line's height on Windows.
bool WindowsAscentDescent(const std::vector<unsigned char>& file, int faceOffset, int& ascent,
                          int& descent) {
  // Walks the face's table directory: a 12-byte header with the table count at byte 4, then
  // 16-byte entries that start with the tag and hold the table's offset at byte 8. Each length is
  // checked before the read it covers.
  const std::size_t base = static_cast<std::size_t>(faceOffset);
  if (file.size() < base + 12) {
    return false;
  }
  const unsigned tables = ReadU16(file.data() + base + 4);
  for (unsigned i = 0; i < tables; ++i) {
    const std::size_t entry = base + 12 + 16 * static_cast<std::size_t>(i);
    if (file.size() < entry + 16) {
      return false;
    }
    if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(entry),
                   file.begin() + static_cast<std::ptrdiff_t>(entry) + 4, "OS/2")) {
      // Table offsets count from the start of the file, not of the face, also in a font
      // collection.
      const std::size_t offset = ReadU32(file.data() + entry + 8);
      // The last field read takes bytes 76 and 77, so 78 must be there.
      if (file.size() < offset + 78) {
        return false;
      }
      ascent = ReadU16(file.data() + offset + 74);
      descent = ReadU16(file.data() + offset + 76);
      return ascent + descent > 0;
    }
  }
  return false;
}

// Windows-1252 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// One loaded font file. `info` points into the file's bytes, so they must stay in place as long as
// the face is used. `valid` stays false when no usable font was found, and winDescent counts
// downwards as a positive number.
struct TextEngine::Face {
  FontSource::FontBytes bytes;
  stbtt_fontinfo info{};
  bool valid = false;
  int unitsPerEm = 2048;
  int winAscent = 0;
  int winDescent = 0;
};

// One rasterized character: a byte of coverage per pixel, in rows without padding. A blank has no
// coverage but still has an advance.
struct TextEngine::Glyph {
  int advance = 0;
  int left = 0;  // from the pen position
  int top = 0;   // from the baseline (negative: above)
  int width = 0;
  int height = 0;
  std::vector<unsigned char> coverage;
};

// A face at one pixel height, with the glyphs made so far. The face pointer doesn't own;
// TextEngine keeps the face.
struct TextEngine::Sized {
  const Face* face = nullptr;
  int pixelHeight = 0;
  float scale = 0;
  LineMetrics metrics;
  std::unordered_map<char32_t, Glyph> glyphs;

  // Gives the stored glyph or makes it now. The reference stays good while other glyphs are added,
  // since the map doesn't move its elements. A character that the font lacks gets the font's glyph
  // 0.
  const Glyph& GlyphFor(char32_t code) {
    auto found = glyphs.find(code);
    if (found != glyphs.end()) {
      return found->second;
    }
    Glyph glyph;
    if (face->valid) {
      const int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(code));
      int advance = 0;
      int bearing = 0;
      stbtt_GetGlyphHMetrics(&face->info, index, &advance, &bearing);
      // Rounded for each glyph, so positions stay whole pixels: 1139 units at 13 pixels to an em
      // of 2048 is 7.23, thus 7.
      glyph.advance = static_cast<int>(std::lround(advance * scale));
      int x0 = 0;
      int y0 = 0;
      int x1 = 0;
      int y1 = 0;
      stbtt_GetGlyphBitmapBox(&face->info, index, scale, scale, &x0, &y0, &x1, &y1);
      if (x1 > x0 && y1 > y0) {
        glyph.left = x0;
        glyph.top = y0;
        glyph.width = x1 - x0;
        glyph.height = y1 - y0;
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
        stbtt_MakeGlyphBitmap(&face->info, glyph.coverage.data(), glyph.width, glyph.height,
                              glyph.width, scale, scale, index);
      }
    } else {
      // No font at all: keep layout sensible, draw nothing.
      glyph.advance = code == U' ' ? pixelHeight / 4 : pixelHeight / 2;
    }
    return glyphs.emplace(code, std::move(glyph)).first->second;
  }
};

TextEngine::TextEngine(FontSource& fonts) : fonts_(fonts) {}

// Defined here because Face and Sized are complete types only in this file, which destroying their
// owning pointers needs.
TextEngine::~TextEngine() = default;

// Byte 0x80 becomes U+20AC through the table, while 0xE9 is returned unchanged.
char32_t TextEngine::FromWindows1252(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return kHighControls[byte - 0x80];
  }
  return byte;
}

TextEngine::Sized& TextEngine::SizedFor(const TFont& font, int dpi) {
  const int weight = font.Bold() ? FontSource::kBold : FontSource::kRegular;
  // The entry is stored even when loading fails, so a missing font is asked for just once.
  auto& face = faces_[{font.Name(), weight}];
  if (!face) {
    face = std::make_unique<Face>();
    face->bytes = fonts_.FontData(font.Name(), weight);
    if (face->bytes && !face->bytes->empty()) {
      const unsigned char* data = face->bytes->data();
      const int offset = stbtt_GetFontOffsetForIndex(data, 0);
      if (offset >= 0 && stbtt_InitFont(&face->info, data, offset)) {
        face->valid = true;
        const unsigned char* head =
            data + stbtt__find_table(const_cast<unsigned char*>(data),
                                     static_cast<stbtt_uint32>(offset), "head");
        if (head != data) {
          face->unitsPerEm = ReadU16(head + 18);
        }
        // Without usable Windows values the font's general ones serve; there the descent is
        // negative below the baseline, hence the sign change.
        if (!WindowsAscentDescent(*face->bytes, offset, face->winAscent, face->winDescent)) {
          int ascent = 0;
          int descent = 0;
          int gap = 0;
          stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
          face->winAscent = ascent;
          face->winDescent = -descent;
        }
      }
    }
  }
  // The height may come with a minus sign, and at least 1 is kept so that the scale can't be zero.
  const int pixelHeight = std::max(1, std::abs(font.PixelHeight(dpi)));
  // Keyed by the face's address, which stays the same because each face is allocated on its own.
  // Fonts that differ just in colour share an entry.
  auto& sized = sized_[{face.get(), pixelHeight}];
  if (!sized) {
    sized = std::make_unique<Sized>();
    sized->face = face.get();
    sized->pixelHeight = pixelHeight;
    if (face->valid) {
      // The character height is the em: the size without internal leading.
      sized->scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelHeight));
      sized->metrics.ascent = static_cast<int>(std::lround(face->winAscent * sized->scale));
      sized->metrics.descent = static_cast<int>(std::lround(face->winDescent * sized->scale));
    } else {
      sized->metrics.ascent = pixelHeight;
      // A quarter of the height, rounded up: 13 gives 4.
      sized->metrics.descent = (pixelHeight + 3) / 4;
    }
  }
  return *sized;
}

TextEngine::LineMetrics TextEngine::Metrics(const TFont& font, int dpi) {
  return SizedFor(font, dpi).metrics;
}

int TextEngine::TextWidth(const TFont& font, int dpi, std::string_view text) {
  Sized& sized = SizedFor(font, dpi);
  int width = 0;
  for (char c : text) {
    // Without the cast, a signed char above 0x7F would be negative before the conversion.
    width += sized.GlyphFor(FromWindows1252(static_cast<unsigned char>(c))).advance;
  }
  return width;
}

// Splits text at line breaks and, on request, at blanks so that lines fit wrapWidth. There is at
// least one line, even for empty text, and a break at the very end adds an empty line.
std::vector<std::string> TextEngine::Lines(const TFont& font, int dpi, std::string_view text,
                                           int wrapWidth, bool wordWrap) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    // A line ends at a CR or an LF; CR LF and LF CR are one break each, as the system's text
    // drawing breaks lines.
    std::size_t end = text.find_first_of("\r\n", start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!wordWrap) {
      lines.emplace_back(paragraph);
    } else {
      // Greedy filling at blanks; the blank at a break is dropped.
      std::string line;
      bool lineHasWord = false;
      std::size_t pos = 0;
      // The test includes the end position, so an empty paragraph still makes one pass and a
      // trailing blank counts as one before an empty word.
      while (pos <= paragraph.size()) {
        std::size_t blank = paragraph.find(' ', pos);
        if (blank == std::string_view::npos) {
          blank = paragraph.size();
        }
        const std::string_view word = paragraph.substr(pos, blank - pos);
        if (!lineHasWord) {
          line.assign(word);
          lineHasWord = true;
        } else {
          std::string candidate = line + ' ' + std::string(word);
          // With every character 6 pixels wide and a limit of 30, "aa bb cc" gives "aa bb", which
          // is exactly 30, and then "cc". A single word wider than the limit isn't measured or
          // split; it stays whole on its own line.
          if (TextWidth(font, dpi, candidate) <= wrapWidth) {
            line = std::move(candidate);
          } else {
            lines.push_back(line);
            line.assign(word);
          }
        }
        pos = blank + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string_view::npos) {
      break;
    }
    // Two equal characters are two breaks, so "\n\n" leaves an empty line between them, while
    // "\r\n" is skipped as a pair.
    const bool pair = end + 1 < text.size() && text[end + 1] != text[end] &&
                      (text[end + 1] == '\r' || text[end + 1] == '\n');
    start = end + (pair ? 2 : 1);
  }
  return lines;
}

// Draws one line whose top-left corner is x, y. Line breaks aren't handled here, so callers split
// the text with Lines first.
void TextEngine::DrawLine(TCanvas& canvas, const TFont& font, int dpi, int x, int y,
                          std::string_view text) {
  Sized& sized = SizedFor(font, dpi);
  // Glyph tops are relative to the baseline, which lies one ascent below the top of the line.
  const int baseline = y + sized.metrics.ascent;
  int pen = x;
  for (char c : text) {
    const Glyph& glyph = sized.GlyphFor(FromWindows1252(static_cast<unsigned char>(c)));
    if (!glyph.coverage.empty()) {
      canvas.BlendMask(pen + glyph.left, baseline + glyph.top, glyph.coverage.data(), glyph.width,
                       glyph.height, glyph.width, font.Color());
    }
    pen += glyph.advance;
  }
}
