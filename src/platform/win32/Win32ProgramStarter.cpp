#include "platform/win32/Win32ProgramStarter.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The system's text for an error number, in the ANSI code page, with the program's path for the
// "%1" that some texts hold ("%1 is not a valid Win32 application.").
std::string SystemMessage(DWORD error, std::string_view program) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0)
    return "Error " + std::to_string(error);
  std::string message(text, length);
  LocalFree(text);
  for (std::size_t at = message.find("%1"); at != std::string::npos;
       at = message.find("%1", at + program.size())) {
    message.replace(at, 2, program);
  }
  return message;
}

}  // namespace

void Win32ProgramStarter::Start(std::string_view program, std::string_view commandLine,
                                std::string_view folder) {
  const std::string application(program);
  const std::string directory(folder);
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');

  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // An empty application name would make CreateProcessA take the program from the command line.
  if (application.empty())
    throw EProgramStartError(program, SystemMessage(ERROR_PATH_NOT_FOUND, program));
  // An empty folder would leave the program in the launcher's current folder.
  if (directory.empty())
    throw EProgramStartError(program, SystemMessage(ERROR_DIRECTORY, program));
  if (!CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &process)) {
    throw EProgramStartError(program, SystemMessage(GetLastError(), program));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void Win32ProgramStarter::CheckStartable(std::string_view program) {
  const std::string path(program);
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = path.empty() ? ERROR_PATH_NOT_FOUND : GetLastError();
    throw EProgramStartError(program, SystemMessage(error, program));
  }
  // A folder of the program's name is what CreateProcessA refuses with this error.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    throw EProgramStartError(program, SystemMessage(ERROR_ACCESS_DENIED, program));
}
