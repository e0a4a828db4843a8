#pragma once

// The window a probe works on: the visible top-level one with a title and a client size.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

struct Wanted {
  const char* title;
  int width;
  int height;
  HWND found;
};

inline BOOL CALLBACK MatchWanted(HWND window, LPARAM data) {
  auto* wanted = reinterpret_cast<Wanted*>(data);
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  RECT client{};
  if (IsWindowVisible(window) && std::strcmp(title, wanted->title) == 0 &&
      GetClientRect(window, &client) && client.right == wanted->width &&
      client.bottom == wanted->height) {
    wanted->found = window;
    return FALSE;
  }
  return TRUE;
}

// Looks for the window every 100 ms for up to 30 s; `wanted.found` stays null when none came.
inline void AwaitWanted(Wanted& wanted) {
  for (int tries = 0; tries < 300 && wanted.found == nullptr; ++tries) {
    EnumWindows(MatchWanted, reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found == nullptr)
      Sleep(100);
  }
}
