// The conformance suites run against the real Win32 backends (under Wine in this build's tests).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conformance/FileListingBackend.h"
#include "conformance/ProfileBackend.h"
#include "conformance/RegistryBackend.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Hive.h"
#include "platform/win32/Win32ProfileReader.h"

// Last: the HKEY_* macros of <windows.h> would hide the accessor's root constants used above.
#include "platform/win32/ScratchFolder.h"
#include "platform/win32/UnderWine.h"

namespace {

// The registry outlives a test program, so each test first clears the key it is going to use.
void ClearConformanceKey() {
  std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  HKEY parent = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\DuarelleConformance", 0,
                    KEY_ALL_ACCESS | KEY_WOW64_32KEY, &parent) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteTreeA(parent, name.c_str());
  RegCloseKey(parent);
}

// A real folder on drive C:, short enough to leave room for the path-limit case.
class Win32Tree : public FileTree {
 public:
  Win32Tree() : scratch_("ft", "C:\\") {}
  ~Win32Tree() override {
    // Links first: a dangling one is not listed, so the folder's own removal would miss it.
    for (const std::string& link : links_)
      RemoveDirectoryA(link.c_str());
    for (const std::string& link : unixLinks_)
      RunUnixShell("rm -f '" + link + "'");
    // Mounts that did not happen (no namespace of the test's own) have nothing to say.
    for (const std::string& mounted : mounted_)
      RunUnixShell("umount -l '" + mounted + "' 2>/dev/null");
  }

  FileSystem& Drive() override { return drive_; }
  std::string Base() const override {
    const std::string& path = scratch_.Path();
    return path.substr(0, path.size() - 1);
  }

