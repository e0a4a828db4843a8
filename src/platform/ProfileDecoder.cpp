#include "platform/ProfileDecoder.h"

#include "platform/Windows1252.h"

namespace {

constexpr ProfileChar kUnknown = ProfileCharApproximate | '?';

ProfileChar Exact(unsigned char byte) {
  return byte;
}

}  // namespace

void ProfileDecoder::Feed(const char* bytes, std::size_t size, ProfileText& text) {
  std::size_t i = 0;
  while (form_ == Form::Undecided && i < size) {
    start_ += bytes[i++];
    Decide(false, text);
  }
  if (form_ == Form::Bytes) {
    const auto* plain = reinterpret_cast<const unsigned char*>(bytes);
    text.append(plain + i, plain + size);
    return;
  }
  if (form_ == Form::Utf8) {
    for (; i < size; ++i)
      TakeUtf8(static_cast<unsigned char>(bytes[i]), text);
  } else {
    for (; i < size; ++i)
      TakeUtf16(static_cast<unsigned char>(bytes[i]), text);
  }
}

void ProfileDecoder::Finish(ProfileText& text) {
  if (form_ == Form::Undecided)
    Decide(true, text);
  // A character cut off by the end of the file.
  if (missing_ > 0 || unitBytes_ > 0 || highSurrogate_ != 0)
    text += kUnknown;
  missing_ = unitBytes_ = 0;
  highSurrogate_ = 0;
}

void ProfileDecoder::Decide(bool atEnd, ProfileText& text) {
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(start_[i]); };
  const std::size_t n = start_.size();
  if (n >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    form_ = Form::Utf16Le;
  } else if (n >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    form_ = Form::Utf16Be;
  } else if (n >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    form_ = Form::Utf8;
  } else {
    // Still the start of a possible mark: wait for more bytes unless the file ends.
    const bool maybeUtf16 = n == 1 && (byte(0) == 0xFF || byte(0) == 0xFE);
    const bool maybeUtf8 = byte(0) == 0xEF && (n == 1 || (n == 2 && byte(1) == 0xBB));
    if (!atEnd && (maybeUtf16 || maybeUtf8))
      return;
    form_ = Form::Bytes;
    for (char c : start_)
      text += Exact(static_cast<unsigned char>(c));
  }
  start_.clear();
}

void ProfileDecoder::TakeUtf8(unsigned char byte, ProfileText& text) {
  if (missing_ > 0 && ContinueUtf8(byte, text))
    return;
  StartUtf8(byte, text);
}

// True when `byte` continues the character being read.
bool ProfileDecoder::ContinueUtf8(unsigned char byte, ProfileText& text) {
  if ((byte & 0xC0) != 0x80) {
    // The sequence broke off: what was read of it is one '?', the byte starts afresh.
    missing_ = 0;
    text += kUnknown;
    return false;
  }
  const bool fits = byte >= lower_ && byte <= upper_;
  lower_ = 0x80, upper_ = 0xBF;
  if (!fits) {
    // A continuation that this start cannot take is part of the bad character.
    missing_ = 0;
    text += kUnknown;
    return true;
  }
  code_ = (code_ << 6) | (byte & 0x3F);
  if (--missing_ == 0)
    Emit(code_, text);
  return true;
}

void ProfileDecoder::StartUtf8(unsigned char byte, ProfileText& text) {
  // The second byte's range rules out overlong forms, surrogates and codes past U+10FFFF.
  lower_ = 0x80, upper_ = 0xBF;
  if (byte < 0x80) {
    text += Exact(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1F, missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0F, missing_ = 2;
    if (byte == 0xE0)
      lower_ = 0xA0;
    else if (byte == 0xED)
      upper_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07, missing_ = 3;
    if (byte == 0xF0)
      lower_ = 0x90;
    else if (byte == 0xF4)
      upper_ = 0x8F;
  } else {
    text += kUnknown;
  }
}

// Two bytes a unit.
void ProfileDecoder::TakeUtf16(unsigned char byte, ProfileText& text) {
  if (unitBytes_ == 0) {
    lowByte_ = byte;
    unitBytes_ = 1;
    return;
  }
  unitBytes_ = 0;
  const char16_t unit = form_ == Form::Utf16Le ? static_cast<char16_t>(lowByte_ | (byte << 8))
                                               : static_cast<char16_t>((lowByte_ << 8) | byte);
  if (highSurrogate_ != 0) {
    const char16_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Emit(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), text);
      return;
    }
    text += kUnknown;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF)
    highSurrogate_ = unit;
  else if (unit >= 0xDC00 && unit <= 0xDFFF)
    text += kUnknown;
  else
    Emit(unit, text);
}

void ProfileDecoder::Emit(char32_t code, ProfileText& text) {
  // A character beyond the 16-bit range is two UTF-16 units on its way to the code page: "??".
  if (code > 0xFFFF && code <= 0x10FFFF)
    text += kUnknown;
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0xFFFF) {
    text += kUnknown;
  } else if (const std::optional<char> exact = Windows1252Exact(code)) {
    text += Exact(static_cast<unsigned char>(*exact));
  } else {
    text += ProfileCharApproximate | static_cast<unsigned char>(Windows1252BestFit(code));
  }
}
