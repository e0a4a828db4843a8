#include "platform/win32/Win32FileSystem.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The system's native calls the listing uses, looked up in ntdll.dll once: where one is missing,
// folders are listed with FindFirstFileExA instead.
struct NativeCalls {
  using QueryDirectory = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK,
                                          PVOID, ULONG, FILE_INFORMATION_CLASS, BOOLEAN,
                                          PUNICODE_STRING, BOOLEAN);
  using OpenFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                    ULONG, ULONG);
  using QueryInformation = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                            FILE_INFORMATION_CLASS);

  NativeCalls() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll)
      return;
    Look(ntdll, "NtQueryDirectoryFile", queryDirectory);
    Look(ntdll, "NtOpenFile", openFile);
    Look(ntdll, "NtQueryInformationFile", queryInformation);
    const char* (*wineVersion)() = nullptr;
    Look(ntdll, "wine_get_version", wineVersion);
    underWine = wineVersion != nullptr;
    // Measured on Wine 8 only: another may end a read early, and the rest of the folder would
    // go unread.
    const char* version = underWine ? wineVersion() : nullptr;
    fillsReads = version && std::string_view(version).starts_with("8.");
  }
  bool Complete() const { return queryDirectory && openFile && queryInformation; }

  // Through the plain function type that any function pointer converts to and from.
  template <class Call>
  static void Look(HMODULE module, const char* name, Call& call) {
    call = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }

  QueryDirectory queryDirectory = nullptr;
  OpenFile openFile = nullptr;
  QueryInformation queryInformation = nullptr;
  // Wine gives every folder of a drive the drive's serial number and its Linux inode number as
  // the file index, whatever file system below the drive holds it.
  bool underWine = false;
  // The Wine whose listing fills a read for as long as entries fit.
  bool fillsReads = false;
};

const NativeCalls& Native() {
  static const NativeCalls calls;
  return calls;
}

#ifndef FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG FILE_OPEN_FOR_BACKUP_INTENT = 0x00004000;
#endif
// One read of a folder's entries: a few hundred names at a time.
constexpr ULONG kBlockBytes = 64 * 1024;
// More than any one entry takes in a read: its fixed part, a name of 255 characters, alignment.
constexpr ULONG kRoomForAnyEntry = 1024;
// Readers that read a drive fastest under Wine 8 (search-bench.sh: 1, 2, 4, 8 and 15 readers
// measured against each other).
constexpr unsigned kMostReadersUnderWine = 4;

// The file id class, which the headers' list of classes stops short of.
constexpr auto kFileIdInformation = static_cast<FILE_INFORMATION_CLASS>(59);

// The file id class's answer.
struct FileIdAnswer {
  ULONGLONG volumeSerialNumber;
  std::uint64_t fileId[2];  // 128 bits: the file index, wider on file systems that need it
};

// The identity of an open folder on Windows: the volume's serial number and the file id of 128
// bits, in one question; where the system has no such question (before Windows 8), the serial
// number of 32 bits and the file index of 64.
std::optional<FolderIdentity> FileIdOf(HANDLE handle) {
  FileIdAnswer id{};
  IO_STATUS_BLOCK status;
  if (Native().queryInformation &&
      Native().queryInformation(handle, &status, &id, sizeof id, kFileIdInformation) >= 0)
    return FolderIdentity{id.volumeSerialNumber, id.fileId[0], id.fileId[1]};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info))
    return std::nullopt;
  return FolderIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0};
}

// Under Wine neither of those tells two file systems apart: every folder of a drive has the
// drive's serial number (or none) and its Linux inode number as the file index, so a second disk
// below the drive repeats the first one's. What names one folder there is the path it has with
// every link resolved. Without a link on the way that is the path the search reached it by;
// through one, the system says it. The identity is that path, hashed (with its length) into
// more bits than any number of folders could make collide.
FolderIdentity IdentityOfRealPath(std::string_view path) {
  if (path.size() > 1 && path.back() == '\\')
    path.remove_suffix(1);
  std::uint64_t first = 0xCBF29CE484222325ull, second = 0x84222325CBF29CE4ull;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    first = (first ^ byte) * 0x100000001B3ull;
    second = (second + byte + 1) * 0x9E3779B97F4A7C15ull;
    second ^= second >> 29;
  }
  return FolderIdentity{first, second, path.size()};
}

