#include "platform/posix/WinePrefixHive.h"

#include <fcntl.h>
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

#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileTree.h"
#include "platform/posix/RegFileWrite.h"
#include "platform/posix/WineServerLock.h"
#include "platform/rules/Windows1252.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxDepth = 512;
constexpr const char* kNewName = "system.reg.duarelle-new";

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

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      if (written == 0)
        errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, std::string& text) {
  text.clear();
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

// Puts `text` in `folder` as `name` so that a crash leaves the old file or the new one whole:
// a new file beside it with `mode` and the owner of `like`, on disk, read back and checked by
// `check`, renamed over it, the folder on disk.
bool ReplaceChecked(const fs::path& folder, const std::string& name, const std::string& text,
                    mode_t mode, const struct stat* like,
                    const std::function<bool(const std::string& readBack)>& check) {
  const Descriptor dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
  const std::string where = (folder / name).string();
  if (!dir.Valid()) {
    ReportRegFileFailure("cannot open the folder " + folder.string(), errno);
    return false;
  }
  const std::string temporary = name == "system.reg" ? kNewName : name + ".new";
  const auto fail = [&](const std::string& what, int error) {
    ReportRegFileFailure(what, error);
    ::unlinkat(dir.Get(), temporary.c_str(), 0);
    return false;
  };
  // Only the holder of the locks writes here: a leftover is from a crash.
  ::unlinkat(dir.Get(), temporary.c_str(), 0);
  const Descriptor fd(::openat(dir.Get(), temporary.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid())
    return fail("cannot create " + (folder / temporary).string(), errno);
  if (::fchmod(fd.Get(), mode & 07777) != 0)
    return fail("cannot set the permissions of " + (folder / temporary).string(), errno);
  if (like) {
    [[maybe_unused]] const int ignored = ::fchown(fd.Get(), like->st_uid, like->st_gid);
  }
  if (!WriteAll(fd.Get(), text))
    return fail("cannot write " + (folder / temporary).string(), errno);
  if (::fsync(fd.Get()) != 0)
    return fail("cannot put " + (folder / temporary).string() + " on disk", errno);
  std::string readBack;
  if (!ReadAll(fd.Get(), readBack))
    return fail("cannot read back " + (folder / temporary).string(), errno);
  if (readBack != text || (check && !check(readBack)))
    return fail((folder / temporary).string() + " did not read back as written", EIO);
  if (::renameat(dir.Get(), temporary.c_str(), dir.Get(), name.c_str()) != 0)
    return fail("cannot rename " + (folder / temporary).string() + " to " + where, errno);
  if (::fsync(dir.Get()) != 0) {
    ReportRegFileFailure("cannot put the folder " + folder.string() + " on disk", errno);
    return false;
  }
  return true;
}

// The current time as Wine stamps a key: Unix seconds and the hundreds of nanoseconds past them.
std::pair<long long, unsigned> Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<long long>(now.tv_sec), static_cast<unsigned>(now.tv_nsec / 100)};
}

std::string RegeditQuoted(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"')
      out += '\\';
    out += Utf8FromUtf16(std::u16string(1, c));
  }
  return out + "\"";
}

// One value in the text `reg import` reads (Version 5.00): quotes only for texts that they give
// back exactly, everything else in hex.
std::string RegeditValueLine(const WineRegValue& value) {
  std::string line = value.name.empty() ? "@" : RegeditQuoted(value.name);
  line += '=';
  if (value.type == 1 && value.data.size() >= 2 && value.data.size() % 2 == 0) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(value.data[i]) |
                                     (static_cast<unsigned char>(value.data[i + 1]) << 8));
    }
    bool plain = units.back() == 0;
    units.pop_back();
    for (char16_t c : units)
      plain = plain && c >= 0x20;
    if (plain)
      return line + RegeditQuoted(units) + "\r\n";
  }
  if (value.type == 4 && value.data.size() == 4) {
    char digits[16];
    unsigned long number = 0;
    for (int k = 3; k >= 0; --k)
      number = (number << 8) | static_cast<unsigned char>(value.data[k]);
    std::snprintf(digits, sizeof digits, "%08lx", number);
    return line + "dword:" + digits + "\r\n";
  }
  char head[32];
  if (value.type == 3)
    std::snprintf(head, sizeof head, "hex:");
  else
    std::snprintf(head, sizeof head, "hex(%x):", value.type);
  line += head;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(value.data[i]));
    if (i > 0)
      line += ',';
    line += byte;
  }
  return line + "\r\n";
}

