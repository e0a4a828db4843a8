#include "platform/posix/WinePrefixHive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "platform/posix/CheckedReplace.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileTree.h"
#include "platform/posix/RegFileWrite.h"
#include "platform/posix/WineRegExchange.h"
#include "platform/posix/WineServerLock.h"
#include "platform/rules/Windows1252.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDepth = 512;

std::string Folded(const WineKeyPath& path) {
  std::u16string joined;
  for (const std::u16string& part : path) {
    if (!joined.empty())
      joined += u'\\';
    for (char16_t c : part)
      joined += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  }
  return Utf8FromUtf16(joined);
}

// Whether the key `a` comes before `b` in Wine's order (each a Folded path): name by name.
bool FoldedBefore(std::string_view a, std::string_view b) {
  while (true) {
    const std::size_t cutA = a.find('\\');
    const std::size_t cutB = b.find('\\');
    const std::string_view nameA = a.substr(0, cutA);
    const std::string_view nameB = b.substr(0, cutB);
    if (nameA != nameB)
      return nameA < nameB;
    if (cutA == std::string_view::npos || cutB == std::string_view::npos)
      return cutA == std::string_view::npos && cutB != std::string_view::npos;
    a.remove_prefix(cutA + 1);
    b.remove_prefix(cutB + 1);
  }
}

// The folded path of a key line's text when it needs no reading of escapes: ASCII, and every
// backslash one of the doubled ones that set names apart. Nothing otherwise.
std::optional<std::string> PlainFolded(std::string_view written) {
  std::string folded;
  folded.reserve(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (static_cast<unsigned char>(c) >= 0x80)
      return std::nullopt;
    if (c == '\\') {
      if (i + 1 >= written.size() || written[i + 1] != '\\')
        return std::nullopt;
      ++i;
      // Empty names (doubled separators, outer ones) are dropped, as when the path is read.
      if (!folded.empty() && folded.back() != '\\')
        folded += '\\';
      continue;
    }
    folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!folded.empty() && folded.back() == '\\')
    folded.pop_back();
  return folded;
}

// The current time as Wine stamps a key: Unix seconds and the hundreds of nanoseconds past them.
std::pair<long long, unsigned> Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<long long>(now.tv_sec), static_cast<unsigned>(now.tv_nsec / 100)};
}

}  // namespace

std::u16string UnicodeFromAnsi(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (char c : text)
    units += Windows1252Character(static_cast<unsigned char>(c));
  return units;
}

std::string AnsiFromUnicode(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    const std::optional<char> exact = Windows1252Exact(code);
    out += exact ? *exact : Windows1252BestFit(code);
  }
  return out;
}

namespace {

bool TextType(std::uint32_t type) {
  return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz;
}

}  // namespace

RegistryValue AnsiValue(const WineRegValue& stored) {
  RegistryValue value{stored.type, stored.data};
  if (!TextType(stored.type))
    return value;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < stored.data.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(stored.data[i]) |
                                   (static_cast<unsigned char>(stored.data[i + 1]) << 8));
  }
  value.data = AnsiFromUnicode(units);
  return value;
}

WineRegValue StoredValue(std::string_view name, const RegistryValue& value) {
  WineRegValue stored{UnicodeFromAnsi(name), value.type, value.data};
  if (TextType(value.type)) {
    stored.data.clear();
    for (char16_t unit : UnicodeFromAnsi(value.data)) {
      stored.data += static_cast<char>(unit & 0xFF);
      stored.data += static_cast<char>(unit >> 8);
    }
  }
  return stored;
}

WinePrefixHive::Snapshot ScanWineRegistry(std::string text, const std::string& fileName) {
  WinePrefixHive::Snapshot file;
  bool archSeen = false;
  WineRegEvents events;
  events.arch = [&](WineArch arch) {
    file.arch = arch;
    archSeen = true;
  };
  events.keyText = [&](std::string_view written, std::size_t offset, std::size_t line) {
    if (!file.sections.empty())
      file.sections.back().end = offset;
    std::optional<std::string> folded = PlainFolded(written);
    if (!folded)
      folded = Folded(ParseWineKeyName(written, fileName + ", line " + std::to_string(line)));
    WinePrefixHive::Section section{std::move(*folded), offset, offset, line};
    // A key written twice is read from its first section; it is never rewritten (see Find).
    if (!file.byPath.emplace(section.folded, file.sections.size()).second)
      file.byPath[section.folded] = static_cast<std::size_t>(-1);
    file.sections.push_back(std::move(section));
    return false;
  };
  WineRegReader reader(fileName, std::move(events));
  reader.Feed(text);
  const std::size_t length = reader.Finish();
  if (!file.sections.empty())
    file.sections.back().end = length;
  (void)archSeen;
  file.text = std::move(text);
  return file;
}

