// The profile conformance suite on our own reader over real files, through the Linux drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "conformance/ProfileBackend.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/FileProfileReader.h"

namespace {

// A file is written through the host path and read through the drive: for a.ini, Write fills
// ini/a.ini in the temporary folder and returns C:\ini\a.ini, which drive_ resolves with that
// folder as its root.
class PosixProfiles : public ProfileFiles {
 public:
  PosixProfiles() { std::filesystem::create_directory(folder_.Path() / "ini"); }
  ProfileReader& Reader() override { return reader_; }
  std::string Folder() const override { return "C:\\ini"; }
  std::string Write(std::string_view name, std::string_view bytes) override {
    std::ofstream out(folder_.Path() / "ini" / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Folder() + "\\" + std::string(name);
  }
  // Tests run as root, which reads whatever the permissions say.
  std::string WriteUnreadable(std::string_view, std::string_view) override { return {}; }

 private:
  // The order of these three matters: drive_ takes its root from folder_ and reader_ is built on
  // drive_, so each must be initialised after the one it uses. Destruction runs backwards, so the
  // folder goes last.
  TempFolder folder_;
  PosixFileSystem drive_{folder_.Path().string()};
  FileProfileReader reader_{drive_};
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(OwnReader, ProfileConformance,
                         testing::Values(ProfileBackend{
                             "RealFiles", [] { return std::make_unique<PosixProfiles>(); }}),
                         ProfileBackendName);
