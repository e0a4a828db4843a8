// How often our profile reader reads a file: once for many values, again when the file has
// changed, and a file larger than any real profile only as far as the answers need.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

// A memory drive that counts the bytes read from its files.
class CountingDrive : public MemoryFileSystem {
 public:
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override {
    auto stream = MemoryFileSystem::OpenRead(path);
    if (!stream)
      return nullptr;
    return std::make_unique<Counted>(std::move(stream), bytesRead);
  }
  std::atomic<std::size_t> bytesRead{0};

 private:
  class Counted : public ByteStream {
   public:
    Counted(std::unique_ptr<ByteStream> stream, std::atomic<std::size_t>& count)
        : stream_(std::move(stream)), count_(count) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      const std::size_t read = stream_->Read(buffer, size);
      count_ += read;
      return read;
    }
    std::optional<FileVersion> Version() const override { return stream_->Version(); }

   private:
    std::unique_ptr<ByteStream> stream_;
    std::atomic<std::size_t>& count_;
  };
};

constexpr const char* kPath = "C:\\Game\\KelLauncher.INI";

// Lines that exercise the rules a value is read by: the first of two keys wins, a name alone
// hides a later value, quotes, letter case, a key of another section, a key before any section.
const std::string kProfile =
    "Before=root\r\n"
    "[KelLauncher]\r\n"
    "Ip=broker.latino.skarrow.invalid\r\n"
    "Url_Fetch = \"  quoted  \" \r\n"
    "url_fetch=second\r\n"
    "Url_Signup\r\n"
    "Url_Signup=hidden\r\n"
    "=nameless\r\n"
    "[Skarrow]\r\n"
    "Url_Notice=notice\r\n"
    "[kellauncher]\r\n"
    "Url_ForgotPwd=only in the second section of that name\r\n";

struct Ask {
  const char* section;
  const char* key;
};
constexpr Ask kAsked[] = {
    {"KelLauncher", "Ip"},
    {"kellauncher", "URL_FETCH"},
    {"KelLauncher", "Url_Signup"},
    {"KelLauncher", "Url_Notice"},
    {"Skarrow", "Url_Notice"},
    {" Skarrow ", " url_notice "},
    {"KelLauncher", "Url_ForgotPwd"},
    {"", "Before"},
    {"Missing", "Ip"},
    {"KelLauncher", ""},
};

TEST(ProfileReading, ManyValuesOfAFileCostOneReadingUntilItChanges) {
  CountingDrive drive;
  drive.AddFile(kPath, kProfile);
  FileProfileReader reader(drive);
  EXPECT_TRUE(reader.SectionHasKeys(kPath, "KelLauncher"));
  for (const Ask& ask : kAsked)
    reader.ReadString(kPath, ask.section, ask.key, "default");
  EXPECT_EQ(drive.bytesRead.load(), kProfile.size());

  // Changed between two reads, it is read again and the new value is seen.
  drive.AddFile(kPath, "[KelLauncher]\r\nIp=changed\r\n");
  EXPECT_EQ(reader.ReadString(kPath, "KelLauncher", "Ip", ""), "changed");
  drive.AddFile(kPath, "[KelLauncher]\r\nIp=changed\r\n");  // the same bytes, written again
  EXPECT_EQ(reader.ReadString(kPath, "KelLauncher", "Ip", ""), "changed");
  // Gone, it reads as missing.
  drive.RefuseReading(kPath);
  EXPECT_EQ(reader.ReadString(kPath, "KelLauncher", "Ip", "default"), "default");
  EXPECT_FALSE(reader.SectionHasKeys(kPath, "KelLauncher"));
}

// Blank lines after the last section change no answer, so the same profile grown past the size
// kept whole must read exactly as it does small.
TEST(ProfileReading, AFileLargerThanAnyProfileReadsTheSameAndEachSectionOnce) {
  CountingDrive small;
  small.AddFile(kPath, kProfile);
  FileProfileReader smallReader(small);
  CountingDrive large;
  const std::string grown = kProfile + std::string(FileProfileReader::MostKept + 1024, '\n');
  large.AddFile(kPath, grown);
  FileProfileReader largeReader(large);

  for (const char* section : {"KelLauncher", "Skarrow", " KelLauncher", "Missing", ""}) {
    EXPECT_EQ(largeReader.SectionHasKeys(kPath, section),
              smallReader.SectionHasKeys(kPath, section))
        << "[" << section << "]";
  }
  for (const Ask& ask : kAsked) {
    EXPECT_EQ(largeReader.ReadString(kPath, ask.section, ask.key, "default"),
              smallReader.ReadString(kPath, ask.section, ask.key, "default"))
        << "[" << ask.section << "] " << ask.key;
  }
  // Each section asked for is read once, to its end: only the missing one runs to the end of the
  // file, once for its key listing and once for its keys.
  EXPECT_LE(large.bytesRead.load(), 3 * grown.size());
  const std::size_t before = large.bytesRead.load();
  for (const Ask& ask : kAsked)
    largeReader.ReadString(kPath, ask.section, ask.key, "default");
  EXPECT_EQ(large.bytesRead.load(), before);
}

}  // namespace