// A handle on a key's path: each call finds the key in the file as it is then.
class WinePrefixHive::Key : public RegistryKey {
 public:
  Key(WinePrefixHive& hive, std::string path) : hive_(hive), path_(std::move(path)) {}

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    return hive_.Query(path_, name);
  }
  bool SetValue(std::string_view name, const RegistryValue& value) override {
    return hive_.Write(path_, false, {StoredValue(name, value)});
  }

 private:
  WinePrefixHive& hive_;
  std::string path_;
};

WinePrefixHive::WinePrefixHive(fs::path prefix, WineCommand wine)
    : prefix_(std::move(prefix)), wine_(std::move(wine)) {}

WinePrefixHive::~WinePrefixHive() = default;

WinePrefixHive::Snapshot& WinePrefixHive::Current() {
  const fs::path file = File();
  std::optional<OpenedRegFile> opened = OpenRegFile(file);
  if (!opened)
    throw RegistryFileError("Registry file '" + file.string() + "': it does not exist");
  if (current_ && current_->stamp == opened->stamp)
    return *current_;
  Snapshot read = ScanWineRegistry(ReadRegFile(*opened, file), file.string());
  read.stamp = opened->stamp;
  read.mode = opened->mode;
  current_ = std::move(read);
  // Once the server is gone it has saved everything written through it.
  if (!pending_.empty() && !WineServerRunning(prefix_))
    pending_.clear();
  return *current_;
}

WineArch WinePrefixHive::Arch() {
  return Current().arch;
}

WineKeyPath WinePrefixHive::FileKeyPath(std::string_view path) {
  WineKeyPath parts;
  for (const std::string& part : SplitKeyPath(path))
    parts.push_back(UnicodeFromAnsi(part));
  const bool software = !parts.empty() && SameWineName(parts[0], u"Software");
  const bool shared = parts.size() > 1 && (SameWineName(parts[1], u"Wow6432Node") ||
                                           SameWineName(parts[1], u"Classes"));
  if (Arch() == WineArch::Win64 && software && !shared)
    parts.insert(parts.begin() + 1, u"Wow6432Node");
  return parts;
}

std::optional<std::size_t> WinePrefixHive::Find(const Snapshot& file,
                                                const WineKeyPath& path) const {
  const auto found = file.byPath.find(Folded(path));
  if (found == file.byPath.end())
    return std::nullopt;
  return found->second;
}

bool WinePrefixHive::Exists(const Snapshot& file, const WineKeyPath& path) const {
  if (path.empty() || Find(file, path))
    return true;
  // A key with subkeys and no values has no lines of its own.
  const std::string below = Folded(path) + "\\";
  for (const Section& section : file.sections) {
    if (section.folded.starts_with(below))
      return true;
  }
  for (const auto& [key, values] : pending_) {
    if (key == Folded(path) || key.starts_with(below))
      return true;
  }
  return false;
}

const std::vector<WineRegValue>& WinePrefixHive::ValuesOf(Snapshot& file, std::size_t section) {
  if (const auto found = file.parsed.find(section); found != file.parsed.end())
    return found->second;
  std::vector<WineRegValue> values;
  const Section& key = file.sections[section];
  WineRegEvents events;
  events.value = [&values](WineRegValue value, std::size_t, std::size_t) {
    values.push_back(std::move(value));
  };
  WineRegReader reader =
      WineRegReader::KeyLines(File().string(), std::move(events), key.begin, key.line);
  reader.Feed(std::string_view(file.text).substr(key.begin, key.end - key.begin));
  reader.Finish();
  return file.parsed[section] = std::move(values);
}

