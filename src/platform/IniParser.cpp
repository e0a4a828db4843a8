#include "platform/IniParser.h"

#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProfileDecoder.h"
#include "platform/ProfileReader.h"
#include "platform/TextCase.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Besides blanks and tabs, vertical tabs, form feeds and the DOS end-of-file mark are trimmed
// from names and values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Text trimmed of blanks and tabs at both ends as it arrives one character at a time, keeping
// at most `limit` characters of it. Blanks count as text only once a later character shows
// they are inside it, so a run of blanks of any length costs no more than the limit.
class TrimmedText {
 public:
  void Reset(std::size_t limit) {
    limit_ = limit;
    kept_.clear();
    blanksKept_.clear();
    length_ = 0;
    blanks_ = 0;
    first_ = last_ = '\0';
  }

  void Add(char c) {
    if (IsBlank(c)) {
      if (length_ == 0)
        return;
      ++blanks_;
      if (kept_.size() + blanksKept_.size() < limit_)
        blanksKept_ += c;
      return;
    }
    if (blanks_ > 0) {
      length_ += blanks_;
      kept_ += blanksKept_;
      blanks_ = 0;
      blanksKept_.clear();
    }
    if (length_++ == 0)
      first_ = c;
    if (kept_.size() < limit_)
      kept_ += c;
    last_ = c;
  }

  // Ends the text here: the blanks added last belong to it, as a later character would show.
  void End() {
    if (blanks_ == 0)
      return;
    length_ += blanks_;
    kept_ += blanksKept_;
    blanks_ = 0;
    blanksKept_.clear();
    last_ = ' ';
  }

  std::size_t Length() const { return length_; }
  // True when nothing of the text was left out.
  bool Whole() const { return length_ == kept_.size(); }
  const std::string& Kept() const { return kept_; }
  char First() const { return first_; }
  char Last() const { return last_; }

 private:
  std::size_t limit_ = 0;
  std::string kept_;
  std::string blanksKept_;
  std::size_t length_ = 0;
  std::size_t blanks_ = 0;
  char first_ = '\0', last_ = '\0';
};

}  // namespace

// One pass over a file, line by line.
class IniParser::Scan {
 public:
  // Lines before the first header form a nameless section of their own.
  Scan(std::string_view section, std::optional<std::string_view> key)
      : section_(Trimmed(section)),
        key_(key ? std::optional(Trimmed(*key)) : std::nullopt),
        inSection_(section_.empty()) {}

  void Run(ByteStream& stream) {
    ProfileDecoder decoder;
    std::vector<char> bytes(kChunk);
    std::string text;
    text.reserve(kChunk);
    while (!done_) {
      const std::size_t count = stream.Read(bytes.data(), bytes.size());
      text.clear();
      if (count == 0)
        decoder.Finish(text);
      else
        decoder.Feed(bytes.data(), count, text);
      for (std::size_t i = 0; i < text.size() && !done_; ++i)
        Take(text[i]);
      if (count == 0)
        break;
    }
    if (!done_)
      EndLine();
  }

  bool hasKeys = false;
  std::optional<std::string> value;

 private:
  enum class State { LineStart, Name, ValueStart, Value, Skip };

  void Take(char c) {
    if (IsLineEnd(c)) {
      EndLine();
      return;
    }
    // A line opened by '[' is a header only if a ']' follows; until the line ends it is also
    // read as a key, which it is when no ']' comes.
    if (header_)
      Header(c);
    switch (state_) {
      case State::LineStart:
        if (IsBlank(c))
          return;
        if (c == '[')
          StartHeader();
        if (inSection_) {
          name_.Reset(key_ ? key_->size() + 1 : 1);
          nameEnded_ = false;
          state_ = State::Name;
          Name(c);
        } else {
          state_ = State::Skip;
        }
        return;
      case State::Name:
        Name(c);
        return;
      case State::ValueStart:
        if (IsBlank(c))
          return;
        state_ = State::Value;
        [[fallthrough]];
      case State::Value:
        Value(c);
        return;
      case State::Skip:
        return;
    }
  }

