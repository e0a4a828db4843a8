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
#include <string_view>

#include "tools/floorwalk/FloorWalk.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID,
                                               PIO_STATUS_BLOCK, PVOID, ULONG,
                                               FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                               BOOLEAN);

namespace {

// MAX_PATH counts the ending null, so a pattern may hold 260 - 1 = 259 characters.
constexpr std::size_t kMaxPattern = MAX_PATH - 1;

// The tests stop at the first mismatch, so a short name is not read past its null; "..a" gives
// false. Entering these two entries would list the folder itself and its parent again.
bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Holds no handle between listings. It carries the full path, which must end in a backslash
// because both the pattern and the child paths are made by appending to it.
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
  // Closes without a test: List wraps a handle only after the opening succeeded.
  ~Handle() { CloseHandle(handle_); }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsInstallationFileW(const wchar_t* name, std::size_t size) {
  static constexpr wchar_t kName[] = L"kellauncher.ini";
  // The array counts its null: 16 - 1 = 15 characters. Testing the length first keeps the loop
  // inside the name, which has no ending null in a directory record.
  if (size != sizeof kName / sizeof kName[0] - 1)
    return false;
  for (std::size_t i = 0; i < size; ++i) {
    const wchar_t c = name[i] >= L'A' && name[i] <= L'Z' ? name[i] - L'A' + L'a' : name[i];
    if (c != kName[i])
      return false;
  }
  return true;
}

// Opens the folder `name` of the open folder `parent` (or, null, the whole path `name` in the
// object namespace) for listing, as the search does; null where it cannot.
HANDLE NtOpenFolder(HANDLE parent, std::wstring& name) {
  UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                      static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.data()};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE opened = nullptr;
  if (NtOpenFile(&opened, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status,
                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                 FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | 0x4000) < 0)
    return nullptr;
  return opened;
}

// Whether a listing's read that left room for any entry was the last, as on Wine 8, which
// fills a read for as long as entries fit (as the search takes it: no other Wine, and no
// Windows file system, promises it).
bool ReadsAreFilled() {
  static const bool filled = [] {
    const auto version = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    return version && std::string_view(version()).starts_with("8.");
  }();
  return filled;
}

// Reads the open folder's entries whole, counting its files and giving the name of each folder
// in it but "." and ".." to `folder`. `lastWhenRoomLeft`: a read that left room for any entry
// ends the listing where reads are filled.
template <class Folder>
void ListEntries(HANDLE opened, WalkCounts& counts, bool lastWhenRoomLeft, Folder folder) {
  alignas(8) static thread_local unsigned char buffer[64 * 1024];
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK status;
    if (NtQueryDirectoryFile(opened, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
                             FileDirectoryInformation, FALSE, nullptr, restart) < 0)
      return;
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
    if (lastWhenRoomLeft && ReadsAreFilled() && sizeof buffer - status.Information >= 1024)
      return;
  }
}

class NtPending : public PendingFolder {
 public:
  NtPending(std::shared_ptr<Handle> parent, std::wstring name, std::size_t pathLength)
      : parent_(std::move(parent)), name_(std::move(name)), pathLength_(pathLength) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    HANDLE opened = nullptr;
    if (parent_) {
      opened = NtOpenFolder(parent_->Get(), name_);
      if (!opened)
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
    ListEntries(opened, counts, false, [&](const wchar_t* name, std::size_t size) {
      // As the search, no folder whose listing pattern would pass what Windows allows.
      if (pathLength_ + size + 3 <= kMaxPattern)
        below.push_back(
            std::make_unique<NtPending>(self, std::wstring(name, size), pathLength_ + size + 1));
    });
  }

 private:
  std::shared_ptr<Handle> parent_;
  std::wstring name_;
  std::size_t pathLength_;
};

// "ntpath": as "nt", but each folder opened by its whole path in the object namespace
// ("\\??\\C:\\..."), not relative to its parent; on Wine 8 a read that left room for any
// entry ends the folder's listing.
class NtPathPending : public PendingFolder {
 public:
  explicit NtPathPending(std::wstring path) : path_(std::move(path)) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    HANDLE opened = NtOpenFolder(nullptr, path_);
    if (!opened)
      return;
    Handle self(opened);
    ++counts.folders;
    const std::size_t pathLength = path_.size() - 4;  // less the "\\??\\"
    ListEntries(opened, counts, true, [&](const wchar_t* name, std::size_t size) {
      if (pathLength + size + 3 <= kMaxPattern) {
        std::wstring path = path_;
        path.append(name, size) += L'\\';
        below.push_back(std::make_unique<NtPathPending>(std::move(path)));
      }
    });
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
