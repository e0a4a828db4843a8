#include "platform/rules/IniParser.h"

#include <algorithm>
#include <vector>

#include "platform/rules/ProfileDecoder.h"
#include "platform/rules/TextCase.h"
#include "platform/seams/FileSystem.h"
#include "platform/seams/ProfileReader.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Besides blanks and tabs, vertical tabs, form feeds and the DOS end-of-file mark are trimmed
// from names and values.
bool IsBlank(ProfileChar c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}
bool IsLineEnd(ProfileChar c) {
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
// they are inside it, so a run of blanks of any length costs no more than the limit. It is kept
// in the code page; whether a stand-in for a character the code page lacks came in is noted.
class TrimmedText {
 public:
  void Reset(std::size_t limit) {
    limit_ = limit;
    kept_.clear();
    blanksKept_.clear();
    length_ = 0;
    blanks_ = 0;
    first_ = last_ = '\0';
    approximate_ = false;
  }

  void Add(ProfileChar c) {
    if (IsBlank(c)) {
      if (length_ == 0)
        return;
      ++blanks_;
      if (kept_.size() + blanksKept_.size() < limit_)
        blanksKept_ += static_cast<char>(c);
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
      kept_ += static_cast<char>(c & 0xFF);
    if (c & ProfileCharApproximate)
      approximate_ = true;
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
  ProfileChar First() const { return first_; }
  ProfileChar Last() const { return last_; }
  // True when a stand-in came in: such a name matches no name asked for.
  bool Approximate() const { return approximate_; }

 private:
  std::size_t limit_ = 0;
  std::string kept_;
  std::string blanksKept_;
  std::size_t length_ = 0;
  std::size_t blanks_ = 0;
  ProfileChar first_ = '\0', last_ = '\0';
  bool approximate_ = false;
};

}  // namespace

using SectionKeys = IniParser::SectionKeys;

// One pass over a file, line by line.
class IniParser::Scan {
 public:
  // Lines before the first header form a nameless section of their own.
  Scan(std::string_view section, std::optional<std::string_view> key)
      : section_(Trimmed(section)),
        key_(key ? std::optional(Trimmed(*key)) : std::nullopt),
        inSection_(section_.empty()) {}
  // Collects every key of the section, up to `most` bytes of names and values.
  Scan(std::string_view section, SectionKeys& keys, std::size_t most)
      : section_(Trimmed(section)), inSection_(section_.empty()), keys_(&keys), most_(most) {}

  void Run(ByteStream& stream) {
    ProfileDecoder decoder;
    std::vector<char> bytes(kChunk);
    ProfileText text;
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
  bool overflow = false;

 private:
  enum class State { LineStart, Name, ValueStart, Value, Skip };

  void Take(ProfileChar c) {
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
          name_.Reset(keys_ ? CollectedNameLength + 1 : key_ ? key_->size() + 1 : 1);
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
    headerUnmatchable_ = true;
  }

  // The section's name runs up to the line's last ']'.
  void Header(ProfileChar c) {
    if (c == ']') {
      headerClosed_ = true;
      headerUnmatchable_ = !headerText_.Whole() || headerText_.Approximate();
      headerName_ = headerText_.Kept();
    }
    AddToName(headerText_, headerEnded_, c);
  }

  // Names end at their first NUL; what follows it up to the '=' or ']' is no part of them.
  static void AddToName(TrimmedText& text, bool& ended, ProfileChar c) {
    if (ended)
      return;
    if (c == '\0') {
      text.End();
      ended = true;
      return;
    }
    text.Add(c);
  }

  void Name(ProfileChar c) {
    if (c != '=') {
      AddToName(name_, nameEnded_, c);
      return;
    }
    state_ = State::Skip;
    if (keys_) {
      if (Collectable()) {
        value_.Reset(MaxProfileValueLength + 1);
        valueEnded_ = false;
        state_ = State::ValueStart;
      }
    } else if (!key_) {
      // A key listing names the entry; a nameless one ends the list at its start, so when no
      // key came before it, the section holds none.
      if (name_.Length() == 0)
        done_ = true;
      else
        namesKey_ = name_.First() != ';';
    } else if (NameIsKey()) {
      value_.Reset(MaxProfileValueLength + 1);
      valueEnded_ = false;
      state_ = State::ValueStart;
    }
  }

  // A name that Find could be asked for and that no line before has given.
  bool Collectable() {
    if (!name_.Whole() || name_.Approximate())
      return false;
    collected_.assign(name_.Kept());
    for (char& c : collected_) {
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    }
    return keys_->find(collected_) == keys_->end();
  }

  void Keep(std::optional<std::string> found) {
    used_ += collected_.size() + (found ? found->size() : 0);
    if (used_ > most_) {
      overflow = true;
      done_ = true;
      return;
    }
    keys_->emplace(collected_, std::move(found));
  }

  bool NameIsKey() const {
    return name_.Whole() && !name_.Approximate() && SameTextAscii(name_.Kept(), *key_);
  }

  // A value ends at its first NUL; its quotes are looked for in what comes before.
  void Value(ProfileChar c) {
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
        inSection_ = !headerUnmatchable_ && SameTextAscii(headerName_, section_);
      }
    } else if (namesKey_) {
      hasKeys = true;
      done_ = true;
    } else if (keys_ && (state_ == State::ValueStart || state_ == State::Value)) {
      Keep(FinishValue());
    } else if (keys_ && state_ == State::Name) {
      if (Collectable())
        Keep(std::nullopt);
    } else if (state_ == State::ValueStart || state_ == State::Value) {
      value = FinishValue();
      done_ = true;
    } else if (state_ == State::Name && key_ && NameIsKey()) {
      done_ = true;  // the name alone is the key, without a value: it reads as absent
    }
    state_ = State::LineStart;
    header_ = false;
    namesKey_ = false;
  }

  std::string FinishValue() const {
    std::string_view text = value_.Kept();
    const ProfileChar first = value_.First();
    if (value_.Length() >= 2 && (first == '"' || first == '\'') && value_.Last() == first) {
      // As the system reads it: what follows the opening quote, the closing one included, is cut
      // to the buffer; then, when all of it fitted beside the terminator, its last character
      // goes. That is the closing quote, except for a value of exactly the buffer's length
      // between its quotes, whose closing quote did not fit: that value loses its own last one.
      const std::size_t rest = value_.Length() - 1;
      std::size_t copied = std::min(rest, MaxProfileValueLength);
      if (MaxProfileValueLength + 1 >= rest)
        --copied;
      text = text.substr(1, copied);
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
  bool headerUnmatchable_ = true;
  std::string headerName_;
  SectionKeys* keys_ = nullptr;
  std::size_t most_ = 0;
  std::size_t used_ = 0;
  std::string collected_;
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

std::optional<IniParser::SectionKeys> IniParser::Collect(ByteStream& stream, std::size_t most) {
  SectionKeys keys;
  Scan scan(section_, keys, most);
  scan.Run(stream);
  if (scan.overflow)
    return std::nullopt;
  return keys;
}
