#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/seams/FileSystem.h"

// The walk's rule for real folders that several paths reach (through links): the first path in
// search order wins. Threads read ahead out of order, so a later path may reach a real folder
// first; an earlier one that comes after it reads the folder too, and the output, which comes
// to folders in search order, gives each real folder out at one path only. A place in search
// order is the list of the places in each listing on the way to the folder.
//
// Each real folder takes one slot of 32 bytes in a flat table (in shards, so that threads seldom
// wait for each other); the place of the path that holds it is kept only until the output has
// given the folder out, after which no path can win it any more.
class FolderClaims {
 public:
  FolderClaims();

  // Whether the path at `order` is to read the real folder `identity`: it is the first to reach
  // it, or earlier in search order than the path that holds it while that one is not given out
  // yet (and then it holds it). `again`: the output reads the folder at this path after all,
  // because the path that held it lay in a part of the tree passed over.
  bool Claim(const FolderIdentity& identity, std::span<const std::uint32_t> order, bool again);

  // Whether the output gives the real folder out at this path: not when it has already. Marks
  // it given.
  bool FirstGiven(const FolderIdentity& identity);

 private:
  static constexpr std::size_t kShards = 16;
  static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

  struct Slot {
    FolderIdentity identity;
    std::uint32_t place = kNoPlace;  // into the shard's places: the holder's order, until given
    bool used = false;
    bool given = false;
  };
  struct Shard {
    std::mutex mutex;
    std::vector<Slot> slots;  // a power of two of them, at most three quarters used
    std::size_t used = 0;
    std::vector<std::vector<std::uint32_t>> places;
    std::vector<std::uint32_t> freePlaces;
  };

  static std::uint64_t Hash(const FolderIdentity& identity);
  Shard& ShardOf(std::uint64_t hash) { return shards_[hash >> 60]; }
  // The slot of `identity`, made (unused) where there is none; the shard is locked.
  static Slot& Find(Shard& shard, const FolderIdentity& identity, std::uint64_t hash);
  static void Grow(Shard& shard);
  // Gives an empty slot to the folder; whether it was empty.
  static bool Occupy(Shard& shard, Slot& slot, const FolderIdentity& identity);
  static void Hold(Shard& shard, Slot& slot, std::span<const std::uint32_t> order);

  Shard shards_[kShards];
};
