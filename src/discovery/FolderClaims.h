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
// Every real folder read stays in the table for the whole search, so its room is what bounds
// the walk's memory on a large drive. A folder of the usual kind (a device or volume of a few,
// an index below 2^48, nothing further) packs into 8 bytes plus 4 for its state; any other
// takes a wide slot of the whole identity. The tables are split in shards, so that threads
// seldom wait for each other; the place of the path that holds a folder is kept only until the
// output has given it out, after which no path can win it any more.
class FolderClaims {
 public:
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
  // A slot's state: where the holder's place is kept, or one of these.
  static constexpr std::uint32_t kGiven = 0xFFFFFFFE;
  static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

  // An open-addressing table of keys; the key that compares equal to Key{} marks a free slot.
  template <class Key>
  struct Table {
    std::vector<Key> keys;
    std::vector<std::uint32_t> states;
    std::size_t used = 0;
    // The slot of `key`, taken (with kNoPlace) where there was none; whether it was.
    std::uint32_t& Find(const Key& key, std::uint64_t hash, bool& made);
    void Grow();
  };
  struct Shard {
    std::mutex mutex;
    Table<std::uint64_t> narrow;
    Table<FolderIdentity> wide;
    std::vector<std::uint64_t> volumes;  // numbered by their place here
    std::vector<std::vector<std::uint32_t>> places;
    std::vector<std::uint32_t> freePlaces;
  };

  static std::uint64_t Hash(const FolderIdentity& identity);
  Shard& ShardOf(std::uint64_t hash) { return shards_[hash >> 60]; }
  // The folder's state in its shard (locked), made where there was none.
  static std::uint32_t& StateOf(Shard& shard, const FolderIdentity& identity, std::uint64_t hash,
                                bool& made);
  static void Hold(Shard& shard, std::uint32_t& state, std::span<const std::uint32_t> order);

  Shard shards_[kShards];
};
