#pragma once

#include <cstddef>
#include <string>

// Turns the bytes of an INI file into single-byte Windows-1252 text as they arrive. A file that
// begins with a UTF-8 or UTF-16 byte order mark is decoded (characters outside Windows-1252
// become '?'); any other file is taken byte for byte.
class ProfileDecoder {
 public:
  // Appends the text of `size` more bytes to `text`.
  void Feed(const char* bytes, std::size_t size, std::string& text);
  // Appends what the end of the file completes.
  void Finish(std::string& text);

 private:
  enum class Form { Undecided, Bytes, Utf8, Utf16Le, Utf16Be };

  void Decide(bool atEnd, std::string& text);
  void TakeUtf8(unsigned char byte, std::string& text);
  bool ContinueUtf8(unsigned char byte, std::string& text);
  void StartUtf8(unsigned char byte, std::string& text);
  void TakeUtf16(unsigned char byte, std::string& text);
  void Emit(char32_t code, std::string& text);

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

// The Windows-1252 character for a Unicode code point, '?' when it has none.
char ToWindows1252(char32_t code);
