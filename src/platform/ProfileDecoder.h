#pragma once

#include <cstddef>
#include <string>

// One character of an INI file as the system's ANSI reading gives it: a Windows-1252 byte or,
// marked with ProfileCharApproximate, the byte that stands in for a character the code page
// lacks (its best-fit letter, or '?'). The system reads a file's structure before it turns the
// text into the code page, so a stand-in is plain text: never a blank, '=', bracket, quote or
// line end, and a name holding one matches no name asked for.
using ProfileChar = char16_t;
using ProfileText = std::u16string;
inline constexpr ProfileChar ProfileCharApproximate = 0x100;

// Turns the bytes of an INI file into ProfileText as they arrive. A file that begins with a
// UTF-8 or UTF-16 byte order mark is decoded; any other file is taken byte for byte.
class ProfileDecoder {
 public:
  // Appends the text of `size` more bytes to `text`.
  void Feed(const char* bytes, std::size_t size, ProfileText& text);
  // Appends what the end of the file completes.
  void Finish(ProfileText& text);

 private:
  enum class Form { Undecided, Bytes, Utf8, Utf16Le, Utf16Be };

  void Decide(bool atEnd, ProfileText& text);
  void TakeUtf8(unsigned char byte, ProfileText& text);
  bool ContinueUtf8(unsigned char byte, ProfileText& text);
  void StartUtf8(unsigned char byte, ProfileText& text);
  void TakeUtf16(unsigned char byte, ProfileText& text);
  void Emit(char32_t code, ProfileText& text);

  Form form_ = Form::Undecided;
  std::string start_;  // bytes held back until the mark is known
  // A character that is only partly read.
  char32_t code_ = 0;
  int missing_ = 0;    // UTF-8 continuation bytes still expected
  int unitBytes_ = 0;  // bytes of the current UTF-16 unit read so far
  unsigned char lowByte_ = 0;
  char16_t highSurrogate_ = 0;
  unsigned char lower_ = 0x80, upper_ = 0xBF;  // where the next UTF-8 continuation byte lies
};
