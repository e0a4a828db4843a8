// The Windows program: the real registry, drive, INI reader, program start and windows.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/win32/Console.h"
#include "platform/seams/Machine.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Fonts.h"
#include "platform/win32/Win32Hive.h"
#include "platform/win32/Win32ProfileReader.h"
#include "platform/win32/Win32ProgramStarter.h"
#include "platform/win32/Win32WindowHost.h"

namespace {

// The arguments after the program's name, split as the C run-time splits them, in the
// system's code page (an option the program does not take is only quoted back).
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_ACP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
    argument.resize(argument.size() - 1);
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const StartRequest request = ParseCommandLine(Arguments());
  switch (request.mode) {
    case StartMode::Help:
    case StartMode::Version:
      if (!TellUser(request.mode == StartMode::Help ? UsageText() : VersionText() + "\n", false)) {
        // An answer that nobody can read is no success, and is said where it can be.
        TellUser("duarelle: cannot write the answer to standard output\n", true);
        return ExitCode::Failure;
      }
      return ExitCode::Success;
    case StartMode::Refused:
      TellUser("duarelle: " + request.problem + "\n\n" + UsageText(), true);
      return ExitCode::Usage;
    case StartMode::Launcher:
    case StartMode::SearchAgain:
    case StartMode::Edition:
      break;
  }
  Win32Hive registry;
  Win32FileSystem drive;
  Win32ProfileReader profiles;
  Win32ProgramStarter programs;
  Win32WindowHost windows;
  Win32Fonts fonts;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoA(&startup);
  Machine machine{
      registry, drive, profiles, programs,
      windows,  fonts, nullptr,  ShowStateFromStartup(startup.dwFlags, startup.wShowWindow)};
  return RunDuarelle(machine, request);
}