bool WinePrefixHive::IsLink(const Snapshot& file, std::size_t section) const {
  const Section& key = file.sections[section];
  bool link = false;
  WineRegEvents events;
  events.other = [&link](std::string_view line, std::size_t, std::size_t) {
    link = link || line == "#link";
  };
  WineRegReader reader =
      WineRegReader::KeyLines(File().string(), std::move(events), key.begin, key.line);
  reader.Feed(std::string_view(file.text).substr(key.begin, key.end - key.begin));
  reader.Finish();
  return link;
}

std::optional<RegistryValue> WinePrefixHive::LookUp(Snapshot& file, const WineKeyPath& path,
                                                    const std::u16string& name) {
  if (const auto pending = pending_.find(Folded(path)); pending != pending_.end()) {
    for (const WineRegValue& value : pending->second) {
      if (SameWineName(value.name, name))
        return AnsiValue(value);
    }
  }
  const std::optional<std::size_t> section = Find(file, path);
  if (!section || *section == static_cast<std::size_t>(-1))
    return std::nullopt;
  for (const WineRegValue& value : ValuesOf(file, *section)) {
    if (SameWineName(value.name, name))
      return AnsiValue(value);
  }
  return std::nullopt;
}

std::optional<RegistryValue> WinePrefixHive::Query(const std::string& path, std::string_view name) {
  Snapshot& file = Current();
  return LookUp(file, FileKeyPath(path), UnicodeFromAnsi(name));
}

std::optional<RegistryHive::ValueSet> WinePrefixHive::ReadValues(
    RegistryRoot root, std::string_view path, const std::vector<std::string>& names) {
  if (root != RegistryRoot::LocalMachine || SplitKeyPath(path).size() > kMaxDepth)
    return std::nullopt;
  Snapshot& file = Current();
  const WineKeyPath keyPath = FileKeyPath(path);
  // As OpenKey opens it: a key that is there, with full access.
  if (!Exists(file, keyPath) || (file.mode & 0222) == 0)
    return std::nullopt;
  ValueSet values;
  values.reserve(names.size());
  for (const std::string& name : names)
    values.push_back(LookUp(file, keyPath, UnicodeFromAnsi(name)));
  return values;
}

std::unique_ptr<RegistryKey> WinePrefixHive::OpenKey(RegistryRoot root, std::string_view path,
                                                     bool create) {
  if (root != RegistryRoot::LocalMachine || SplitKeyPath(path).size() > kMaxDepth)
    return nullptr;
  Snapshot& file = Current();
  if (!Exists(file, FileKeyPath(path))) {
    if (!create || !Write(path, true, {}))
      return nullptr;
  } else if ((file.mode & 0222) == 0) {
    return nullptr;
  }
  return std::make_unique<Key>(*this, std::string(path));
}

std::optional<std::size_t> WinePrefixHive::WriteValues(RegistryRoot root, std::string_view path,
                                                       bool create,
                                                       const std::vector<NamedValue>& values) {
  if (root != RegistryRoot::LocalMachine || SplitKeyPath(path).size() > kMaxDepth)
    return 0;
  std::vector<WineRegValue> stored;
  for (const NamedValue& value : values)
    stored.push_back(StoredValue(value.name, value.value));
  if (!Write(path, create, stored))
    return 0;
  return std::nullopt;
}

bool WinePrefixHive::Write(std::string_view path, bool create,
                           const std::vector<WineRegValue>& values) {
  heldBy_.reset();
  if (!WriteTarget(File()))
    return false;
  const WineServerLock lock(prefix_, wait_);
  if (!lock.Held()) {
    const WinePrefixHolder& held = lock.Holder();
    const std::string who = held.pid > 0
                                ? "process " + std::to_string(held.pid) +
                                      (held.program.empty() ? "" : " (" + held.program + ")")
                                : held.program;
    if (!held.wineserver) {
      if (lock.Problem().find("in use") != std::string::npos)
        heldBy_ = who;
      return false;
    }
    if (WriteThroughWine(path, values, "its wineserver, " + who))
      return true;
    heldBy_ = who;
    return false;
  }
  try {
    return WriteFile(FileKeyPath(path), create, values);
  } catch (const RegistryFileError& refused) {
    std::fprintf(stderr, "duarelle: %s; nothing was written\n", refused.what());
    current_.reset();
    return false;
  }
}

