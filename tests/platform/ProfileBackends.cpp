// The profile conformance suite on our own reader: over memory files and, on Linux, real files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conformance/ProfileBackend.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

#ifndef _WIN32
#include <filesystem>
#include <fstream>

#include "platform/posix/PosixFileSystem.h"
#include "posix/TempFolder.h"
#endif

namespace {

// Runs the profile conformance tests on FileProfileReader over two drives, one in memory and one
// on real folders. A fixture writes an INI file into its drive and returns the path by which the
// reader, built on that same drive, finds it. Readers lists a factory for each fixture, and the
// suite at the end is instantiated from that list.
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
    // The file is written first, so that it exists with its contents and only its reading is
    // refused.
    const std::string path = Write(name, bytes);
    drive_.RefuseReading(path);
    return path;
  }

 private:
  MemoryFileSystem drive_;
  // Built from drive_, so it has to stay declared after it.
  FileProfileReader reader_{drive_};
};

#ifndef _WIN32
// The folder "ini" below the temporary folder stands for C:\ini. Files are written by their Linux
// path but named to the reader by their Windows one: "a.ini" goes to ini/a.ini and comes back as
// C:\ini\a.ini.
class PosixProfiles : public ProfileFiles {
 public:
  PosixProfiles() { std::filesystem::create_directory(folder_.Path() / "ini"); }
  ProfileReader& Reader() override { return reader_; }
  std::string Folder() const override { return "C:\\ini"; }
  std::string Write(std::string_view name, std::string_view bytes) override {
    // The stream is local, so it is flushed and closed before the caller can use the returned
    // path.
    std::ofstream out(folder_.Path() / "ini" / std::string(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Folder() + "\\" + std::string(name);
  }
  // Tests run as root, which reads whatever the permissions say.
  std::string WriteUnreadable(std::string_view, std::string_view) override { return {}; }

 private:
  TempFolder folder_;
  // Initialized in declaration order: the folder must exist before the drive takes its path, and
  // the drive before the reader.
  PosixFileSystem drive_{folder_.Path().string()};
  FileProfileReader reader_{drive_};
};
#endif

std::vector<ProfileBackend> Readers() {
  std::vector<ProfileBackend> readers = {
      {"MemoryFiles", [] { return std::make_unique<MemoryProfiles>(); }}};
#ifndef _WIN32
  readers.push_back({"RealFiles", [] { return std::make_unique<PosixProfiles>(); }});
#endif
  return readers;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(OwnReader, ProfileConformance, testing::ValuesIn(Readers()),
                         ProfileBackendName);