std::string Utf16File(std::string_view utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : Utf16FromUtf8(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The values of key `keyLine` in a file that `reg export` wrote; nothing when it lacks the key.
std::optional<std::vector<WineRegValue>> ExportedValues(const std::string& bytes,
                                                        const std::string& keyLine) {
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    text = Utf8FromUtf16(units);
  } else {
    text = bytes;
  }
  std::vector<std::string> lines;
  std::string current;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (!current.empty()) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    }
    if (line.ends_with('\\') &&
        (line.starts_with('"') || line.starts_with('@') || !current.empty())) {
      current.append(line.substr(0, line.size() - 1));
      continue;
    }
    current.append(line);
    lines.push_back(std::move(current));
    current.clear();
  }
  std::optional<std::vector<WineRegValue>> values;
  for (const std::string& line : lines) {
    if (line.starts_with('[')) {
      if (values)
        break;
      if (SameWineName(Utf16FromUtf8(line), Utf16FromUtf8(keyLine)))
        values.emplace();
      continue;
    }
    if (values && (line.starts_with('"') || line.starts_with('@')))
      values->push_back(ParseWineValueLine(line, "reg export"));
  }
  return values;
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

bool WinePrefixHive::WriteFile(const WineKeyPath& path, bool create,
                               const std::vector<WineRegValue>& values) {
  const std::optional<fs::path> target = WriteTarget(File());
  if (!target)
    return false;
  // The file as it is under the lock: whatever changed it before is kept.
  Snapshot& file = Current();
  if ((file.mode & 0222) == 0) {
    std::fprintf(stderr, "duarelle: %s is read-only (mode %04o): nothing was written\n",
                 File().c_str(), static_cast<unsigned>(file.mode & 07777));
    return false;
  }
  const std::optional<std::size_t> found = Find(file, path);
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
  const auto [seconds, ticks] = Now();
  const std::string stamped = WineRegKeyLines(path, seconds, ticks);
  std::vector<WineRegValue> expected;  // every value of the key once written
  std::string section;
  std::size_t begin = file.text.size();
  std::size_t end = file.text.size();
  bool changed = !found;
  if (found) {
    const Section& key = file.sections[*found];
    begin = key.begin;
    end = key.end;
    // The key's lines in order: its own line, the others as they are, the values by name.
    struct Piece {
      std::string text;
      bool value = false;
      bool blank = false;
      std::u16string name;
    };
    std::vector<Piece> pieces;
    const std::string_view text(file.text);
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
    WineRegReader reader =
        WineRegReader::KeyLines(File().string(), std::move(events), key.begin, key.line);
    reader.Feed(text.substr(key.begin, key.end - key.begin));
    reader.Finish();
    for (const WineRegValue& value : values) {
      bool placed = false;
      for (std::size_t i = 0; i < pieces.size() && !placed; ++i) {
        if (!pieces[i].value || !SameWineName(pieces[i].name, value.name))
          continue;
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
        placed = true;
      }
      if (placed)
        continue;
      changed = true;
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
    }
    if (!changed)
      return true;
    // The key's own line keeps its name as written and takes the new stamp.
    const std::string_view first = text.substr(key.begin, text.find('\n', key.begin) - key.begin);
    std::size_t close = 1;
    while (close < first.size() && first[close] != ']')
      close += first[close] == '\\' ? 2 : 1;
    section = std::string(first.substr(0, close + 1)) + stamped.substr(stamped.find("] ") + 1);
    for (const Piece& piece : pieces)
      section += piece.text;
  } else {
    std::vector<WineRegValue> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WineRegValue& a, const WineRegValue& b) {
                       return WineNameBefore(a.name, b.name);
                     });
    section = stamped;
    for (const WineRegValue& value : sorted) {
      section += WineRegValueLines(value);
      expected.push_back(value);
    }
    section += "\n";
    for (const Section& other : file.sections) {
      if (FoldedBefore(Folded(path), other.folded)) {
        begin = end = other.begin;
        break;
      }
    }
    if (begin == file.text.size()) {
      if (!file.text.ends_with('\n'))
        section.insert(0, "\n");
      if (!file.text.ends_with("\n\n"))
        section.insert(0, "\n");
    }
  }
  std::string text = file.text.substr(0, begin) + section + file.text.substr(end);
  if (!KeepBackup(*target, file))
    return false;
  // The new key's own line, after the blank lines that may come before it.
  const std::size_t keyAt = section.find_first_not_of('\n');
  const std::size_t sectionEnd = begin + section.size();
  const std::size_t keyLine =
      found ? file.sections[*found].line
            : static_cast<std::size_t>(std::count(
                  text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin + keyAt), '\n')) +
                  1;
  // The rest of the file is the old file's bytes, read before: what is new is this key's lines.
  const auto check = [&](const std::string& readBack) {
    if (!readBack.starts_with("WINE REGISTRY Version 2\n"))
      return false;
    const std::string_view written =
        std::string_view(readBack).substr(begin + keyAt, sectionEnd - begin - keyAt);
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
        WineRegReader::KeyLines(File().string(), std::move(events), begin + keyAt, keyLine);
    reader.Feed(written);
    reader.Finish();
    // Values are compared by name: the new ones went in at their places.
    const auto byName = [](std::vector<WineRegValue> list) {
      std::stable_sort(list.begin(), list.end(), [](const WineRegValue& a, const WineRegValue& b) {
        return WineNameBefore(a.name, b.name);
      });
      return list;
    };
    return byName(now) == byName(expected);
  };
  struct stat like;
  const bool known = ::stat(target->c_str(), &like) == 0;
  bool replaced = false;
  try {
    replaced = ReplaceChecked(FolderOf(*target), target->filename().string(), text, file.mode,
                              known ? &like : nullptr, check);
  } catch (const RegistryFileError& unreadable) {
    ReportRegFileFailure(std::string("the new file does not read back: ") + unreadable.what(), EIO);
  }
  std::optional<OpenedRegFile> opened;
  if (replaced)
    opened = OpenRegFile(File());
  if (!opened) {
    current_.reset();
    return replaced;
  }
  // The file is what was checked: its index is the old one with the key's lines moved, not read
  // again.
  const auto shift =
      static_cast<std::ptrdiff_t>(section.size()) - static_cast<std::ptrdiff_t>(end - begin);
  const auto lineShift =
      static_cast<std::ptrdiff_t>(std::count(section.begin(), section.end(), '\n')) -
      static_cast<std::ptrdiff_t>(std::count(file.text.begin() + static_cast<std::ptrdiff_t>(begin),
                                             file.text.begin() + static_cast<std::ptrdiff_t>(end),
                                             '\n'));
  Snapshot next;
  next.arch = file.arch;
  next.stamp = opened->stamp;
  next.mode = opened->mode;
  next.sections.reserve(file.sections.size() + 1);
  bool placed = found.has_value();
  for (std::size_t i = 0; i < file.sections.size(); ++i) {
    Section moved = std::move(file.sections[i]);
    if (found && i == *found) {
      moved.end = sectionEnd;
    } else if (moved.begin >= end) {
      if (!placed) {
        next.sections.push_back({Folded(path), begin + keyAt, sectionEnd, keyLine});
        placed = true;
      }
      moved.begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.begin) + shift);
      moved.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.end) + shift);
      moved.line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(moved.line) + lineShift);
    } else if (moved.end == begin) {
      // The key before the new one keeps the blank lines that precede it.
      moved.end = begin + keyAt;
    }
    next.sections.push_back(std::move(moved));
  }
  if (!placed)
    next.sections.push_back({Folded(path), begin + keyAt, sectionEnd, keyLine});
  if (found) {
    next.byPath = std::move(file.byPath);
  } else {
    for (std::size_t i = 0; i < next.sections.size(); ++i) {
      if (!next.byPath.emplace(next.sections[i].folded, i).second)
        next.byPath[next.sections[i].folded] = static_cast<std::size_t>(-1);
    }
  }
  next.text = std::move(text);
  current_ = std::move(next);
  return replaced;
}