bool WinePrefixHive::KeepBackup(const fs::path& target, const Snapshot& file) {
  struct stat info;
  if (::lstat(BackupFile().c_str(), &info) == 0)
    return true;
  struct stat like;
  const bool known = ::stat(target.c_str(), &like) == 0;
  return ReplaceChecked(prefix_, BackupFile().filename().string(), file.text, file.mode,
                        known ? &like : nullptr, nullptr);
}

bool WinePrefixHive::ReadOnly(const Snapshot& file) const {
  if ((file.mode & 0222) != 0)
    return false;
  std::fprintf(stderr, "duarelle: %s is read-only (mode %04o): nothing was written\n",
               File().c_str(), static_cast<unsigned>(file.mode & 07777));
  return true;
}

// Whether the key may be written: the file holds it at most once, has it (or may make it), and
// no key at or above it is a link.
bool WinePrefixHive::MayWrite(const Snapshot& file, const WineKeyPath& path,
                              const std::optional<std::size_t>& found, bool create) const {
  if (found && *found == static_cast<std::size_t>(-1)) {
    std::fprintf(stderr, "duarelle: %s holds the key %s twice; nothing was written\n",
                 File().c_str(), Folded(path).c_str());
    return false;
  }
  if (!found && !create && !Exists(file, path))
    return false;
  // A key Wine shares between views is a link to another: its lines are not where its values
  // live, so nothing is written at or below one.
  for (std::size_t depth = 1; depth <= path.size(); ++depth) {
    const WineKeyPath above(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
    const std::optional<std::size_t> section = Find(file, above);
    if (section && *section != static_cast<std::size_t>(-1) && IsLink(file, *section)) {
      std::fprintf(stderr, "duarelle: %s: the key %s is a link Wine keeps; nothing was written\n",
                   File().c_str(), Folded(above).c_str());
      return false;
    }
  }
  return true;
}

namespace {

// A key's lines rewritten: where they go in the file, what they are, what they hold.
struct KeyEdit {
  std::size_t begin = 0;  // the old lines replaced, [begin, end) of the old text
  std::size_t end = 0;
  std::string section;                 // the new lines
  std::vector<WineRegValue> expected;  // every value of the key once written
  bool changed = false;
  std::string text;            // the whole new file
  std::size_t keyAt = 0;       // the key's own line within `section`, after blank lines before it
  std::size_t sectionEnd = 0;  // where `section` ends in `text`
  std::size_t keyLine = 0;     // the number of the key's own line in `text`
};

// One line (or lines, for a value) of a key as it is in the file.
struct KeyPiece {
  std::string text;
  bool value = false;
  bool blank = false;
  std::u16string name;
};

// The key's lines in order (its own line, the others as they are, the values by name), without
// its stamp; its values go to `expected`.
std::vector<KeyPiece> KeyPieces(std::string_view text, const WinePrefixHive::Section& key,
                                const std::string& fileName, std::vector<WineRegValue>& expected) {
  std::vector<KeyPiece> pieces;
  WineRegEvents events;
  events.value = [&](WineRegValue value, std::size_t from, std::size_t to) {
    pieces.push_back({std::string(text.substr(from, to - from)), true, false, value.name});
    expected.push_back(std::move(value));
  };
  events.other = [&](std::string_view line, std::size_t from, std::size_t to) {
    if (line.starts_with("#time="))
      return;
    pieces.push_back({std::string(text.substr(from, to - from)), false, line.empty(), {}});
  };
  WineRegReader reader = WineRegReader::KeyLines(fileName, std::move(events), key.begin, key.line);
  reader.Feed(text.substr(key.begin, key.end - key.begin));
  reader.Finish();
  return pieces;
}

// Puts `value` in the key's lines: over the value of its name if there is one, else in its
// place by name. Whether that changed the key.
bool PlaceValue(const WineRegValue& value, std::vector<KeyPiece>& pieces,
                std::vector<WineRegValue>& expected) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].value || !SameWineName(pieces[i].name, value.name))
      continue;
    bool changed = false;
    for (WineRegValue& old : expected) {
      if (SameWineName(old.name, value.name)) {
        if (old.type != value.type || old.data != value.data) {
          changed = true;
          // The value keeps the name it was first stored under.
          WineRegValue renamed = value;
          renamed.name = old.name;
          pieces[i].text = WineRegValueLines(renamed);
        }
        old.type = value.type;
        old.data = value.data;
      }
    }
    return changed;
  }
  expected.push_back(value);
  std::size_t at = pieces.size();
  while (at > 0 && pieces[at - 1].blank)
    --at;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].value && WineNameBefore(value.name, pieces[i].name)) {
      at = i;
      break;
    }
  }
  pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at),
                {WineRegValueLines(value), true, false, value.name});
  return true;
}

