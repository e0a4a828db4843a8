#include "platform/posix/PosixProgramStarter.h"
#include "platform/posix/FreshSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/PosixFileSystem.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool WindowsExecutable(const std::string& program) {
  const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  char magic[2] = {};
  const bool isExe = ::read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  ::close(fd);
  return isExe;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path)
    return std::nullopt;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty entry is the current folder.
    std::string candidate = folder.empty() ? name : std::string(folder) + "/" + name;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos)
      return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Spawns from a short-lived middle process, so the program is adopted by init at once and the
// launcher never holds a zombie, whether or not it exits soon. The middle process exits with the
// spawn's error number; it enters `folder` first, which the launcher itself never leaves. Gives
// 0 when the program started, else the error number.
int SpawnDetached(std::vector<std::string> arguments, const std::string& folder) {
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const FreshSignals signals;

  const pid_t middle = ::fork();
  if (middle < 0)
    return errno;
  if (middle == 0) {
    if (::chdir(folder.c_str()) != 0)
      ::_exit(errno > 0 && errno < 256 ? errno : EIO);
    pid_t program;
    const int failed =
        ::posix_spawn(&program, argv[0], nullptr, signals.Get(), argv.data(), environ);
    // Error numbers fit an exit status.
    ::_exit(failed > 0 && failed < 256 ? failed : failed == 0 ? 0 : EIO);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(middle, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != middle)
    return errno;
  return WIFEXITED(status) ? WEXITSTATUS(status) : EIO;
}

}  // namespace

PosixProgramStarter::PosixProgramStarter(fs::path driveC) : driveC_(std::move(driveC)) {}

void PosixProgramStarter::Start(std::string_view windowsProgram, std::string_view,
                                std::string_view windowsFolder) {
  // The paths are made whole before the folder changes, so that a drive given relative to the
  // launcher's folder still names the same files. A path off the drive names no file there.
  const std::string drive = fs::absolute(driveC_).string();
  std::optional<std::string> program = LinuxPathOnDrive(drive, windowsProgram);
  const std::optional<std::string> folder = LinuxPathOnDrive(drive, windowsFolder);
  int error = ENOENT;
  if (program && folder) {
    std::optional<std::string> wine;
    if (WindowsExecutable(*program))
      wine = FindOnPath("wine");
    if (wine)
      wine = fs::absolute(*wine).string();
    error = wine ? SpawnDetached({std::move(*wine), std::move(*program)}, *folder)
                 : SpawnDetached({std::move(*program)}, *folder);
  }
  if (error != 0)
    throw EProgramStartError(windowsProgram, std::strerror(error));
}

void PosixProgramStarter::CheckStartable(std::string_view windowsProgram) {
  const std::optional<std::string> program =
      LinuxPathOnDrive(fs::absolute(driveC_).string(), windowsProgram);
  struct stat status {};
  int error = ENOENT;
  if (program && ::stat(program->c_str(), &status) == 0)
    error = S_ISDIR(status.st_mode) ? EACCES : 0;
  else if (program)
    error = errno;
  if (error != 0)
    throw EProgramStartError(windowsProgram, std::strerror(error));
}
