#include "platform/posix/WineProgramStarter.h"
#include "platform/posix/FreshSignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/posix/RegFileRead.h"
#include "platform/posix/WineRegText.h"
#include "platform/rules/Windows1252.h"

namespace fs = std::filesystem;

namespace {

// Wine's exit status when it cannot open the program it was given.
constexpr int kWineCannotOpen = 53;
// How long a start is watched for Wine giving up on the program at once.
constexpr auto kWatched = std::chrono::milliseconds(1000);

char16_t Folded(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
    return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF)
    return 0x178;
  return c;
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i]))
      return false;
  }
  return true;
}

// The entry of `folder` named `name` regardless of letter case; `name` itself when none is.
std::string Matched(const fs::path& folder, const std::string& name) {
  struct stat info;
  if (::lstat((folder / name).c_str(), &info) == 0)
    return name;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return name;
  const std::u16string wanted = Utf16FromUtf8(name);
  std::string found = name;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(Utf16FromUtf8(entry->d_name), wanted)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::optional<fs::path> WineFolder(const WineCommand& wine) {
  if (wine.Empty())
    return std::nullopt;
  const std::optional<fs::path> program = ProgramOnPath(wine.words[0]);
  if (!program)
    return std::nullopt;
  std::error_code error;
  const fs::path real = fs::canonical(*program, error);
  return (error ? *program : real).parent_path();
}

bool Exists(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// 1 for a 32-bit ELF file, 2 for a 64-bit one, 0 for anything else.
int ElfClass(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[5] = {};
  if (!in.read(head, 5) || std::memcmp(head,
                                       "\x7f"
                                       "ELF",
                                       4) != 0)
    return 0;
  return head[4];
}

enum class Machine { NotWindows, Bit32, Bit64, Other };

Machine MachineOf(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  unsigned char dos[64] = {};
  if (!in.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return Machine::NotWindows;
  const std::uint32_t offset = dos[0x3c] | (dos[0x3d] << 8) | (dos[0x3e] << 16) |
                               (static_cast<std::uint32_t>(dos[0x3f]) << 24);
  unsigned char pe[6] = {};
  if (!in.seekg(offset) || !in.read(reinterpret_cast<char*>(pe), sizeof pe) ||
      std::memcmp(pe, "PE\0\0", 4) != 0) {
    return Machine::NotWindows;
  }
  switch (pe[4] | (pe[5] << 8)) {
    case 0x14c:
      return Machine::Bit32;
    case 0x8664:
      return Machine::Bit64;
    default:
      return Machine::Other;
  }
}

bool PrefixIs32Bit(const fs::path& prefix) {
  std::ifstream in(prefix / "system.reg", std::ios::binary);
  std::string head(256, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head.find("\n#arch=win32") != std::string::npos;
}

struct Watched {
  int error = 0;                // the spawn's error number
  std::optional<int> exitCode;  // when it ended while watched
};

// Starts `argv` in `folder` from a short-lived middle process that watches it for a moment and
// then leaves it to init, so the launcher never holds a zombie.
Watched StartWatched(std::vector<std::string> argv, std::vector<std::string> environment,
                     const fs::path& folder) {
  std::vector<char*> args;
  for (std::string& word : argv)
    args.push_back(word.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  const FreshSignals signals;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return {errno, std::nullopt};
  }
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    ::posix_spawn_file_actions_destroy(&actions);
    return {error, std::nullopt};
  }
  if (middle == 0) {
    pid_t program = 0;
    const int failed =
        ::posix_spawn(&program, args[0], &actions, signals.Get(), args.data(), envp.data());
    int message[2] = {failed, -1};
    if (failed == 0) {
      const auto until = std::chrono::steady_clock::now() + kWatched;
      while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(program, &status, WNOHANG) == program) {
          message[1] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    [[maybe_unused]] const ssize_t ignored = ::write(report[1], message, sizeof message);
    ::_exit(0);
  }
  ::close(report[1]);
  ::posix_spawn_file_actions_destroy(&actions);
  int message[2] = {EIO, -1};
  ssize_t got;
  do {
    got = ::read(report[0], message, sizeof message);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got != sizeof message)
    return {EIO, std::nullopt};
  Watched watched{message[0], std::nullopt};
  if (message[1] >= 0)
    watched.exitCode = message[1];
  return watched;
}

}  // namespace

std::optional<fs::path> PrefixPath(const fs::path& prefix, std::string_view windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':')
    return std::nullopt;
  const char letter = windowsPath[0];
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
    return std::nullopt;
  const char lower = static_cast<char>(letter | 0x20);
  const fs::path drive = prefix / "dosdevices" / (std::string(1, lower) + ":");
  std::vector<std::string> names;
  std::string_view rest = windowsPath.substr(2);
  while (!rest.empty()) {
    const std::size_t cut = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (name.empty() || name == ".")
      continue;
    if (name == "..") {
      if (names.empty())
        return std::nullopt;
      names.pop_back();
      continue;
    }
    names.push_back(Utf8FromWindows1252(name));
  }
  fs::path path = drive;
  for (const std::string& name : names)
    path /= Matched(path, name);
  return path;
}

bool WineRuns32Bit(const WineCommand& wine) {
  const std::optional<fs::path> bin = WineFolder(wine);
  if (!bin)
    return false;
  const fs::path install = bin->parent_path();
  for (const fs::path& place :
       {install / "lib" / "wine" / "wine", install / "lib" / "wine" / "i386-unix",
        install / "lib32" / "wine" / "i386-unix",
        install / "lib" / "i386-linux-gnu" / "wine" / "i386-unix",
        *bin / "files" / "lib" / "wine" / "i386-unix",
        *bin / "dist" / "lib" / "wine" / "i386-unix"}) {
    if (Exists(place))
      return true;
  }
  return ElfClass(*bin / "wine") == 1;
}

std::optional<fs::path> WineInfOf(const WineCommand& wine) {
  const std::optional<fs::path> bin = WineFolder(wine);
  if (!bin)
    return std::nullopt;
  for (const fs::path& place : {bin->parent_path() / "share" / "wine" / "wine.inf",
                                *bin / "files" / "share" / "wine" / "wine.inf",
                                *bin / "dist" / "share" / "wine" / "wine.inf"}) {
    if (Exists(place))
      return place;
  }
  return std::nullopt;
}

WineProgramStarter::WineProgramStarter(fs::path prefix, WineCommand wine)
    : prefix_(std::move(prefix)), wine_(std::move(wine)) {}

std::optional<std::string> WineProgramStarter::Problem(const fs::path& program) const {
  if (wine_.Empty() || !ProgramOnPath(wine_.words[0]))
    return "there is no Wine to start it with (" +
           (wine_.Empty() ? std::string("none given") : "'" + wine_.words[0] + "' not found") +
           "; give one with --wine COMMAND)";
  struct stat info;
  if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return "File not found (" + program.string() + " is not there)";
  switch (MachineOf(program)) {
    case Machine::NotWindows:
      return "it is not a Windows program (" + program.string() + ")";
    case Machine::Bit32:
      if (!WineRuns32Bit(wine_))
        return "it is a 32-bit Windows program and " + wine_.Text() +
               " has no 32-bit support (on Debian: dpkg --add-architecture i386 && apt-get "
               "update && apt-get install wine32:i386)";
      break;
    case Machine::Bit64:
      if (PrefixIs32Bit(prefix_))
        return "it is a 64-bit Windows program and the prefix " + prefix_.string() +
               " is a 32-bit one";
      break;
    case Machine::Other:
      break;
  }
  // Wine brings a prefix up to date whenever its wine.inf is not the one the prefix last saw.
  std::ifstream stampFile(prefix_ / ".update-timestamp");
  std::string stamp;
  std::getline(stampFile, stamp);
  // Wine ends the line with CR LF.
  while (!stamp.empty() && (stamp.back() == '\r' || stamp.back() == ' '))
    stamp.pop_back();
  const std::optional<fs::path> inf = WineInfOf(wine_);
  struct stat infInfo;
  if (!stamp.empty() && stamp != "disable" && inf && ::stat(inf->c_str(), &infInfo) == 0 &&
      stamp != std::to_string(infInfo.st_mtime)) {
    return wine_.Text() + " would update the prefix " + prefix_.string() +
           ", last used with another Wine: start the launcher with the prefix's own Wine "
           "(--wine COMMAND)";
  }
  return std::nullopt;
}

void WineProgramStarter::CheckStartable(std::string_view program) {
  const std::optional<fs::path> file = PrefixPath(prefix_, program);
  if (!file)
    throw EProgramStartError(program, "the path names no drive of the prefix " + prefix_.string());
  if (const std::optional<std::string> problem = Problem(*file))
    throw EProgramStartError(program, *problem);
}

void WineProgramStarter::Start(std::string_view program, std::string_view,
                               std::string_view folder) {
  CheckStartable(program);
  const std::optional<fs::path> file = PrefixPath(prefix_, program);
  std::optional<fs::path> where = PrefixPath(prefix_, folder);
  if (!where || !fs::is_directory(*where))
    where = file->parent_path();
  // The program goes to Wine by its Windows path, as one argument.
  std::vector<std::string> argv = wine_.With({std::string(program)});
  argv[0] = fs::absolute(*ProgramOnPath(argv[0])).string();
  const Watched started = StartWatched(std::move(argv), PrefixEnvironment(prefix_), *where);
  if (started.error != 0)
    throw EProgramStartError(program,
                             "cannot start " + wine_.Text() + ": " + std::strerror(started.error));
  if (started.exitCode == kWineCannotOpen)
    throw EProgramStartError(
        program, "Wine could not open it (" + wine_.Text() + " ended with exit status 53)");
}
