// A screen reader's client of our own: reads a window of the program through Active
// Accessibility, does default actions and listens for the focus moving.
//   e2e_access_probe TITLE WIDTH HEIGHT tree
//     one line per object of the window's client: "ROLE|NAME|STATES|LEFT,TOP,WIDTH,HEIGHT|ACTION",
//     the box relative to the window's client area, the states as words, texts in UTF-8
//   e2e_access_probe TITLE WIDTH HEIGHT do NAME
//     the default action of the child named NAME: prints "done" or "refused 0xHRESULT"
//   e2e_access_probe TITLE WIDTH HEIGHT tabs COUNT
//     presses Tab COUNT times in the window and prints the name of each object that got the
//     focus, as the focus events tell it
// The window is the visible top-level one with that title and client size. Exit code 0 when the
// request was answered, 1 when it failed or was refused, 2 on bad arguments, 3 when no such
// window appeared within 30 s.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WantedWindow.h"

namespace {

std::string Utf8(BSTR text) {
  if (text == nullptr) {
    return "";
  }
  const int length = static_cast<int>(SysStringLen(text));
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, converted.data(), size, nullptr, nullptr);
  SysFreeString(text);
  return converted;
}

VARIANT Child(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::string RoleWord(long role) {
  switch (role) {
    case ROLE_SYSTEM_WINDOW:
      return "window";
    case ROLE_SYSTEM_DIALOG:
      return "dialog";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "button";
    case ROLE_SYSTEM_STATICTEXT:
      return "text";
    default:
      return "role" + std::to_string(role);
  }
}

std::string StateWords(long states) {
  std::string words;
  const struct {
    long bit;
    const char* word;
  } known[] = {{STATE_SYSTEM_FOCUSABLE, "focusable"},
               {STATE_SYSTEM_FOCUSED, "focused"},
               {STATE_SYSTEM_INVISIBLE, "invisible"},
               {STATE_SYSTEM_UNAVAILABLE, "unavailable"}};
  for (const auto& state : known) {
    if ((states & state.bit) != 0) {
      words += words.empty() ? state.word : std::string(" ") + state.word;
    }
  }
  return words;
}

std::string Name(IAccessible* object, long id) {
  BSTR name = nullptr;
  object->get_accName(Child(id), &name);
  return Utf8(name);
}

void PrintObject(IAccessible* client, long id, const POINT& origin) {
  VARIANT role;
  VariantInit(&role);
  client->get_accRole(Child(id), &role);
  VARIANT state;
  VariantInit(&state);
  client->get_accState(Child(id), &state);
  long left = 0, top = 0, width = 0, height = 0;
  const HRESULT located = client->accLocation(&left, &top, &width, &height, Child(id));
  char box[64] = "?";
  if (SUCCEEDED(located)) {
    std::snprintf(box, sizeof box, "%ld,%ld,%ld,%ld", left - origin.x, top - origin.y, width,
                  height);
  } else {
    std::snprintf(box, sizeof box, "failed 0x%08lX", static_cast<unsigned long>(located));
  }
  BSTR action = nullptr;
  client->get_accDefaultAction(Child(id), &action);
  std::printf("%s|%s|%s|%s|%s\n", RoleWord(role.vt == VT_I4 ? role.lVal : -1).c_str(),
              Name(client, id).c_str(), StateWords(state.vt == VT_I4 ? state.lVal : 0).c_str(), box,
              Utf8(action).c_str());
}

int Tree(IAccessible* client, HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  PrintObject(client, CHILDID_SELF, origin);
  long count = 0;
  if (FAILED(client->get_accChildCount(&count)) || count <= 0) {
    return 1;
  }
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  LONG got = 0;
  if (FAILED(AccessibleChildren(client, 0, count, children.data(), &got))) {
    return 1;
  }
  for (LONG at = 0; at < got; ++at) {
    if (children[at].vt == VT_I4) {
      PrintObject(client, children[at].lVal, origin);
    }
    VariantClear(&children[at]);
  }
  return 0;
}

int Do(IAccessible* client, const char* name) {
  long count = 0;
  client->get_accChildCount(&count);
  for (long id = 1; id <= count; ++id) {
    if (Name(client, id) == name) {
      const HRESULT result = client->accDoDefaultAction(Child(id));
      if (SUCCEEDED(result)) {
        std::printf("done\n");
        return 0;
      }
      std::printf("refused 0x%08lX\n", static_cast<unsigned long>(result));
      return 1;
    }
  }
  std::printf("no object named %s\n", name);
  return 1;
}

std::vector<std::string>* focused = nullptr;
HWND watched = nullptr;

void CALLBACK FocusMoved(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (focused == nullptr || window != watched || object != OBJID_CLIENT) {
    return;
  }
  IAccessible* source = nullptr;
  VARIANT id;
  VariantInit(&id);
  if (SUCCEEDED(AccessibleObjectFromEvent(window, object, child, &source, &id)) && source) {
    BSTR name = nullptr;
    source->get_accName(id, &name);
    focused->push_back(Utf8(name));
    source->Release();
  }
}

// Handles this thread's messages (the hook's calls come with them) for up to `ms`, or until
// `until` holds.
template <class Until>
void Pump(DWORD ms, Until until) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!until() && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
  }
}

int Tabs(HWND window, int count) {
  std::vector<std::string> names;
  focused = &names;
  watched = window;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr,
                                             FocusMoved, process, 0, WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) {
    std::printf("no hook\n");
    return 1;
  }
  for (int press = 0; press < count; ++press) {
    const std::size_t before = names.size();
    PostMessageW(window, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(window, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
    // Patience only: each press is awaited until its event comes.
    Pump(10000, [&] { return names.size() > before; });
  }
  UnhookWinEvent(hook);
  focused = nullptr;
  for (const std::string& name : names) {
    std::printf("%s\n", name.c_str());
  }
  return static_cast<int>(names.size()) == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT tree|do NAME|tabs COUNT\n", argv[0]);
    return 2;
  }
  Wanted wanted{argv[1], std::atoi(argv[2]), std::atoi(argv[3]), nullptr};
  const std::string command = argv[4];
  // This probe reads boxes in the screen's own pixels, as a screen reader does.
  SetProcessDPIAware();
  AwaitWanted(wanted);
  if (wanted.found == nullptr) {
    std::fprintf(stderr, "no window %s %sx%s\n", argv[1], argv[2], argv[3]);
    return 3;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (command == "tabs" && argc == 6) {
    return Tabs(wanted.found, std::atoi(argv[5]));
  }
  IAccessible* client = nullptr;
  const HRESULT got =
      AccessibleObjectFromWindow(wanted.found, static_cast<DWORD>(OBJID_CLIENT),
                                 __uuidof(IAccessible), reinterpret_cast<void**>(&client));
  if (FAILED(got) || client == nullptr) {
    std::printf("no client object: 0x%08lX\n", static_cast<unsigned long>(got));
    return 1;
  }
  int status = 2;
  if (command == "tree") {
    status = Tree(client, wanted.found);
  } else if (command == "do" && argc == 6) {
    status = Do(client, argv[5]);
  }
  client->Release();
  return status;
}
