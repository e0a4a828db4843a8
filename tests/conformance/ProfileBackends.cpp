// The profile conformance suite on our own reader over memory files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "conformance/ProfileBackend.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

// Runs the profile suite on FileProfileReader over files held in memory. Write and WriteUnreadable
// put files on the same drive the reader opens them from, so each object is a small disk of its
// own.
class MemoryProfiles : public ProfileFiles {
 public:
  MemoryProfiles() { drive_.AddFolder(Folder()); }
  ProfileReader& Reader() override { return reader_; }
  std::string Folder() const override { return "C:\\ini"; }
  std::string Write(std::string_view name, std::string_view bytes) override {
    const std::string path = Folder() + "\\" + std::string(name);
    drive_.AddFile(path, std::string(bytes));
    return path;
  }
  std::string WriteUnreadable(std::string_view name, std::string_view bytes) override {
    const std::string path = Write(name, bytes);
    // The file is added first, so the path names one that is there but refuses to be read, not a
    // missing one.
    drive_.RefuseReading(path);
    return path;
  }

 private:
  // Must stay above reader_, which is built on it: members are constructed in this order.
  MemoryFileSystem drive_;
  FileProfileReader reader_{drive_};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(OwnReader, ProfileConformance,
                         testing::Values(ProfileBackend{
                             "MemoryFiles", [] { return std::make_unique<MemoryProfiles>(); }}),
                         ProfileBackendName);