// The lines of a key the file has, with `values` put in and the stamp of `stamped`.
KeyEdit ReplacedKey(const WinePrefixHive::Snapshot& file, std::size_t found,
                    const std::string& stamped, const std::vector<WineRegValue>& values,
                    const std::string& fileName) {
  KeyEdit edit;
  const WinePrefixHive::Section& key = file.sections[found];
  edit.begin = key.begin;
  edit.end = key.end;
  const std::string_view text(file.text);
  std::vector<KeyPiece> pieces = KeyPieces(text, key, fileName, edit.expected);
  for (const WineRegValue& value : values) {
    if (PlaceValue(value, pieces, edit.expected))
      edit.changed = true;
  }
  if (!edit.changed)
    return edit;
  // The key's own line keeps its name as written and takes the new stamp.
  const std::string_view first = text.substr(key.begin, text.find('\n', key.begin) - key.begin);
  std::size_t close = 1;
  while (close < first.size() && first[close] != ']')
    close += first[close] == '\\' ? 2 : 1;
  edit.section = std::string(first.substr(0, close + 1)) + stamped.substr(stamped.find("] ") + 1);
  for (const KeyPiece& piece : pieces)
    edit.section += piece.text;
  return edit;
}

// The lines of a key the file lacks, with `values`, at its place in Wine's order.
KeyEdit AddedKey(const WinePrefixHive::Snapshot& file, const WineKeyPath& path,
                 const std::string& stamped, const std::vector<WineRegValue>& values) {
  KeyEdit edit;
  edit.begin = edit.end = file.text.size();
  edit.changed = true;
  std::vector<WineRegValue> sorted = values;
  std::stable_sort(sorted.begin(), sorted.end(), [](const WineRegValue& a, const WineRegValue& b) {
    return WineNameBefore(a.name, b.name);
  });
  edit.section = stamped;
  for (const WineRegValue& value : sorted) {
    edit.section += WineRegValueLines(value);
    edit.expected.push_back(value);
  }
  edit.section += "\n";
  for (const WinePrefixHive::Section& other : file.sections) {
    if (FoldedBefore(Folded(path), other.folded)) {
      edit.begin = edit.end = other.begin;
      break;
    }
  }
  if (edit.begin == file.text.size()) {
    if (!file.text.ends_with('\n'))
      edit.section.insert(0, "\n");
    if (!file.text.ends_with("\n\n"))
      edit.section.insert(0, "\n");
  }
  return edit;
}

// Where the new key's own line is, after the blank lines that may come before it.
void LocateKey(KeyEdit& edit, const WinePrefixHive::Snapshot& file,
               const std::optional<std::size_t>& found) {
  edit.keyAt = edit.section.find_first_not_of('\n');
  edit.sectionEnd = edit.begin + edit.section.size();
  const std::string& text = edit.text;
  edit.keyLine =
      found ? file.sections[*found].line
            : static_cast<std::size_t>(std::count(
                  text.begin(), text.begin() + static_cast<std::ptrdiff_t>(edit.begin + edit.keyAt),
                  '\n')) +
                  1;
}

std::vector<WineRegValue> ByName(std::vector<WineRegValue> list) {
  std::stable_sort(list.begin(), list.end(), [](const WineRegValue& a, const WineRegValue& b) {
    return WineNameBefore(a.name, b.name);
  });
  return list;
}

// Whether the file read back holds the key's lines as written. The rest of the file is the old
// file's bytes, read before: what is new is this key's lines.
bool ReadsBackAsWritten(const std::string& readBack, const KeyEdit& edit,
                        const std::string& fileName) {
  if (!readBack.starts_with("WINE REGISTRY Version 2\n"))
    return false;
  const std::size_t keyBegin = edit.begin + edit.keyAt;
  const std::string_view written =
      std::string_view(readBack).substr(keyBegin, edit.sectionEnd - keyBegin);
  std::size_t keyLines = 0;
  for (std::size_t at = 0; at < written.size();) {
    keyLines += written[at] == '[';
    const std::size_t feed = written.find('\n', at);
    if (feed == std::string_view::npos)
      break;
    at = feed + 1;
  }
  if (keyLines != 1)
    return false;
  std::vector<WineRegValue> now;
  WineRegEvents events;
  events.value = [&now](WineRegValue value, std::size_t, std::size_t) {
    now.push_back(std::move(value));
  };
  WineRegReader reader =
      WineRegReader::KeyLines(fileName, std::move(events), keyBegin, edit.keyLine);
  reader.Feed(written);
  reader.Finish();
  // Values are compared by name: the new ones went in at their places.
  return ByName(now) == ByName(edit.expected);
}