std::optional<FolderIdentity> IdentityThroughLinks(HANDLE handle) {
  char path[MAX_PATH * 4];
  const DWORD size =
      GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0 || size >= sizeof path)
    return std::nullopt;
  std::string_view resolved(path, size);
  if (resolved.substr(0, 4) == "\\\\?\\")
    resolved.remove_prefix(4);
  return IdentityOfRealPath(resolved);
}

class Win32File : public ByteStream {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;
  ~Win32File() override { CloseHandle(handle_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(handle_, buffer, wanted, &read, nullptr))
      return 0;
    return read;
  }

 private:
  HANDLE handle_;
};

// A folder found by its path, listed with "*.*" ("*" where only that still fits).
class Win32Folder : public SearchFolder {
 public:
  explicit Win32Folder(std::string_view path) : pattern_(path) {
    pattern_ += pattern_.size() + 3 <= MaxPathLength ? "*.*" : "*";
  }

  bool Read(FolderEntries& entries) override {
    entries.Clear();
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileExA(pattern_.c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE)
      return false;
    do {
      int attributes = static_cast<int>(data.dwFileAttributes & faAnyFile);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        attributes |= faSymLink;
      entries.Add(data.cFileName, attributes);
    } while (FindNextFileA(handle, &data));
    FindClose(handle);
    return true;
  }

 private:
  std::string pattern_;
};

// A folder open as a handle, read with NtQueryDirectoryFile: all entries, no mask, into a large
// buffer; the folders below it are opened relative to it by the names it listed. Names are
// given in the ANSI code page, as FindFirstFileA gives them; where the system cannot list
// this way, the folder is read with FindFirstFileExA by its path.
class NtFolder : public SearchFolder {
 public:
  // `plain`: no link lies on the way from where the search started.
  NtFolder(HANDLE handle, std::string_view path, bool plain)
      : handle_(handle), path_(path), plain_(plain) {}
  NtFolder(const NtFolder&) = delete;
  NtFolder& operator=(const NtFolder&) = delete;
  ~NtFolder() override { CloseHandle(handle_); }

  HANDLE Handle() const { return handle_; }

  bool Read(FolderEntries& entries) override {
    entries.Clear();
    alignas(8) static thread_local unsigned char block[kBlockBytes];
    IO_STATUS_BLOCK status;
    NTSTATUS result =
        Native().queryDirectory(handle_, nullptr, nullptr, nullptr, &status, block, kBlockBytes,
                                FileDirectoryInformation, FALSE, nullptr, TRUE);
    if (result < 0)
      return Win32Folder(path_).Read(entries);
    char name[MAX_PATH * 2];
    for (; result >= 0;) {
      for (ULONG at = 0;;) {
        const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(block + at);
        const int size = WideCharToMultiByte(
            CP_ACP, 0, entry->FileName, static_cast<int>(entry->FileNameLength / sizeof(WCHAR)),
            name, sizeof name, nullptr, nullptr);
        if (size > 0) {
          int attributes = static_cast<int>(entry->FileAttributes & faAnyFile);
          if ((entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
              (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            attributes |= faSymLink;
          entries.Add(std::string_view(name, static_cast<std::size_t>(size)), attributes);
        }
        if (entry->NextEntryOffset == 0)
          break;
        at += entry->NextEntryOffset;
      }
      // Wine 8 fills a read for as long as entries fit: one that left room for any entry was
      // the last, and asking again would only cost its server a request to say so.
      if (Native().fillsReads && kBlockBytes - status.Information >= kRoomForAnyEntry)
        break;
      result =
          Native().queryDirectory(handle_, nullptr, nullptr, nullptr, &status, block, kBlockBytes,
                                  FileDirectoryInformation, FALSE, nullptr, FALSE);
    }
    return true;
  }

  std::optional<FolderIdentity> Identity() const override {
    if (!Native().underWine)
      return FileIdOf(handle_);
    if (plain_)
      return IdentityOfRealPath(path_);
    return IdentityThroughLinks(handle_);
  }

 private:
  HANDLE handle_;
  std::string path_;
  bool plain_;
};

// Opens the folder named `name` (in the system's own form, UTF-16) for listing: relative to the
// open folder `parent`, or (null) from the object namespace's root.
HANDLE OpenNative(HANDLE parent, const WCHAR* name, int size) {
  UNICODE_STRING text{static_cast<USHORT>(size * sizeof(WCHAR)),
                      static_cast<USHORT>(size * sizeof(WCHAR)), const_cast<WCHAR*>(name)};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = nullptr;
  if (Native().openFile(
          &handle, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status,
          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
          FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT) < 0)
    return nullptr;
  return handle;
}

// Opens the folder `name` (ANSI) of the open folder `parent` for listing.
HANDLE OpenBelow(HANDLE parent, std::string_view name) {
  WCHAR wide[MAX_PATH];
  const int size =
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide, MAX_PATH);
  if (size <= 0)
    return nullptr;
  return OpenNative(parent, wide, size);
}

// Opens the folder at `path` (ANSI, "C:\\...") for listing by its whole path as the system
// names it ("\\??\\C:\\..."), so that no part of it is tidied up as a Windows path would be
// (a name ending in a dot or a space stays that name), as when opened below its parent.
HANDLE OpenByPath(std::string_view path) {
  constexpr int kPrefix = 4;
  WCHAR wide[kPrefix + MAX_PATH * 2] = {L'\\', L'?', L'?', L'\\'};
  const int size = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                       wide + kPrefix, MAX_PATH * 2);
  if (size <= 0)
    return nullptr;
  return OpenNative(nullptr, wide, kPrefix + size);
}

}  // namespace

