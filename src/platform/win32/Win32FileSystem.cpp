#include "platform/win32/Win32FileSystem.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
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

}  // namespace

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
