#pragma once

// How the small programs read their command lines, all alike: "--help" (or "-h") prints the
// usage on standard output and ends with 0; an argument that begins with "-" is an option, and
// one the program does not take is refused with the usage and 2, never taken for a folder or a
// file; after "--" every argument is an operand, so a path may begin with "-".

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ToolArguments {
  bool help = false;
  std::string refused;  // why the command line is refused; empty when it is not
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a flag)
  std::vector<std::string> operands;

  bool Has(std::string_view name) const {
    for (const auto& option : options) {
      if (option.first == name) {
        return true;
      }
    }
    return false;
  }
};

// `flags` are the options without a value, `valued` those followed by one ("--dpi 144" or
// "--dpi=144").
inline ToolArguments ReadToolArguments(int argc, char** argv,
                                       std::initializer_list<std::string_view> flags,
                                       std::initializer_list<std::string_view> valued = {}) {
  ToolArguments read;
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (operandsOnly || argument.size() < 2 || argument[0] != '-') {
      read.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      operandsOnly = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      read.help = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    bool known = false;
    for (const std::string_view flag : flags) {
      if (argument == flag) {
        read.options.emplace_back(flag, "");
        known = true;
      }
    }
    for (const std::string_view option : valued) {
      if (name != option) {
        continue;
      }
      known = true;
      if (equals != std::string_view::npos) {
        read.options.emplace_back(option, argument.substr(equals + 1));
      } else if (i + 1 < argc) {
        read.options.emplace_back(option, argv[++i]);
      } else if (read.refused.empty()) {
        read.refused = std::string(option) + " needs a value";
      }
    }
    if (!known && read.refused.empty()) {
      read.refused = "unknown option '" + std::string(argument) + "'";
    }
  }
  return read;
}

// For --help or a refused command line, what the program ends with (having printed the usage
// where it belongs); nothing when it is to go on.
inline std::optional<int> AnswerToolArguments(const ToolArguments& read, const char* tool,
                                              const std::string& usage) {
  if (read.help) {
    std::fputs(usage.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!read.refused.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", tool, read.refused.c_str(), usage.c_str());
    return 2;
  }
  return std::nullopt;
}

// The usage alone, on standard error, for operands that do not fit: 2.
inline int RefuseOperands(const char* tool, const std::string& usage, const char* why) {
  std::fprintf(stderr, "%s: %s\n%s", tool, why, usage.c_str());
  return 2;
}