  void Folder(std::string_view path) override {
    std::string partial = Base();
    for (std::string_view rest = path; !rest.empty();) {
      const std::size_t cut = rest.find('\\');
      partial += "\\" + std::string(rest.substr(0, cut));
      CreateDirectoryA(partial.c_str(), nullptr);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    HideDotName(path);
  }

  void File(std::string_view path, std::string_view contents) override {
    ASSERT_TRUE(scratch_.Write(std::string(path), contents)) << path;
    HideDotName(path);
  }

  bool SetAttributes(std::string_view path, int attributes) override {
    const std::string full = At(path);
    const DWORD before = GetFileAttributesA(full.c_str());
    if (before == INVALID_FILE_ATTRIBUTES)
      return false;
    const DWORD wanted = before | static_cast<DWORD>(attributes);
    return SetFileAttributesA(full.c_str(), wanted) && GetFileAttributesA(full.c_str()) == wanted;
  }

  // Wine's CreateSymbolicLink does nothing, so there the link is a Unix one, made by ln.
  bool Link(std::string_view path, std::string_view target) override {
    const std::string link = At(path);
    if (UnderWine()) {
      const std::string unixLink = UnixPath(link), unixTarget = UnixPath(At(target));
      if (unixLink.empty() || unixTarget.empty() ||
          !RunUnixShell("ln -s '" + unixTarget + "' '" + unixLink + "'")) {
        return false;
      }
      unixLinks_.push_back(unixLink);
      return true;
    }
    if (!CreateSymbolicLinkA(link.c_str(), At(target).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
      return false;
    }
    links_.push_back(link);
    return true;
  }

  // Under Wine, two tmpfs below drive C:, only in a mount namespace of the test's own
  // (two-file-systems.sh makes one, with a Wine server of its own in it).
  bool TwoFileSystems(std::string_view first, std::string_view second) override {
    if (!UnderWine())
      return false;
    const std::string one = UnixPath(At(first)), two = UnixPath(At(second));
    const std::string mark = Base() + "\\mounted";
    if (one.empty() || two.empty() ||
        !RunUnixShell("[ x$DUARELLE_TEST_OUTER_MOUNTS != x ] && [ $(readlink /proc/self/ns/mnt) != "
                      "$DUARELLE_TEST_OUTER_MOUNTS ] && mount -t tmpfs -o size=1m duarelle-test '" +
                      one + "' && mount -t tmpfs -o size=1m duarelle-test '" + two + "' && : > '" +
                      UnixPath(mark) + "'"))
      return false;
    mounted_ = {one, two};
    return GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Running as an administrator (and Wine without access control) nothing can be refused.
  bool RefuseListing(std::string_view) override { return false; }

 private:
  // Windows hides no name by its first character as Linux does; the suite expects it.
  void HideDotName(std::string_view path) {
    const std::size_t cut = path.rfind('\\');
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (!name.empty() && name.front() == '.')
      SetAttributes(path, FILE_ATTRIBUTE_HIDDEN);
  }

  // The Unix path Wine gives a Windows path; empty when it has none.
  static std::string UnixPath(const std::string& path) {
    using Convert = char*(__cdecl*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert)
      return {};
    std::wstring wide(path.begin(), path.end());
    char* converted = convert(wide.c_str());
    if (!converted)
      return {};
    std::string result = converted;
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
  }

  // Runs a shell command line under Wine and waits until it is done: Wine gives no handle of
  // a Unix process to wait on, so the command leaves a mark that is looked for.
  bool RunUnixShell(const std::string& command) {
    const std::string mark = Base() + "\\unix-" + std::to_string(++commands_) + ".done";
    const std::string unixMark = UnixPath(mark);
    std::string line = "sh -c \"" + command + "; : > '" + unixMark + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (unixMark.empty() || !CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0,
                                            nullptr, nullptr, &startup, &process)) {
      return false;
    }
    if (process.hThread)
      CloseHandle(process.hThread);
    if (process.hProcess)
      CloseHandle(process.hProcess);
    // A bound only so that a broken shell cannot hang the suite.
    for (int i = 0; i < 3000; ++i) {
      if (GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
      Sleep(10);
    }
    return false;
  }

  ScratchFolder scratch_;
  Win32FileSystem drive_;
  std::vector<std::string> links_, unixLinks_, mounted_;
  int commands_ = 0;
};

FileListingBackend Win32Listing() {
  FileListingBackend backend{"Win32", [] { return std::make_unique<Win32Tree>(); }};
  if (UnderWine()) {
    backend.ntfsOrder = true;  // Wine sorts every folder as NTFS does
    backend.rootDots = true;   // Wine reads "." and ".." at the drive root too
  }
  return backend;
}

// INI files in a real folder, read by the system.
class Win32Profiles : public ProfileFiles {
 public:
  ~Win32Profiles() override {
    for (HANDLE handle : held_)
      CloseHandle(handle);
  }
  ProfileReader& Reader() override { return reader_; }
  std::string Folder() const override {
    const std::string& path = scratch_.Path();
    return path.substr(0, path.size() - 1);
  }
  std::string Write(std::string_view name, std::string_view bytes) override {
    const std::string file(name);
    EXPECT_TRUE(scratch_.Write(file, bytes)) << file;
    return scratch_.Path() + file;
  }
  // Held open without sharing, the file cannot be opened by anyone else.
  std::string WriteUnreadable(std::string_view name, std::string_view bytes) override {
    const std::string path = Write(name, bytes);
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      return {};
    held_.push_back(handle);
    return path;
  }

 private:
  ScratchFolder scratch_{"ini"};
  Win32ProfileReader reader_;
  std::vector<HANDLE> held_;
};

ProfileBackend Win32Profile() {
  return ProfileBackend{"Win32", [] { return std::make_unique<Win32Profiles>(); }, {}};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, RegistryConformance,
                         testing::Values(RegistryBackend{"Win32",
                                                         [] {
                                                           ClearConformanceKey();
                                                           return std::make_unique<Win32Hive>();
                                                         }}),
                         RegistryBackendName);

INSTANTIATE_TEST_SUITE_P(Win32, FileListingConformance, testing::Values(Win32Listing()),
                         FileListingBackendName);

INSTANTIATE_TEST_SUITE_P(Win32, ProfileConformance, testing::Values(Win32Profile()),
                         ProfileBackendName);
