// The drive and profile conformance suites on the memory drive and, on Linux, on real folders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conformance/FileListingBackend.h"
#include "platform/memory/MemoryFileSystem.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/WindowsFileName.h"
#include "platform/posix/PosixFileSystem.h"
#include "posix/TempFolder.h"
#endif

namespace {

// Runs the listing conformance tests on two kinds of file tree behind one FileTree interface. A
// tree takes fixture calls that add folders, files, links and attributes, and hands out the drive
// that shows them. Fixture paths are relative to Base, which is C:\ft on both. Drives lists a name
// and a factory for each tree, and the suite at the end takes that list as its parameters.
bool NamedHidden(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return !name.empty() && name[0] == '.';
}

// The memory drive hides names beginning with "." as the Linux drive does, so that one fixture
// means the same on both.
class MemoryTree : public FileTree {
 public:
  MemoryTree() { drive_.AddFolder(Base()); }
  FileSystem& Drive() override { return drive_; }
  std::string Base() const override { return "C:\\ft"; }
  void Folder(std::string_view path) override {
    drive_.AddFolder(At(path), faDirectory | (NamedHidden(path) ? faHidden : 0));
  }
  void File(std::string_view path, std::string_view contents) override {
    drive_.AddFile(At(path), std::string(contents), faArchive | (NamedHidden(path) ? faHidden : 0));
  }
  bool SetAttributes(std::string_view path, int attributes) override {
    // The hidden flag is worked out again from the name, so that setting attributes does not drop
    // it: faReadOnly on "a\.b" passes faArchive, faReadOnly and faHidden.
    drive_.SetAttributes(At(path), faArchive | attributes | (NamedHidden(path) ? faHidden : 0));
    return true;
  }
  bool Link(std::string_view path, std::string_view target) override {
    drive_.AddLink(At(path), At(target));
    return true;
  }
  bool RefuseListing(std::string_view path) override {
    drive_.RefuseListing(At(path));
    return true;
  }

 private:
  MemoryFileSystem drive_;
};

#ifndef _WIN32
// The Linux path of a Windows path: slashes, and names in UTF-8.
std::string Slashed(std::string_view path) {
  std::string linux;
  AppendUtf8(path, linux);
  for (char& c : linux) {
    // Slashes change after the conversion, when it is harmless: in UTF-8 the backslash byte never
    // occurs inside a longer sequence.
    if (c == '\\')
      c = '/';
  }
  return linux;
}

// Real folders below a temporary folder that stands for C:\.
class PosixTree : public FileTree {
 public:
  PosixTree() : drive_(folder_.Path().string()) { std::filesystem::create_directory(Real("")); }
  FileSystem& Drive() override { return drive_; }
  std::string Base() const override { return "C:\\ft"; }
  void Folder(std::string_view path) override { std::filesystem::create_directories(Real(path)); }
  void File(std::string_view path, std::string_view contents) override {
    // Binary mode keeps the bytes as given. The stream creates the file but not its folder, which
    // must exist already.
    std::ofstream out(Real(path), std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  bool SetAttributes(std::string_view path, int attributes) override {
    // Any other attribute is refused before the file is touched, and false tells the caller so.
    // With faArchive alone, or zero, nothing changes and the answer is true.
    if ((attributes & ~(faReadOnly | faArchive)) != 0)
      return false;
    if (attributes & faReadOnly)
      return ::chmod(Real(path).c_str(), 0444) == 0;
    return true;
  }
  bool Link(std::string_view path, std::string_view target) override {
    // symlink takes the target first, the reverse of this method's order, and succeeds even when
    // the target does not exist.
    return ::symlink(Real(target).c_str(), Real(path).c_str()) == 0;
  }
  bool RefuseListing(std::string_view) override { return false; }  // tests run as root

 private:
  // The drive's root is the temporary folder, so "ft" here must match Base: "a\b" becomes ft/a/b
  // below that root, which the drive knows as C:\ft\a\b.
  std::string Real(std::string_view path) const {
    return (folder_.Path() / "ft" / Slashed(path)).string();
  }

  // Declared before drive_, which is built from its path and must be destroyed first.
  TempFolder folder_;
  PosixFileSystem drive_;
};
#endif

std::vector<FileListingBackend> Drives() {
  std::vector<FileListingBackend> drives = {
      {"Memory", [] { return std::make_unique<MemoryTree>(); }, true}};
#ifndef _WIN32
  FileListingBackend posix{"Posix", [] { return std::make_unique<PosixTree>(); }};
  posix.ntfsOrder = true;
  drives.push_back(posix);
#endif
  return drives;
}

}  // namespace

// The names must differ, since gtest refuses duplicate test names within a suite.
INSTANTIATE_TEST_SUITE_P(Drives, FileListingConformance, testing::ValuesIn(Drives()),
                         FileListingBackendName);
