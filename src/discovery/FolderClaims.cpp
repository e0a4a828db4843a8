#include "discovery/FolderClaims.h"

#include <algorithm>

namespace {

// Slots a shard's narrow table starts with: 16 shards of 256 hold a few thousand folders before
// any grows. The wide one starts empty: most drives never use it.
constexpr std::size_t kFirstSlots = 256;
// Devices or volumes a shard numbers for its narrow keys; a folder on any further one is wide.
constexpr std::size_t kMostVolumes = 64;
constexpr int kIndexBits = 48;
constexpr std::uint64_t kIndexLimit = std::uint64_t{1} << kIndexBits;

std::uint64_t Mix(std::uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// Inode numbers and file indexes come in runs: each bit of them is spread over the whole hash.
std::uint64_t Spread(const FolderIdentity& identity) {
  return Mix(identity.index ^ (identity.volume * 0x9E3779B97F4A7C15ull) ^
             (identity.mark * 0xD6E8FEB86659FD93ull));
}

std::uint64_t Spread(std::uint64_t key) {
  return Mix(key);
}

}  // namespace

std::uint64_t FolderClaims::Hash(const FolderIdentity& identity) {
  return Spread(identity);
}

template <class Key>
std::uint32_t& FolderClaims::Table<Key>::Find(const Key& key, std::uint64_t hash, bool& made) {
  if (keys.empty()) {
    keys.resize(kFirstSlots);
    states.resize(kFirstSlots, kNoPlace);
  } else if ((used + 1) * 4 > keys.size() * 3) {
    Grow();
  }
  const std::size_t mask = keys.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    if (keys[at] == key) {
      made = false;
      return states[at];
    }
    if (keys[at] == Key{}) {
      keys[at] = key;
      ++used;
      made = true;
      return states[at] = kNoPlace;
    }
  }
}

template <class Key>
void FolderClaims::Table<Key>::Grow() {
  std::vector<Key> oldKeys(keys.size() * 2);
  std::vector<std::uint32_t> oldStates(keys.size() * 2, kNoPlace);
  oldKeys.swap(keys);
  oldStates.swap(states);
  const std::size_t mask = keys.size() - 1;
  for (std::size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldKeys[i] == Key{})
      continue;
    std::size_t at = Spread(oldKeys[i]) & mask;
    while (!(keys[at] == Key{}))
      at = (at + 1) & mask;
    keys[at] = oldKeys[i];
    states[at] = oldStates[i];
  }
}

std::uint32_t& FolderClaims::StateOf(Shard& shard, const FolderIdentity& identity,
                                     std::uint64_t hash, bool& made) {
  if (identity.mark == 0 && identity.index < kIndexLimit) {
    auto volume = std::find(shard.volumes.begin(), shard.volumes.end(), identity.volume);
    if (volume == shard.volumes.end() && shard.volumes.size() < kMostVolumes)
      volume = shard.volumes.insert(volume, identity.volume);
    if (volume != shard.volumes.end()) {
      // The volume's number counts from one, so that no key is 0, the free slot's.
      const auto number = static_cast<std::uint64_t>(volume - shard.volumes.begin()) + 1;
      const std::uint64_t key = (number << kIndexBits) | identity.index;
      return shard.narrow.Find(key, Spread(key), made);
    }
  }
  // Not all of it zero, else it would be narrow: it never looks like a free slot.
  return shard.wide.Find(identity, hash, made);
}

void FolderClaims::Hold(Shard& shard, std::uint32_t& state, std::span<const std::uint32_t> order) {
  if (state == kNoPlace) {
    if (shard.freePlaces.empty()) {
      state = static_cast<std::uint32_t>(shard.places.size());
      shard.places.emplace_back();
    } else {
      state = shard.freePlaces.back();
      shard.freePlaces.pop_back();
    }
  }
  shard.places[state].assign(order.begin(), order.end());
}

bool FolderClaims::Claim(const FolderIdentity& identity, std::span<const std::uint32_t> order,
                         bool again) {
  const std::uint64_t hash = Hash(identity);
  Shard& shard = ShardOf(hash);
  const std::lock_guard lock(shard.mutex);
  bool made = false;
  std::uint32_t& state = StateOf(shard, identity, hash, made);
  if (made) {
    Hold(shard, state, order);
    return true;
  }
  const bool given = state == kGiven;
  if (!again) {
    // Once given out, the real folder is settled: a path still being read is in a part of the
    // tree passed over.
    if (given)
      return false;
    const std::vector<std::uint32_t>& held = shard.places[state];
    if (!std::lexicographical_compare(order.begin(), order.end(), held.begin(), held.end()))
      return false;
  }
  if (!given)
    Hold(shard, state, order);
  return true;
}

bool FolderClaims::FirstGiven(const FolderIdentity& identity) {
  const std::uint64_t hash = Hash(identity);
  Shard& shard = ShardOf(hash);
  const std::lock_guard lock(shard.mutex);
  bool made = false;
  std::uint32_t& state = StateOf(shard, identity, hash, made);
  if (state == kGiven)
    return false;
  if (state != kNoPlace) {
    shard.places[state].clear();
    shard.freePlaces.push_back(state);
  }
  state = kGiven;
  return true;
}