  void StartHeader() {
    header_ = true;
    headerEnded_ = false;
    headerText_.Reset(section_.size() + 1);
    headerClosed_ = false;
    headerTooLong_ = true;
  }

  // The section's name runs up to the line's last ']'.
  void Header(char c) {
    if (c == ']') {
      headerClosed_ = true;
      headerTooLong_ = !headerText_.Whole();
      headerName_ = headerText_.Kept();
    }
    AddToName(headerText_, headerEnded_, c);
  }

  // Names end at their first NUL; what follows it up to the '=' or ']' is no part of them.
  static void AddToName(TrimmedText& text, bool& ended, char c) {
    if (ended)
      return;
    if (c == '\0') {
      text.End();
      ended = true;
      return;
    }
    text.Add(c);
  }

  void Name(char c) {
    if (c != '=') {
      AddToName(name_, nameEnded_, c);
      return;
    }
    if (name_.Length() == 0 && !(key_ && key_->empty())) {
      state_ = State::Skip;  // "=value" names no key in a listing, but is read by an empty name
    } else if (!key_) {
      namesKey_ = name_.First() != ';';
      state_ = State::Skip;
    } else if (name_.Whole() && SameTextAscii(name_.Kept(), *key_)) {
      value_.Reset(MaxProfileValueLength + 1);
      valueEnded_ = false;
      state_ = State::ValueStart;
    } else {
      state_ = State::Skip;
    }
  }

  // A value ends at its first NUL; its quotes are looked for in what comes before.
  void Value(char c) {
    if (valueEnded_)
      return;
    if (c == '\0') {
      value_.End();
      valueEnded_ = true;
      return;
    }
    value_.Add(c);
  }

  void EndLine() {
    if (header_ && headerClosed_) {
      if (inSection_) {
        done_ = true;  // later sections of the same name are not searched
      } else {
        inSection_ = !headerTooLong_ && SameTextAscii(headerName_, section_);
      }
    } else if (namesKey_) {
      hasKeys = true;
      done_ = true;
    } else if (state_ == State::ValueStart || state_ == State::Value) {
      value = FinishValue();
      done_ = true;
    }
    state_ = State::LineStart;
    header_ = false;
    namesKey_ = false;
  }

  std::string FinishValue() const {
    std::string_view text = value_.Kept();
    const char first = value_.First();
    if (value_.Length() >= 2 && (first == '"' || first == '\'') && value_.Last() == first) {
      text.remove_prefix(1);
      if (value_.Length() - 2 < text.size())
        text = text.substr(0, value_.Length() - 2);
    }
    if (text.size() > MaxProfileValueLength)
      text = text.substr(0, MaxProfileValueLength);
    return std::string(text);
  }

  std::string_view section_;
  std::optional<std::string_view> key_;
  State state_ = State::LineStart;
  bool inSection_ = false;
  bool done_ = false;
  TrimmedText name_;
  bool nameEnded_ = false;
  TrimmedText value_;
  bool valueEnded_ = false;
  bool namesKey_ = false;  // the line names a key, unless it turns out to be a header
  bool header_ = false;
  TrimmedText headerText_;
  bool headerEnded_ = false;
  bool headerClosed_ = false;
  bool headerTooLong_ = true;
  std::string headerName_;
};

IniParser::IniParser(std::string_view section) : section_(section) {}

bool IniParser::HasKeys(ByteStream& stream) {
  // A key listing compares the section's name untrimmed, so blanks around it match nothing.
  if (Trimmed(section_).size() != section_.size())
    return false;
  Scan scan(section_, std::nullopt);
  scan.Run(stream);
  return scan.hasKeys;
}

std::optional<std::string> IniParser::Find(ByteStream& stream, std::string_view key) {
  Scan scan(section_, key);
  scan.Run(stream);
  return scan.value;
}
