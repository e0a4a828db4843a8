#include "platform/win32/Win32FileSystem.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

DirectoryEntry EntryOf(const WIN32_FIND_DATAA& data) {
  // Only the toolkit's six bits: reparse points, compression and the like mean nothing above.
  return {data.cFileName, static_cast<int>(data.dwFileAttributes & faAnyFile)};
}

class Win32Listing : public DirectoryListing {
 public:
  Win32Listing(HANDLE handle, const WIN32_FIND_DATAA& first)
      : handle_(handle), pending_(EntryOf(first)) {}
  Win32Listing(const Win32Listing&) = delete;
  Win32Listing& operator=(const Win32Listing&) = delete;
  ~Win32Listing() override { FindClose(handle_); }

  bool Next(DirectoryEntry& entry) override {
    if (over_)
      return false;
    if (hasPending_) {
      hasPending_ = false;
      entry = std::move(pending_);
      return true;
    }
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(handle_, &data)) {
      over_ = true;
      return false;
    }
    entry = EntryOf(data);
    return true;
  }

 private:
  HANDLE handle_;
  DirectoryEntry pending_;
  bool hasPending_ = true;
  bool over_ = false;
};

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

}  // namespace

std::unique_ptr<SearchFolder> Win32FileSystem::OpenFolder(SearchFolder*, std::string_view,
                                                          std::string_view path, bool) {
  return std::make_unique<Win32Folder>(path);
}

std::optional<FolderIdentity> Win32FileSystem::IdentityOf(std::string_view path) {
  const std::string text(path);
  // Opening for no access at all, with backup semantics, is how a folder opens as a file.
  HANDLE handle =
      CreateFileA(text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known)
    return std::nullopt;
  return FolderIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::unique_ptr<DirectoryListing> Win32FileSystem::List(std::string_view pattern, int) {
  const std::string text(pattern);
  WIN32_FIND_DATAA first;
  HANDLE handle = FindFirstFileA(text.c_str(), &first);
  if (handle == INVALID_HANDLE_VALUE)
    return nullptr;
  return std::make_unique<Win32Listing>(handle, first);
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
