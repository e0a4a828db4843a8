// The drive conformance suite on real folders, through the Linux drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "conformance/FileListingBackend.h"
#include "platform/WindowsFileName.h"
#include "platform/posix/PosixFileSystem.h"
#include "posix/TempFolder.h"

namespace {

// The Linux path of a Windows path: slashes, and names in UTF-8.
std::string Slashed(std::string_view path) {
  std::string linux;
  // Converted first, slashes second: in UTF-8 the bytes of characters beyond ASCII are all 0x80 or
  // above, so a backslash byte found below is a real separator.
  AppendUtf8(path, linux);
  for (char& c : linux) {
    if (c == '\\')
      c = '/';
  }
  return linux;
}

// Real folders below a temporary folder that stands for C:\.
class PosixTree : public FileTree {
 public:
  // Real("") is the ft folder itself, the one Base() names C:\ft.
  PosixTree() : drive_(folder_.Path().string()) { std::filesystem::create_directory(Real("")); }
  FileSystem& Drive() override { return drive_; }
  std::string Base() const override { return "C:\\ft"; }
  void Folder(std::string_view path) override { std::filesystem::create_directories(Real(path)); }
  void File(std::string_view path, std::string_view contents) override {
    std::ofstream out(Real(path), std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  bool SetAttributes(std::string_view path, int attributes) override {
    // Read-only is shown by the mode, and archive is accepted without changing the file. A set
    // holding another attribute is refused whole, before the mode is touched.
    if ((attributes & ~(faReadOnly | faArchive)) != 0)
      return false;
    if (attributes & faReadOnly)
      return ::chmod(Real(path).c_str(), 0444) == 0;
    return true;
  }
  bool Link(std::string_view path, std::string_view target) override {
    // Both ends go through Real, so the target is spelled from the temporary folder and not from
    // the link's own folder.
    return ::symlink(Real(target).c_str(), Real(path).c_str()) == 0;
  }
  bool RefuseListing(std::string_view) override { return false; }  // tests run as root

 private:
  std::string Real(std::string_view path) const {
    return (folder_.Path() / "ft" / Slashed(path)).string();
  }

  // Declared before drive_, whose constructor needs its path and which is destroyed first.
  TempFolder folder_;
  PosixFileSystem drive_;
};

FileListingBackend PosixListing() {
  FileListingBackend backend{"Posix", [] { return std::make_unique<PosixTree>(); }};
  backend.ntfsOrder = true;
  return backend;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drives, FileListingConformance, testing::Values(PosixListing()),
                         FileListingBackendName);
