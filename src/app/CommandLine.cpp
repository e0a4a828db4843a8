/*
 * Turns the program's arguments into one StartRequest and builds the version and usage texts;
 * printing is left to the callers. ParseCommandLine reads from left to right, remembers the one
 * mode option seen so far, and ends at the first problem with a Refused request. The names it
 * accepts, the names quoted in its refusals and those in the usage all come from AllEditions, so
 * they stay in step.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <string_view>

#ifndef DUARELLE_VERSION
#define DUARELLE_VERSION "unknown"
#endif

namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    // std::tolower is undefined for negative values, which a plain char above 127 may be, hence
    // the cast to unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lowered;
}

std::optional<Edition> EditionNamed(std::string_view name) {
  const std::string lowered = Lowered(name);
  for (Edition edition : AllEditions) {
    if (lowered == Lowered(ProfileOf(edition).subkeyName)) {
      return edition;
    }
  }
  return std::nullopt;
}

// The editions' names, each as `name` gives it, set apart by `between` and the last by `last`:
// "latino or internacional".
std::string EditionNames(std::string (*name)(std::string_view), std::string_view between,
                         std::string_view last) {
  std::string names;
  for (std::size_t i = 0; i < AllEditions.size(); ++i) {
    // With names a, b, c and the separators ", " and " and " this gives "a, b and c"; with two
    // names only `last` is used.
    if (i > 0)
      names += i + 1 == AllEditions.size() ? last : between;
    names += name(ProfileOf(AllEditions[i]).subkeyName);
  }
  return names;
}

std::string OptionNames() {
  return EditionNames(Lowered, " or ", " or ");
}

std::string ProductNames() {
  // The lambda must stay without captures, or it no longer converts to the function pointer
  // EditionNames takes.
  return EditionNames([](std::string_view name) { return "Skarrow WC " + std::string(name); }, ", ",
                      " and ");
}

StartRequest Refuse(std::string problem) {
  StartRequest request;
  request.mode = StartMode::Refused;
  request.problem = std::move(problem);
  return request;
}

}  // namespace

StartRequest ParseCommandLine(const std::vector<std::string>& arguments) {
  std::optional<StartRequest> chosen;
  std::string chosenOption;
  bool help = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    StartRequest request;
    std::string option = argument;
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      help = true;
      // Skips the check for a second option below, so help may stand beside another option:
      // "--version --help" gives Help.
      continue;
    }
    if (argument == "--version") {
      request.mode = StartMode::Version;
    } else if (argument == "--search-again") {
      request.mode = StartMode::SearchAgain;
    } else if (argument == "--edition" || argument.starts_with("--edition=")) {
      // The bare name, so that a clash is reported without the "=latino" part.
      option = "--edition";
      std::string name;
      if (argument == "--edition") {
        if (i + 1 >= arguments.size()) {
          return Refuse("--edition needs an edition: " + OptionNames());
        }
        // Takes the next argument whatever it looks like, and the loop then passes over it: in
        // "--edition --help" the name looked up is "--help".
        name = arguments[++i];
      } else {
        name = argument.substr(std::string_view("--edition=").size());
      }
      const std::optional<Edition> edition = EditionNamed(name);
      if (!edition) {
        return Refuse("unknown edition '" + name + "': " + OptionNames());
      }
      request.mode = StartMode::Edition;
      request.edition = *edition;
    } else if (argument.starts_with("-")) {
      return Refuse("unknown option '" + argument + "'");
    } else {
      return Refuse("unexpected argument '" + argument + "'");
    }
    // The same option given twice is refused too, even with equal values.
    if (chosen) {
      return Refuse(chosenOption + " and " + option + " cannot be given together");
    }
    chosen = request;
    chosenOption = option;
  }
  // Decided only after the loop, so a bad argument is refused even when it follows --help.
  if (help) {
    StartRequest request;
    request.mode = StartMode::Help;
    return request;
  }
  // With no arguments this is the default request, whose mode is Launcher.
  return chosen.value_or(StartRequest{});
}

std::string VersionText() {
  return std::string("duarelle ") + DUARELLE_VERSION;
}

std::string UsageText() {
  return "Usage: duarelle [OPTION]\n"
         "Launcher of " +
         ProductNames() +
         ". Without an option it\n"
         "offers the installed editions.\n"
         "\n"
         "  --edition " +
         EditionNames(Lowered, "|", "|") +
         "\n"
         "                   make that edition current and start it, without offering the\n"
         "                   choices (the drive is searched first when an edition is not\n"
         "                   recorded yet)\n"
         "  --search-again   search drive C: for the installations now, record what is found,\n"
         "                   then offer the editions\n"
         "  --version        print the version and end\n"
         "  --help           print this help and end\n"
         "\n"
         "Exit codes: 0 done (with --edition: the edition was started), 1 the start-up or the\n"
         "start of the edition failed, 2 a command line it does not take, 3 the edition asked\n"
         "for is not installed on drive C:.\n";
}
