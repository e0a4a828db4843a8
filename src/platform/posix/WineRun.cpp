#include "platform/posix/WineRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

std::vector<std::string> WineCommand::With(const std::vector<std::string>& arguments) const {
  std::vector<std::string> all = words;
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

std::string WineCommand::Text() const {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty())
      text += ' ';
    text += word.find_first_of(" \t'\"") == std::string::npos ? word : "'" + word + "'";
  }
  return text;
}

std::vector<std::string> PrefixEnvironment(const fs::path& prefix) {
  std::vector<std::string> environment;
  bool debugSet = false;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    if (text.starts_with("WINEPREFIX="))
      continue;
    debugSet = debugSet || text.starts_with("WINEDEBUG=");
    environment.emplace_back(text);
  }
  environment.push_back("WINEPREFIX=" + prefix.string());
  if (!debugSet)
    environment.push_back("WINEDEBUG=-all");
  return environment;
}

std::optional<fs::path> ProgramOnPath(const std::string& word) {
  if (word.find('/') != std::string::npos) {
    struct stat info;
    if (::stat(word.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(word.c_str(), X_OK) == 0)
      return fs::path(word);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    const fs::path candidate = folder.empty() ? fs::path(word) : fs::path(folder) / word;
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

std::optional<int> RunAndWait(const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment, const fs::path& folder,
                              std::chrono::milliseconds limit,
                              const std::function<void()>& keepAnswering, std::string& problem) {
  if (argv.empty()) {
    problem = "no program to run";
    return std::nullopt;
  }
  const std::optional<fs::path> program = ProgramOnPath(argv[0]);
  if (!program) {
    problem = "'" + argv[0] + "' is not on PATH";
    return std::nullopt;
  }
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& word : words)
    args.push_back(word.data());
  args.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty())
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int failed =
      ::posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    problem = "cannot start " + program->string() + ": " + std::strerror(failed);
    return std::nullopt;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point answered = start;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status))
        return WEXITSTATUS(status);
      problem = program->string() + " was ended by signal " + std::to_string(WTERMSIG(status));
      return std::nullopt;
    }
    if (done < 0 && errno != EINTR) {
      problem = std::string("cannot wait for ") + program->string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    const Clock::time_point now = Clock::now();
    if (now - start >= limit) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      problem =
          program->string() + " did not end within " + std::to_string(limit.count() / 1000) + " s";
      return std::nullopt;
    }
    if (keepAnswering && now - answered >= std::chrono::milliseconds(50)) {
      try {
        keepAnswering();
      } catch (...) {
        // Given up by the window (a close): the program already running is let finish, so
        // that what it writes is whole, and reaped; the writer hears of the give-up.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        throw;
      }
      answered = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
