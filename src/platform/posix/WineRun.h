#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A Wine of a prefix: the command that runs a Windows program in it (`wine`, a launcher's
// runner's bin/wine, or Proton's `proton run`), each word one argument, never through a shell.
struct WineCommand {
  std::vector<std::string> words;

  bool Empty() const { return words.empty(); }
  // The words and then `arguments`.
  std::vector<std::string> With(const std::vector<std::string>& arguments) const;
  // For what the program tells the user.
  std::string Text() const;
};

// The environment of this process with WINEPREFIX set to `prefix` (and Wine's debug output off
// unless asked for), for a program run in that prefix.
std::vector<std::string> PrefixEnvironment(const std::filesystem::path& prefix);

// Runs `argv` (the first word looked up on PATH when it has no slash) in `folder` with
// `environment`, standard output and error sent nowhere, and waits for it up to `limit`, calling
// `keepAnswering` meanwhile. Gives its exit status, or nothing when it could not start, was killed,
// or outlived the limit (it is then killed; `problem` says which).
std::optional<int> RunAndWait(const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment,
                              const std::filesystem::path& folder, std::chrono::milliseconds limit,
                              const std::function<void()>& keepAnswering, std::string& problem);

// The program file a command word names: itself when it has a slash, else found on PATH;
// nothing when that is no executable file.
std::optional<std::filesystem::path> ProgramOnPath(const std::string& word);
