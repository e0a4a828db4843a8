#include "app/win32/Console.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The text with Windows' line ends.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') {
      converted += '\r';
    }
    converted += c;
  }
  return converted;
}

// A console ends lines itself; a file or a pipe gets Windows' line ends.
bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    return WriteConsoleA(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) !=
               0 &&
           written == text.size();
  }
  const std::string converted = WithCrLf(text);
  std::size_t done = 0;
  while (done < converted.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, converted.data() + done, static_cast<DWORD>(converted.size() - done),
                   &written, nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool TellUser(const std::string& text, bool isError) {
  // A GUI program gets standard handles only when they were redirected (a pipe, a file).
  const HANDLE given = GetStdHandle(isError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (given != nullptr && given != INVALID_HANDLE_VALUE &&
      GetFileType(given) != FILE_TYPE_UNKNOWN) {
    return WriteAll(given, text);
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      // The prompt has already come back: start on a line of our own.
      const bool written = WriteAll(console, "\n" + text);
      CloseHandle(console);
      FreeConsole();
      return written;
    }
    FreeConsole();
  }
  return MessageBoxA(nullptr, text.c_str(), "Duarelle",
                     MB_OK | (isError ? MB_ICONERROR : MB_ICONINFORMATION)) != 0;
}