// The new file put over `target` with the old one's mode and owner, checked as it reads back.
bool ReplaceTarget(const fs::path& target, const KeyEdit& edit, mode_t mode,
                   const std::string& fileName) {
  const auto check = [&](const std::string& readBack) {
    return ReadsBackAsWritten(readBack, edit, fileName);
  };
  struct stat like;
  const bool known = ::stat(target.c_str(), &like) == 0;
  try {
    return ReplaceChecked(FolderOf(target), target.filename().string(), edit.text, mode,
                          known ? &like : nullptr, check);
  } catch (const RegistryFileError& unreadable) {
    ReportRegFileFailure(std::string("the new file does not read back: ") + unreadable.what(), EIO);
  }
  return false;
}

// The file's index once written: the old one with the key's lines moved, not read again.
WinePrefixHive::Snapshot IndexAfterWrite(WinePrefixHive::Snapshot& file, const WineKeyPath& path,
                                         const std::optional<std::size_t>& found, KeyEdit& edit,
                                         const OpenedRegFile& opened) {
  const std::size_t begin = edit.begin;
  const std::size_t end = edit.end;
  const auto shift =
      static_cast<std::ptrdiff_t>(edit.section.size()) - static_cast<std::ptrdiff_t>(end - begin);
  const auto lineShift =
      static_cast<std::ptrdiff_t>(std::count(edit.section.begin(), edit.section.end(), '\n')) -
      static_cast<std::ptrdiff_t>(std::count(file.text.begin() + static_cast<std::ptrdiff_t>(begin),
                                             file.text.begin() + static_cast<std::ptrdiff_t>(end),
                                             '\n'));
  const WinePrefixHive::Section added{Folded(path), begin + edit.keyAt, edit.sectionEnd,
                                      edit.keyLine};
  WinePrefixHive::Snapshot next;
  next.arch = file.arch;
  next.stamp = opened.stamp;
  next.mode = opened.mode;
  next.sections.reserve(file.sections.size() + 1);
  bool placed = found.has_value();
  for (std::size_t i = 0; i < file.sections.size(); ++i) {
    WinePrefixHive::Section moved = std::move(file.sections[i]);
    if (found && i == *found) {
      moved.end = edit.sectionEnd;
    } else if (moved.begin >= end) {
      if (!placed) {
        next.sections.push_back(added);
        placed = true;
      }
      moved.begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.begin) + shift);
      moved.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.end) + shift);
      moved.line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.line) + lineShift);
    } else if (moved.end == begin) {
      // The key before the new one keeps the blank lines that precede it.
      moved.end = begin + edit.keyAt;
    }
    next.sections.push_back(std::move(moved));
  }
  if (!placed)
    next.sections.push_back(added);
  if (found) {
    next.byPath = std::move(file.byPath);
  } else {
    for (std::size_t i = 0; i < next.sections.size(); ++i) {
      if (!next.byPath.emplace(next.sections[i].folded, i).second)
        next.byPath[next.sections[i].folded] = static_cast<std::size_t>(-1);
    }
  }
  next.text = std::move(edit.text);
  return next;
}

}  // namespace

