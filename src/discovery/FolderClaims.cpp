#include "discovery/FolderClaims.h"

#include <algorithm>

namespace {

// Slots a shard starts with: 16 shards of 256 hold a few thousand folders before any grows.
constexpr std::size_t kFirstSlots = 256;

}  // namespace

FolderClaims::FolderClaims() {
  for (Shard& shard : shards_)
    shard.slots.resize(kFirstSlots);
}

// Inode numbers and file indexes come in runs: each bit of them is spread over the whole hash.
std::uint64_t FolderClaims::Hash(const FolderIdentity& identity) {
  std::uint64_t h = identity.index ^ (identity.volume * 0x9E3779B97F4A7C15ull) ^
                    (identity.mark * 0xD6E8FEB86659FD93ull);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

FolderClaims::Slot& FolderClaims::Find(Shard& shard, const FolderIdentity& identity,
                                       std::uint64_t hash) {
  if ((shard.used + 1) * 4 > shard.slots.size() * 3)
    Grow(shard);
  const std::size_t mask = shard.slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = shard.slots[at];
    if (!slot.used || slot.identity == identity)
      return slot;
  }
}

void FolderClaims::Grow(Shard& shard) {
  std::vector<Slot> old(shard.slots.size() * 2);
  old.swap(shard.slots);
  const std::size_t mask = shard.slots.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used)
      continue;
    std::size_t at = Hash(slot.identity) & mask;
    while (shard.slots[at].used)
      at = (at + 1) & mask;
    shard.slots[at] = slot;
  }
}

void FolderClaims::Hold(Shard& shard, Slot& slot, std::span<const std::uint32_t> order) {
  if (slot.place == kNoPlace) {
    if (shard.freePlaces.empty()) {
      slot.place = static_cast<std::uint32_t>(shard.places.size());
      shard.places.emplace_back();
    } else {
      slot.place = shard.freePlaces.back();
      shard.freePlaces.pop_back();
    }
  }
  shard.places[slot.place].assign(order.begin(), order.end());
}

bool FolderClaims::Occupy(Shard& shard, Slot& slot, const FolderIdentity& identity) {
  if (slot.used)
    return false;
  slot.used = true;
  slot.identity = identity;
  ++shard.used;
  return true;
}

bool FolderClaims::Claim(const FolderIdentity& identity, std::span<const std::uint32_t> order,
                         bool again) {
  const std::uint64_t hash = Hash(identity);
  Shard& shard = ShardOf(hash);
  const std::lock_guard lock(shard.mutex);
  Slot& slot = Find(shard, identity, hash);
  if (Occupy(shard, slot, identity)) {
    Hold(shard, slot, order);
    return true;
  }
  if (!again) {
    // Once given out, the real folder is settled: a path still being read is in a part of the
    // tree passed over.
    if (slot.given)
      return false;
    const std::vector<std::uint32_t>& held = shard.places[slot.place];
    if (!std::lexicographical_compare(order.begin(), order.end(), held.begin(), held.end()))
      return false;
  }
  if (!slot.given)
    Hold(shard, slot, order);
  return true;
}

bool FolderClaims::FirstGiven(const FolderIdentity& identity) {
  const std::uint64_t hash = Hash(identity);
  Shard& shard = ShardOf(hash);
  const std::lock_guard lock(shard.mutex);
  Slot& slot = Find(shard, identity, hash);
  Occupy(shard, slot, identity);
  if (slot.given)
    return false;
  slot.given = true;
  if (slot.place != kNoPlace) {
    shard.places[slot.place].clear();
    shard.freePlaces.push_back(slot.place);
    slot.place = kNoPlace;
  }
  return true;
}
