#pragma once

// A scratch folder, in the temporary folder unless another parent is given, removed with
// everything put in it.
// Only for the Win32 tests: it includes <windows.h>.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view purpose, std::string parent = {}) {
    if (parent.empty()) {
      char temp[MAX_PATH] = {};
      GetTempPathA(MAX_PATH, temp);
      parent = temp;
    }
    path_ = parent + "duarelle-" + std::string(purpose) + "-" +
            std::to_string(GetCurrentProcessId()) + "\\";
    Remove(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { Remove(path_); }

  // The folder's full path, ending in a backslash.
  const std::string& Path() const { return path_; }

  // Writes `bytes` to the file `name` in the folder; false when that fails.
  bool Write(const std::string& name, std::string_view bytes) const {
    HANDLE file = CreateFileA((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
  }

 private:
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..")
          continue;
        const std::string path = folder + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          Remove(path + "\\");
        } else {
          SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          if (!DeleteFileA(path.c_str()))
            RemoveDirectoryA(path.c_str());
        }
      } while (FindNextFileA(listing, &entry));
      FindClose(listing);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};
