// The drive conformance suite on the memory drive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "conformance/FileListingBackend.h"
#include "platform/memory/MemoryFileSystem.h"

namespace {

// Judges the last part of the path alone: "sub\.x" is hidden, ".x\sub" is not. A path ending in a
// backslash has an empty last part and counts as not hidden.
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
  // Every folder in memory is its own, whichever folder holds it.
  bool TwoFileSystems(std::string_view, std::string_view) override { return true; }

 private:
  MemoryFileSystem drive_;
};

}  // namespace

// The last value sets insertionOrder. The other two flags stay false, so the NTFS order test skips
// itself and the root is checked for having no dot entries. Each test gets a new tree from the
// factory.
INSTANTIATE_TEST_SUITE_P(Drives, FileListingConformance,
                         testing::Values(FileListingBackend{
                             "Memory", [] { return std::make_unique<MemoryTree>(); }, true}),
                         FileListingBackendName);