bool WinePrefixHive::WriteFile(const WineKeyPath& path, bool create,
                               const std::vector<WineRegValue>& values) {
  const std::optional<fs::path> target = WriteTarget(File());
  if (!target)
    return false;
  // The file as it is under the lock: whatever changed it before is kept.
  Snapshot& file = Current();
  if (ReadOnly(file))
    return false;
  const std::optional<std::size_t> found = Find(file, path);
  if (!MayWrite(file, path, found, create))
    return false;
  const auto [seconds, ticks] = Now();
  const std::string stamped = WineRegKeyLines(path, seconds, ticks);
  KeyEdit edit = found ? ReplacedKey(file, *found, stamped, values, File().string())
                       : AddedKey(file, path, stamped, values);
  if (!edit.changed)
    return true;
  edit.text = file.text.substr(0, edit.begin) + edit.section + file.text.substr(edit.end);
  if (!KeepBackup(*target, file))
    return false;
  LocateKey(edit, file, found);
  const bool replaced = ReplaceTarget(*target, edit, file.mode, File().string());
  std::optional<OpenedRegFile> opened;
  if (replaced)
    opened = OpenRegFile(File());
  if (!opened) {
    current_.reset();
    return replaced;
  }
  current_ = IndexAfterWrite(file, path, found, edit, *opened);
  return replaced;
}

namespace {

bool RefusedWhileHeld(const fs::path& prefix, const std::string& holder, const std::string& why) {
  std::fprintf(stderr,
               "duarelle: the Wine prefix %s is in use by %s, and %s; nothing was written: "
               "close the game and every other program of that prefix, then try again\n",
               prefix.c_str(), holder.c_str(), why.c_str());
  return false;
}

}  // namespace

std::optional<int> WinePrefixHive::RunRegTool(std::vector<std::string> arguments, bool win64,
                                              const std::vector<std::string>& after,
                                              const std::vector<std::string>& environment,
                                              std::string& problem) const {
  if (win64)
    arguments.push_back("/reg:32");
  arguments.insert(arguments.end(), after.begin(), after.end());
  // Wine's tools run without the windows' keep-answering: a wait given up there would leave an
  // import half done (with a server running they take some 50 ms).
  return RunAndWait(wine_.With(arguments), environment, prefix_, std::chrono::seconds(60), nullptr,
                    problem);
}

void WinePrefixHive::KeepPending(std::string_view path, const std::vector<WineRegValue>& values) {
  std::vector<WineRegValue>& kept = pending_[Folded(FileKeyPath(path))];
  for (const WineRegValue& value : values) {
    bool replaced = false;
    for (WineRegValue& old : kept) {
      if (SameWineName(old.name, value.name)) {
        old = value;
        replaced = true;
      }
    }
    if (!replaced)
      kept.push_back(value);
  }
}

bool WinePrefixHive::WriteThroughWine(std::string_view path,
                                      const std::vector<WineRegValue>& values,
                                      const std::string& holder) {
  const auto refuse = [&](const std::string& why) {
    return RefusedWhileHeld(prefix_, holder, why);
  };
  if (wine_.Empty())
    return refuse("no Wine of that prefix is known to write through");
  const bool win64 = Arch() == WineArch::Win64;
  const RegExchange files = ExchangeIn(prefix_);
  const RemovedAtEnd cleanup{files.ImportFile(), files.ExportFile()};
  const std::string keyLine = "[HKEY_LOCAL_MACHINE\\" + std::string(path) + "]";
  if (!WriteImportFile(files.ImportFile(), keyLine, values))
    return refuse("cannot write " + files.ImportFile().string());
  const std::vector<std::string> environment = PrefixEnvironment(prefix_);
  std::string problem;
  const std::optional<int> imported =
      RunRegTool({"reg", "import", files.WindowsImportFile()}, win64, {}, environment, problem);
  if (!imported || *imported != 0)
    return refuse("`" + wine_.Text() + " reg import` failed (" +
                  (imported ? "exit " + std::to_string(*imported) : problem) + ")");
  const std::optional<int> read = RunRegTool(
      {"reg", "export", "HKEY_LOCAL_MACHINE\\" + std::string(path), files.WindowsExportFile()},
      win64, {"/y"}, environment, problem);
  if (!read || *read != 0)
    return refuse("the values could not be read back through Wine");
  std::ifstream in(files.ExportFile(), std::ios::binary);
  const std::optional<std::vector<WineRegValue>> now = ExportedValuesIn(in, keyLine);
  if (!now)
    return refuse("the key did not read back through Wine");
  if (const std::optional<std::u16string> missing = FirstNotReadBack(values, *now))
    return refuse("the value \"" + Utf8FromUtf16(*missing) + "\" did not read back");
  KeepPending(path, values);
  std::fprintf(stderr, "duarelle: wrote %s through Wine, since %s runs\n",
               std::string(path).c_str(), holder.c_str());
  return true;
}
