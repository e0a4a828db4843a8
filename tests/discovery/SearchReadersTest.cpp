// How many threads read folders, over machines of every size and what their disks say.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "discovery/SearchReaders.h"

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

}  // namespace
