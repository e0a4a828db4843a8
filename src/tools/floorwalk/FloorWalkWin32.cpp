// The Windows floors: "find" lists each folder by its path with FindFirstFileExA (basic
// information, large fetches); "nt" opens each folder relative to its parent's handle by the
// name just listed and reads it whole with NtQueryDirectoryFile into a large buffer, no mask;
// "ntpath" reads as "nt" but opens each folder by its whole path.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "tools/floorwalk/FloorWalk.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID,
                                               PIO_STATUS_BLOCK, PVOID, ULONG,
                                               FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                               BOOLEAN);

namespace {

constexpr std::size_t kMaxPattern = MAX_PATH - 1;

bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

class FindPending : public PendingFolder {
 public:
  explicit FindPending(std::string path) : path_(std::move(path)) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    const std::string pattern = path_ + "*";
    if (pattern.size() > kMaxPattern)
      return;
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE)
      return;
    ++counts.folders;
    do {
      const char* name = data.cFileName;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!IsDots(name))
          below.push_back(std::make_unique<FindPending>(path_ + name + "\\"));
      } else {
        ++counts.files;
        if (IsInstallationFile(name, std::strlen(name)))
          ++counts.matches;
      }
    } while (FindNextFileA(handle, &data));
    FindClose(handle);
  }

 private:
  std::string path_;
};

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { CloseHandle(handle_); }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsInstallationFileW(const wchar_t* name, std::size_t size) {
  static constexpr wchar_t kName[] = L"kellauncher.ini";
  if (size != sizeof kName / sizeof kName[0] - 1)
    return false;
  for (std::size_t i = 0; i < size; ++i) {
    const wchar_t c = name[i] >= L'A' && name[i] <= L'Z' ? name[i] - L'A' + L'a' : name[i];
    if (c != kName[i])
      return false;
  }
  return true;
}

// Counts the files of one read of a folder's entries and gives the name of each folder in it
// but "." and ".." to `folder`.
template <class Folder>
void TakeEntries(const unsigned char* buffer, WalkCounts& counts, Folder folder) {
  for (ULONG at = 0;;) {
    const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer + at);
    const std::size_t size = entry->FileNameLength / sizeof(wchar_t);
    const wchar_t* name = entry->FileName;
    if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (!(name[0] == L'.' && (size == 1 || (size == 2 && name[1] == L'.'))))
        folder(name, size);
    } else {
      ++counts.files;
      if (IsInstallationFileW(name, size))
        ++counts.matches;
    }
    if (entry->NextEntryOffset == 0)
      break;
    at += entry->NextEntryOffset;
  }
}

class NtPending : public PendingFolder {
 public:
  NtPending(std::shared_ptr<Handle> parent, std::wstring name, std::size_t pathLength)
      : parent_(std::move(parent)), name_(std::move(name)), pathLength_(pathLength) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    HANDLE opened = nullptr;
    if (parent_) {
      UNICODE_STRING name{static_cast<USHORT>(name_.size() * sizeof(wchar_t)),
                          static_cast<USHORT>(name_.size() * sizeof(wchar_t)), name_.data()};
      OBJECT_ATTRIBUTES attributes;
      InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, parent_->Get(), nullptr);
      IO_STATUS_BLOCK status;
      if (NtOpenFile(&opened, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | 0x4000) < 0)
        return;
    } else {
      opened = CreateFileW(name_.c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (opened == INVALID_HANDLE_VALUE)
        return;
    }
    parent_.reset();
    auto self = std::make_shared<Handle>(opened);
    ++counts.folders;
    alignas(8) static thread_local unsigned char buffer[64 * 1024];
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
      IO_STATUS_BLOCK status;
      if (NtQueryDirectoryFile(opened, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
                               FileDirectoryInformation, FALSE, nullptr, restart) < 0)
        break;
      TakeEntries(buffer, counts, [&](const wchar_t* name, std::size_t size) {
        // As the search, no folder whose listing pattern would pass what Windows allows.
        if (pathLength_ + size + 3 <= kMaxPattern)
          below.push_back(
              std::make_unique<NtPending>(self, std::wstring(name, size), pathLength_ + size + 1));
      });
    }
  }

 private:
  std::shared_ptr<Handle> parent_;
  std::wstring name_;
  std::size_t pathLength_;
};

// Wine fills a listing's buffer for as long as entries fit: a read that left room for any entry
// was the last. (A Windows file system promises no such thing.)
bool UnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// "ntpath": as "nt", but each folder opened by its whole path in the object namespace
// ("\\??\\C:\\..."), not relative to its parent; under Wine a read that left room for any
// entry ends the folder's listing.
class NtPathPending : public PendingFolder {
 public:
  explicit NtPathPending(std::wstring path) : path_(std::move(path)) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    UNICODE_STRING text{static_cast<USHORT>(path_.size() * sizeof(wchar_t)),
                        static_cast<USHORT>(path_.size() * sizeof(wchar_t)), path_.data()};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK opening;
    HANDLE opened = nullptr;
    if (NtOpenFile(&opened, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &opening,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | 0x4000) < 0)
      return;
    Handle self(opened);
    ++counts.folders;
    const std::size_t pathLength = path_.size() - 4;  // less the "\\??\\"
    alignas(8) static thread_local unsigned char buffer[64 * 1024];
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
      IO_STATUS_BLOCK status;
      if (NtQueryDirectoryFile(opened, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
                               FileDirectoryInformation, FALSE, nullptr, restart) < 0)
        break;
      TakeEntries(buffer, counts, [&](const wchar_t* name, std::size_t size) {
        if (pathLength + size + 3 <= kMaxPattern) {
          std::wstring path = path_;
          path.append(name, size) += L'\\';
          below.push_back(std::make_unique<NtPathPending>(std::move(path)));
        }
      });
      if (UnderWine() && sizeof buffer - status.Information >= 1024)
        break;
    }
  }

 private:
  std::wstring path_;
};

}  // namespace

const char* ListingWays() {
  return "find|nt|ntpath";
}

std::unique_ptr<PendingFolder> StartFolder(const std::string& way, const std::string& folder,
                                           std::string& problem) {
  std::string root = folder;
  if (root.empty() || root.back() != '\\')
    root += '\\';
  if (way.empty() || way == "find")
    return std::make_unique<FindPending>(root);
  if (way == "nt") {
    const int size = MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, wide.data(), size);
    return std::make_unique<NtPending>(nullptr, wide, root.size());
  }
  if (way == "ntpath") {
    const int size = MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, wide.data(), size);
    return std::make_unique<NtPathPending>(L"\\??\\" + wide);
  }
  problem = "no listing way '" + way + "' here (" + ListingWays() + ")";
  return nullptr;
}
