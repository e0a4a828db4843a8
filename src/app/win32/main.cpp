// The Windows program: the real registry, drive, INI reader, program start and windows.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/Startup.h"
#include "platform/seams/Machine.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Hive.h"
#include "platform/win32/Win32ProfileReader.h"
#include "platform/win32/Win32ProgramStarter.h"
#include "platform/win32/Win32WindowHost.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Win32Hive registry;
  Win32FileSystem drive;
  Win32ProfileReader profiles;
  Win32ProgramStarter programs;
  Win32WindowHost windows;
  Machine machine{registry, drive, profiles, programs, windows};
  return RunDuarelle(machine);
}
