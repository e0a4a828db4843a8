#include "platform/win32/access/Win32OleFunctions.h"

#include <string>

namespace {

template <class Function>
Function Lookup(HMODULE module, const char* name) {
  if (module == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

Win32OleFunctions Load() {
  Win32OleFunctions functions;
  const HMODULE oleacc = LoadLibraryA("oleacc.dll");
  const HMODULE oleaut = LoadLibraryA("oleaut32.dll");
  const HMODULE ole = LoadLibraryA("ole32.dll");
  functions.lresultFromObject =
      Lookup<decltype(functions.lresultFromObject)>(oleacc, "LresultFromObject");
  functions.createStdAccessibleObject =
      Lookup<decltype(functions.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
  functions.sysAllocStringLen =
      Lookup<decltype(functions.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
  using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
  if (const auto coInitializeEx = Lookup<CoInitializeExFunction>(ole, "CoInitializeEx")) {
    // Kept for the thread's life: the objects handed out may be called until the process ends.
    // A thread that has COM already in another model serves as it is.
    const HRESULT result = coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    functions.comReady = SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
  }
  return functions;
}

}  // namespace

const Win32OleFunctions& OleFunctions() {
  static const Win32OleFunctions functions = Load();
  return functions;
}

BSTR AllocWindows1252(std::string_view text) {
  const Win32OleFunctions& functions = OleFunctions();
  if (functions.sysAllocStringLen == nullptr) {
    return nullptr;
  }
  std::wstring wide(text.size(), L'\0');
  const int length = text.empty()
                         ? 0
                         : MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()),
                                               wide.data(), static_cast<int>(wide.size()));
  return functions.sysAllocStringLen(wide.data(), static_cast<UINT>(length));
}