std::unique_ptr<SearchFolder> Win32FileSystem::OpenFolder(SearchFolder* parent,
                                                          std::string_view name,
                                                          std::string_view path, bool throughLink) {
  // A name with a wildcard would be taken as one by a listing of its path: it is no folder.
  if (path.find_first_of("*?") != std::string_view::npos || !Native().Complete())
    return std::make_unique<Win32Folder>(path);
  HANDLE handle = nullptr;
  if (Native().underWine) {
    // Wine opens a folder by its whole path faster than by its name below the open folder
    // above it, and both its server and its file system give the same folder (README,
    // Performance).
    handle = OpenByPath(path);
  } else if (const auto* above = dynamic_cast<const NtFolder*>(parent); above && !name.empty()) {
    handle = OpenBelow(above->Handle(), name);
  } else {
    const std::string text(path);
    handle = CreateFileA(text.c_str(), FILE_LIST_DIRECTORY,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      handle = nullptr;
  }
  if (!handle)
    return std::make_unique<Win32Folder>(path);
  return std::make_unique<NtFolder>(handle, path, !throughLink);
}

std::optional<FolderIdentity> Win32FileSystem::IdentityOf(std::string_view path) {
  const std::string text(path);
  // Opening for no access at all, with backup semantics, is how a folder opens as a file.
  HANDLE handle =
      CreateFileA(text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return std::nullopt;
  const auto identity = Native().underWine ? IdentityThroughLinks(handle) : FileIdOf(handle);
  CloseHandle(handle);
  return identity;
}

std::unique_ptr<ByteStream> Win32FileSystem::OpenRead(std::string_view path) {
  const std::string text(path);
  // Sharing everything: the game client may hold its INI file open while we read it.
  HANDLE handle = CreateFileA(text.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return nullptr;
  return std::make_unique<Win32File>(handle);
}

std::optional<bool> Win32FileSystem::SeekPenalty() const {
  // The volume itself, opened for no access: enough to ask its driver.
  HANDLE volume = CreateFileA("\\\\.\\C:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE)
    return std::nullopt;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
  DWORD size = 0;
  const bool known = DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                                     &answer, sizeof answer, &size, nullptr) != 0 &&
                     size >= sizeof answer;
  CloseHandle(volume);
  if (!known)
    return std::nullopt;
  return answer.IncursSeekPenalty != FALSE;
}

std::optional<unsigned> Win32FileSystem::MostReaders() const {
  if (Native().underWine)
    return kMostReadersUnderWine;
  return std::nullopt;
}
