// Stands for the game client's own launcher in the end-to-end run: it writes down how it was
// started into "KelLauncher.started" beside itself, and ends.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);

  std::string report(module);
  report = report.substr(0, report.rfind('\\') + 1) + "KelLauncher.started";
  // Written under another name first, so the reader never sees half a report.
  const std::string partial = report + ".part";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file)
    return 1;
  std::fprintf(file, "commandLine=%s\ndirectory=%s\nmodule=%s\n", GetCommandLineA(), directory,
               module);
  std::fclose(file);
  return MoveFileA(partial.c_str(), report.c_str()) ? 0 : 1;
}
