// Started by the program-start tests. Environment: DUARELLE_PROBE_REPORT (file to write),
// DUARELLE_PROBE_GO / DUARELLE_PROBE_DONE (events), DUARELLE_PROBE_INHERIT (a handle value of
// the starter's; resetting it shows whether it was inherited).
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Variable(const char* name) {
  char buffer[1024];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  if (length == 0 || length >= sizeof(buffer))
    return {};
  return std::string(buffer, length);
}

}  // namespace

int main() {
  // Waiting for the starter proves that it did not wait for this program.
  if (HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, Variable("DUARELLE_PROBE_GO").c_str())) {
    WaitForSingleObject(go, INFINITE);
    CloseHandle(go);
  }

  const std::string inherit = Variable("DUARELLE_PROBE_INHERIT");
  if (!inherit.empty()) {
    ResetEvent(reinterpret_cast<HANDLE>(std::strtoull(inherit.c_str(), nullptr, 16)));
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoA(&startup);
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);

  if (FILE* report = std::fopen(Variable("DUARELLE_PROBE_REPORT").c_str(), "wb")) {
    std::fprintf(report, "pid=%lu\ncommandLine=%s\nmodule=%s\ndirectory=%s\nflags=%lu\nshow=%u\n",
                 GetCurrentProcessId(), GetCommandLineA(), module, directory, startup.dwFlags,
                 static_cast<unsigned>(startup.wShowWindow));
    std::fclose(report);
  }

  if (HANDLE done =
          OpenEventA(EVENT_MODIFY_STATE, FALSE, Variable("DUARELLE_PROBE_DONE").c_str())) {
    SetEvent(done);
    CloseHandle(done);
  }
  return 0;
}
