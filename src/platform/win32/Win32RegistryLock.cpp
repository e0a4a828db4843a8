#include "platform/win32/Win32RegistryLock.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// One name for every launcher of the machine, whatever its session: the registry key they
// write is the machine's.
constexpr wchar_t kMutexName[] = L"Global\\Duarelle.Registry.Lock";
// Where the holder leaves its process number, for a launcher that gives up waiting to name it.
// In the session's namespace: any user may make it there.
constexpr wchar_t kHolderName[] = L"Local\\Duarelle.Registry.Holder";
constexpr DWORD kMutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Everyone may wait on the mutex and release it once held, nothing more; so a launcher of
// another user opens what the first one made.
HANDLE MakeMutex() {
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  alignas(DWORD) unsigned char aclBytes[64];
  PACL acl = reinterpret_cast<PACL>(aclBytes);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    if (InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) &&
        AddAccessAllowedAce(acl, ACL_REVISION, kMutexAccess, everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
      attributes.lpSecurityDescriptor = &descriptor;
    }
  }
  HANDLE mutex = CreateMutexExW(&attributes, kMutexName, 0, kMutexAccess);
  if (everyone)
    FreeSid(everyone);
  return mutex;
}

// The holder's number, kept in a small shared page while the lock is held.
class HolderPage {
 public:
  HolderPage() {
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                  kHolderName);
    if (mapping_)
      page_ = static_cast<volatile LONG*>(
          MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
  }
  HolderPage(const HolderPage&) = delete;
  HolderPage& operator=(const HolderPage&) = delete;
  ~HolderPage() {
    if (page_)
      UnmapViewOfFile(const_cast<LONG*>(page_));
    if (mapping_)
      CloseHandle(mapping_);
  }
  void Set(DWORD process) {
    if (page_)
      InterlockedExchange(page_, static_cast<LONG>(process));
  }
  DWORD Get() const { return page_ ? static_cast<DWORD>(*page_) : 0; }

 private:
  HANDLE mapping_ = nullptr;
  volatile LONG* page_ = nullptr;
};

HolderPage& Holders() {
  static HolderPage page;
  return page;
}

// "process 1234 (name.exe)", or "" when nobody is named.
std::string Describe(DWORD process) {
  if (process == 0)
    return "";
  std::string described = "process " + std::to_string(process);
  if (HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process)) {
    char path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameA(handle, 0, path, &size)) {
      const std::string full(path, size);
      described += " (" + full.substr(full.find_last_of("\\/") + 1) + ")";
    }
    CloseHandle(handle);
  }
  return described;
}

}  // namespace

namespace {
// How deep this thread is in locks it holds: the mutex is taken once, by the outermost.
thread_local int heldHere = 0;
}  // namespace

Win32RegistryLock::Win32RegistryLock(const RegistryWait& wait) {
  if (heldHere > 0) {
    ++heldHere;
    nested_ = true;
    held_ = true;
    return;
  }
  HANDLE mutex = MakeMutex();
  if (!mutex) {
    std::fprintf(stderr,
                 "duarelle: cannot make the registry lock (error %lu); writing without it\n",
                 static_cast<unsigned long>(GetLastError()));
    held_ = true;
    return;
  }
  mutex_ = mutex;
  // Waited on in short steps, so that the windows keep answering while another launcher writes.
  using Clock = std::chrono::steady_clock;
  constexpr DWORD kAnswerEveryMs = 50;
  const Clock::time_point start = Clock::now();
  for (;;) {
    const DWORD got = WaitForSingleObject(mutex, kAnswerEveryMs);
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
      owned_ = true;
      held_ = true;
      ++heldHere;
      Holders().Set(GetCurrentProcessId());
      return;
    }
    if (got != WAIT_TIMEOUT) {
      std::fprintf(stderr, "duarelle: cannot wait for the registry lock (error %lu)\n",
                   static_cast<unsigned long>(GetLastError()));
      return;
    }
    if (Clock::now() - start >= wait.limit)
      break;
    if (wait.keepAnswering) {
      try {
        wait.keepAnswering();
      } catch (...) {
        // Given up by the window (a close): nothing was taken, and nothing is kept open.
        CloseHandle(mutex);
        mutex_ = nullptr;
        throw;
      }
    }
  }
  gaveUp_ = true;
  holder_ = Describe(Holders().Get());
  const long long seconds = (wait.limit.count() + 999) / 1000;
  std::fprintf(stderr,
               "duarelle: the registry is in use by another program%s; nothing was written "
               "(gave up waiting for the launchers' lock after %lld s)\n",
               holder_.empty() ? "" : (", " + holder_).c_str(), seconds);
}

Win32RegistryLock::~Win32RegistryLock() {
  if (nested_) {
    --heldHere;
    return;
  }
  if (owned_) {
    --heldHere;
    Holders().Set(0);
    ReleaseMutex(static_cast<HANDLE>(mutex_));
  }
  if (mutex_)
    CloseHandle(static_cast<HANDLE>(mutex_));
}
