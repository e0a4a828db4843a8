// The first path in search order to reach a real folder reads it and gives it out, whatever the
// kind of identity the drive tells (a Linux device and inode, a Windows volume and 128-bit file
// id, the hash of a resolved path under Wine), and however many folders the search meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "discovery/FolderClaims.h"

namespace {

using Order = std::vector<std::uint32_t>;

struct IdentityKind {
  const char* kind;
  FolderIdentity (*make)(std::uint64_t n);
};

const IdentityKind kKinds[] = {
    {"device and inode",
     [](std::uint64_t n) {
       return FolderIdentity{2049, n};
     }},
    {"inode 0 on device 0",
     [](std::uint64_t n) {
       return FolderIdentity{0, n};
     }},
    {"an index past 48 bits",
     [](std::uint64_t n) {
       return FolderIdentity{7, n | (1ull << 63)};
     }},
    {"a 128-bit file id",
     [](std::uint64_t n) {
       return FolderIdentity{0x43000000, n, 1};
     }},
    {"a path's hash",
     [](std::uint64_t n) {
       return FolderIdentity{n * 0x9E3779B97F4A7C15ull, ~n, 40 + n % 200};
     }},
    {"a device of its own each",
     [](std::uint64_t n) {
       return FolderIdentity{1000 + n, 5'000'000'000};
     }},
};

TEST(FolderClaimsTest, TheEarliestPathReadsAndTheFirstGivenWins) {
  for (const IdentityKind& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    FolderClaims claims;
    const FolderIdentity folder = kind.make(12);
    EXPECT_TRUE(claims.Claim(folder, Order{1, 3}, false)) << "the first to reach it";
    EXPECT_FALSE(claims.Claim(folder, Order{1, 4}, false)) << "a later path";
    EXPECT_FALSE(claims.Claim(folder, Order{1, 3}, false)) << "the same place again";
    EXPECT_TRUE(claims.Claim(folder, Order{1, 2, 9}, false)) << "an earlier path";
    EXPECT_FALSE(claims.Claim(folder, Order{1, 2, 10}, false)) << "later than the new holder";
    EXPECT_TRUE(claims.Claim(folder, Order{5}, true)) << "read again by the output";
    EXPECT_TRUE(claims.FirstGiven(folder));
    EXPECT_FALSE(claims.FirstGiven(folder)) << "given out once only";
    EXPECT_FALSE(claims.Claim(folder, Order{0}, false)) << "settled once given";
    EXPECT_TRUE(claims.Claim(folder, Order{0}, true));
    EXPECT_TRUE(claims.FirstGiven(kind.make(13))) << "a folder given unread";
    EXPECT_FALSE(claims.Claim(kind.make(13), Order{0}, false));
  }
}

// Many folders of every kind at once, so that each table grows many times with folders held
// and given in it: none is lost or taken for another.
TEST(FolderClaimsTest, FoldersKeepTheirStateAsTheTablesGrow) {
  FolderClaims claims;
  constexpr std::uint64_t kEach = 20000;
  for (std::uint64_t n = 0; n < kEach; ++n) {
    for (const IdentityKind& kind : kKinds)
      ASSERT_TRUE(claims.Claim(kind.make(n), Order{static_cast<std::uint32_t>(n), 5}, false))
          << kind.kind << " " << n;
    if (n % 2 == 0) {
      for (const IdentityKind& kind : kKinds)
        ASSERT_TRUE(claims.FirstGiven(kind.make(n))) << kind.kind << " " << n;
    }
  }
  for (std::uint64_t n = 0; n < kEach; ++n) {
    const auto place = static_cast<std::uint32_t>(n);
    for (const IdentityKind& kind : kKinds) {
      const FolderIdentity folder = kind.make(n);
      if (n % 2 == 0) {
        ASSERT_FALSE(claims.Claim(folder, Order{place, 4}, false)) << kind.kind << " " << n;
      } else {
        ASSERT_FALSE(claims.Claim(folder, Order{place, 6}, false)) << kind.kind << " " << n;
        ASSERT_TRUE(claims.Claim(folder, Order{place, 4}, false)) << kind.kind << " " << n;
        ASSERT_TRUE(claims.FirstGiven(folder)) << kind.kind << " " << n;
      }
      ASSERT_FALSE(claims.FirstGiven(folder)) << kind.kind << " " << n;
    }
  }
}

}  // namespace
