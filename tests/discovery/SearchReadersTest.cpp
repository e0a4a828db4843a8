// How many threads read folders, over machines of every size and what their disks say.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "discovery/SearchReaders.h"
#include "platform/memory/MemoryFileSystem.h"

namespace {

struct ReaderCase {
  unsigned cores;
  std::optional<bool> seekPenalty;
  unsigned readers;
};

std::string Described(const ReaderCase& row) {
  const char* disk = !row.seekPenalty ? "a disk that says nothing"
                                      : (*row.seekPenalty ? "a seeking disk" : "a seekless disk");
  return std::to_string(row.cores) + " cores, " + disk;
}

TEST(SearchReadersTest, OneACoreOnASeekingDiskFourOnASeeklessOneNeverPastTheMost) {
  const ReaderCase rows[] = {
      // A disk that pays for seeks, or does not say: one reader a core, up to the most.
      {1, true, 1},
      {2, true, 2},
      {15, true, 15},
      {64, true, 64},
      {65, true, 64},
      {256, true, 64},
      {1, std::nullopt, 1},
      {15, std::nullopt, 15},
      {256, std::nullopt, 64},
      // A seekless disk: four a core, up to the same most, and never fewer than on a seeking one.
      {1, false, 4},
      {2, false, 8},
      {15, false, 60},
      {64, false, 64},
      {65, false, 64},
      {256, false, 64},
      // A system that cannot count its cores says 0: one core.
      {0, true, 1},
      {0, false, 4},
  };
  for (const ReaderCase& row : rows) {
    SCOPED_TRACE(Described(row));
    EXPECT_EQ(SearchReaders(row.cores, row.seekPenalty), row.readers);
  }
}

// A drive that says what its disk does and how many readers it reads well with.
class SayingDrive : public MemoryFileSystem {
 public:
  SayingDrive(std::optional<bool> seek, std::optional<unsigned> most) : seek_(seek), most_(most) {}
  std::optional<bool> SeekPenalty() const override { return seek_; }
  std::optional<unsigned> MostReaders() const override { return most_; }

 private:
  std::optional<bool> seek_;
  std::optional<unsigned> most_;
};

// What the launcher and the search tool start with and may come to: the rule on this machine's
// cores, never past what the drive knows it reads well with.
TEST(SearchReadersTest, TheRangeStartsAtTheRuleAndStopsAtTheDrivesMost) {
  struct RangeCase {
    std::optional<bool> seek;
    std::optional<unsigned> driveMost;
    unsigned most;
  };
  const RangeCase rows[] = {
      {true, std::nullopt, 64},
      {false, std::nullopt, 64},
      {std::nullopt, 4, 4},
      {false, 4, 4},
      {true, 1, 1},
      {false, 100, 64},
      {true, 0, 1},
  };
  const unsigned cores = std::thread::hardware_concurrency();
  for (const RangeCase& row : rows) {
    SCOPED_TRACE(Described({cores, row.seek, 0}) + ", the drive's most " +
                 (row.driveMost ? std::to_string(*row.driveMost) : "unsaid"));
    const SayingDrive drive(row.seek, row.driveMost);
    const ReaderRange range = SearchReaderRange(drive);
    EXPECT_EQ(range.most, row.most);
    EXPECT_EQ(range.start, std::min(SearchReaders(cores, row.seek), row.most));
    EXPECT_EQ(SearchReaders(drive), range.start);
  }
}

}  // namespace
