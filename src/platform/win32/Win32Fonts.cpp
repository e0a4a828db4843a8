/*
 * Fetches the font file bytes behind a family name through GDI. FontData looks in its cache, then
 * has ReadFont select each name from Candidates into a memory DC and read the file of the font GDI
 * mapped it to. A first pass takes only fonts whose face name matches the name asked for; a second
 * accepts GDI's own choice. The result, found or not, is cached by folded name and weight.
 */
#include "platform/win32/Win32Fonts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 can be as plain char.
std::string Folded(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

// For example, 't', 't', 'c', 'f' gives 0x66637474.
constexpr DWORD TableTag(char a, char b, char c, char d) {
  // GetFontData takes the tag's bytes in file order inside a little-endian DWORD.
  return static_cast<DWORD>(static_cast<unsigned char>(a)) |
         static_cast<DWORD>(static_cast<unsigned char>(b)) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(c)) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(d)) << 24;
}

bool IsSfnt(const std::vector<unsigned char>& data) {
  if (data.size() < 12)
    return false;
  // The version is big-endian, unlike the tags above: the bytes 4F 54 54 4F read as 0x4F54544F.
  const std::uint32_t version = static_cast<std::uint32_t>(data[0]) << 24 |
                                static_cast<std::uint32_t>(data[1]) << 16 |
                                static_cast<std::uint32_t>(data[2]) << 8 | data[3];
  return version == 0x00010000u || version == 0x74727565u /* true */ ||
         version == 0x4F54544Fu /* OTTO */;
}

class ScreenDc {
 public:
  ScreenDc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_)
      DeleteDC(dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Holds a font selected in a DC that must outlive it. The destructor puts the previous font back
// first, since a GDI font must not be deleted while selected.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const std::string& family, int weight) : dc_(dc) {
    // A negative height asks for the em height; the size has no effect on the file bytes read
    // later.
    font_ = CreateFontA(-32, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    if (font_)
      previous_ = SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    if (previous_)
      SelectObject(dc_, previous_);
    if (font_)
      DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  bool Ok() const { return font_ && previous_; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The data of the font that GDI picks for `family`; empty when it is no single TrueType file,
// or (unless `anyFace`) when GDI picked another family.
std::vector<unsigned char> ReadFont(HDC dc, const std::string& family, int weight, bool anyFace) {
  SelectedFont font(dc, family, weight);
  if (!font.Ok())
    return {};
  // CreateFontA also succeeds for a family that is not installed, so only the selected face's name
  // shows what GDI picked.
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  if (!anyFace && Folded(face) != Folded(family))
    return {};
  // A face inside a collection has no file of its own.
  if (GetFontData(dc, TableTag('t', 't', 'c', 'f'), 0, nullptr, 0) != GDI_ERROR)
    return {};
  // Table 0 means the whole file, and a null buffer asks only for its size.
  const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0)
    return {};
  std::vector<unsigned char> data(size);
  if (GetFontData(dc, 0, 0, data.data(), size) != size || !IsSfnt(data))
    return {};
  return data;
}

}  // namespace

// The family itself stays first: FontData takes every later index for a substitute.
std::vector<std::string> Win32Fonts::Candidates(std::string_view family) {
  const std::string folded = Folded(family);
  std::vector<std::string> names{std::string(family)};
  if (folded == "ms sans serif")
    names.insert(names.end(), {"Microsoft Sans Serif", "Tahoma", "Arial", "Liberation Sans"});
  else if (folded == "arial black")
    names.insert(names.end(), {"Arial", "Liberation Sans", "Tahoma"});
  else if (folded != "arial")
    names.insert(names.end(), {"Arial", "Liberation Sans", "Tahoma"});
  else
    names.insert(names.end(), {"Liberation Sans", "Tahoma"});
  return names;
}

FontSource::FontBytes Win32Fonts::FontData(std::string_view family, int weight) {
  const auto key = std::make_pair(Folded(family), weight);
  if (auto cached = cache_.find(key); cached != cache_.end())
    return cached->second;

  ScreenDc dc;
  FontBytes found;
  if (dc.Get()) {
    const std::vector<std::string> names = Candidates(family);
    // A substitute for Arial Black is drawn as heavy as it can be.
    const bool black = Folded(family) == "arial black";
    // Every name gets its exact try before any inexact one, so an installed Tahoma wins over
    // whatever GDI would put in place of "MS Sans Serif".
    for (std::size_t pass = 0; pass < 2 && !found; ++pass) {
      for (std::size_t i = 0; i < names.size() && !found; ++i) {
        // Arial Black at weight 400 is asked for at 400, then Arial at 900.
        const int substituteWeight = black && i > 0 ? FW_BLACK : weight;
        std::vector<unsigned char> data = ReadFont(dc.Get(), names[i], substituteWeight, pass > 0);
        if (!data.empty())
          found = std::make_shared<const std::vector<unsigned char>>(std::move(data));
      }
    }
  }
  // The key keeps the caller's weight, even where a substitute was loaded at another; a null
  // result is stored too, which spares repeating a failed search.
  cache_[key] = found;
  return found;
}