bool WinePrefixHive::WriteThroughWine(std::string_view path,
                                      const std::vector<WineRegValue>& values,
                                      const std::string& holder) {
  const auto refuse = [&](const std::string& why) {
    std::fprintf(stderr,
                 "duarelle: the Wine prefix %s is in use by %s, and %s; nothing was written: "
                 "close the game and every other program of that prefix, then try again\n",
                 prefix_.c_str(), holder.c_str(), why.c_str());
    return false;
  };
  if (wine_.Empty())
    return refuse("no Wine of that prefix is known to write through");
  const bool win64 = Arch() == WineArch::Win64;
  fs::path folder = prefix_ / "drive_c" / "windows" / "temp";
  std::string windowsFolder = "C:\\windows\\temp\\";
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    folder = prefix_ / "drive_c";
    windowsFolder = "C:\\";
  }
  const std::string stem = "duarelle-" + std::to_string(::getpid());
  const fs::path importFile = folder / (stem + "-import.reg");
  const fs::path exportFile = folder / (stem + "-export.reg");
  struct Cleanup {
    fs::path a, b;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(a, ignored);
      fs::remove(b, ignored);
    }
  } cleanup{importFile, exportFile};
  const std::string keyLine = "[HKEY_LOCAL_MACHINE\\" + std::string(path) + "]";
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" +
                     Utf8FromUtf16(UnicodeFromAnsi(keyLine)) + "\r\n";
  for (const WineRegValue& value : values)
    text += RegeditValueLine(value);
  text += "\r\n";
  {
    std::ofstream out(importFile, std::ios::binary | std::ios::trunc);
    out << Utf16File(text);
    if (!out.flush())
      return refuse("cannot write " + importFile.string());
  }
  std::vector<std::string> view;
  if (win64)
    view.push_back("/reg:32");
  const std::vector<std::string> environment = PrefixEnvironment(prefix_);
  std::string problem;
  // Wine's tools run without the windows' keep-answering: a wait given up there would leave an
  // import half done (with a server running they take some 50 ms).
  std::vector<std::string> import = {"reg", "import", windowsFolder + stem + "-import.reg"};
  import.insert(import.end(), view.begin(), view.end());
  const std::optional<int> imported = RunAndWait(wine_.With(import), environment, prefix_,
                                                 std::chrono::seconds(60), nullptr, problem);
  if (!imported || *imported != 0)
    return refuse("`" + wine_.Text() + " reg import` failed (" +
                  (imported ? "exit " + std::to_string(*imported) : problem) + ")");
  std::vector<std::string> exported = {"reg", "export", "HKEY_LOCAL_MACHINE\\" + std::string(path),
                                       windowsFolder + stem + "-export.reg"};
  exported.insert(exported.end(), view.begin(), view.end());
  exported.push_back("/y");
  const std::optional<int> read = RunAndWait(wine_.With(exported), environment, prefix_,
                                             std::chrono::seconds(60), nullptr, problem);
  if (!read || *read != 0)
    return refuse("the values could not be read back through Wine");
  std::ifstream in(exportFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<std::vector<WineRegValue>> now;
  try {
    now = ExportedValues(bytes, keyLine);
  } catch (const RegistryFileError&) {
    now.reset();
  }
  if (!now)
    return refuse("the key did not read back through Wine");
  for (const WineRegValue& value : values) {
    bool same = false;
    for (const WineRegValue& got : *now)
      same = same || (SameWineName(got.name, value.name) && got.type == value.type &&
                      got.data == value.data);
    if (!same)
      return refuse("the value \"" + Utf8FromUtf16(value.name) + "\" did not read back");
  }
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
  std::fprintf(stderr, "duarelle: wrote %s through Wine, since %s runs\n",
               std::string(path).c_str(), holder.c_str());
  return true;
}
