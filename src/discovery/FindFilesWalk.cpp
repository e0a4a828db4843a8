#include "discovery/FindFilesWalk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "discovery/FindFiles.h"
#include "platform/api/StringList.h"
#include "platform/rules/WindowsFileName.h"
#include "platform/seams/FileSystem.h"

namespace {

// Folders read ahead of the one whose matches are given out next, at most: this bounds the
// memory the walk holds whatever the tree.
constexpr std::size_t kMostAhead = 16384;
constexpr std::size_t kResumeAhead = kMostAhead * 3 / 4;
// How often the output looks whether the folder it needs is read before it sleeps.
constexpr int kLooksBeforeSleep = 1 << 10;
// Folders held open for the folders below them, at most; past it those are opened by path.
constexpr std::size_t kMostHeld = 256;
constexpr std::size_t kClaimShards = 64;  // the top six bits of a hash pick one

// One folder of the search: found in its parent's listing, read once by some thread, and its
// matches given out after everything below it.
struct Folder {
  Folder(std::string folderPath, Folder* above, bool isLink)
      : path(std::move(folderPath)), parent(above), link(isLink) {}

  std::string path;  // ends in a backslash
  Folder* parent;
  std::vector<std::uint32_t> order;  // its place in search order: the places in each listing
  bool link;                         // entered through a link
  bool throughLink = false;          // a link lies on the way to it

  enum State : int { kWaiting, kTaken, kDone };
  std::atomic<int> state{kWaiting};

  // Written by the thread that reads the folder, before it is marked done.
  std::vector<std::shared_ptr<Folder>> below;
  std::vector<std::string> matches;
  // Held while folders below it are still to be opened through it.
  std::unique_ptr<SearchFolder> open;
  std::atomic<std::size_t> unopened{0};
  // The real folder it is, where the drive can tell; and whether it was left unread because a
  // path earlier in search order had already reached that folder.
  std::optional<FolderIdentity> identity;
  bool skipped = false;

  std::string_view Name() const {
    if (!parent)
      return {};
    return std::string_view(path).substr(parent->path.size(),
                                         path.size() - parent->path.size() - 1);
  }
};

// Inode numbers and file indexes come in runs: each bit of them is spread over the whole hash.
struct IdentityHash {
  std::size_t operator()(const FolderIdentity& id) const {
    std::uint64_t h =
        id.index ^ (id.volume * 0x9E3779B97F4A7C15ull) ^ (id.mark * 0xD6E8FEB86659FD93ull);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

class Walk {
 public:
  Walk(FileSystem& drive, const WalkRules& rules, TStringList& found, SearchControl* control)
      : drive_(drive), rules_(rules), found_(found), control_(control) {}

  void Run(std::string start, unsigned threads) {
    if (!Fits(start.size()))
      return;
    auto root = std::make_shared<Folder>(std::move(start), nullptr, false);
    std::vector<std::thread> workers;
    sharing_ = threads > 1;
    for (unsigned i = 1; i < threads; ++i) {
      try {
        workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // the threads there are do the work
      }
    }
    FolderEntries entries;
    std::string line;
    Emit(*root, entries, line);
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers)
      worker.join();
  }

 private:
  // Whether a folder whose path is this long can give anything: its listing fits the path
  // limit, or (for a short mask) the listing of its own matches does.
  bool Fits(std::size_t folderLength) const {
    return folderLength + std::min<std::size_t>(3, rules_.maskLength) <= MaxPathLength;
  }

  bool Cancelled() const { return control_ && control_->cancelled.load(std::memory_order_relaxed); }

  // Gives out the folder's matches after those below it, reading it unless a thread has. The
  // output comes to folders in search order, so it alone settles which path a real folder is
  // given out at: the first to reach it. A folder read again on another path is passed over.
  void Emit(Folder& folder, FolderEntries& entries, std::string& line) {
    if (Cancelled())
      return;
    if (Claim(folder)) {
      Take(folder, entries, false);
      Publish(folder, false);
    } else {
      AwaitDone(folder, entries);
    }
    if (folder.identity && !FirstGiven(*folder.identity)) {
      Drain(folder, entries);
      return;
    }
    if (folder.skipped) {
      // Left for a path that turned out not to be given out (it lay in a folder passed over):
      // this one is the first after all.
      folder.skipped = false;
      Take(folder, entries, true);
      PublishBelow(folder);
    }
    for (std::shared_ptr<Folder>& below : folder.below) {
      Emit(*below, entries, line);
      // Once cancelled, threads may still hold folders below: all stay until the walk ends.
      if (Cancelled())
        return;
      below.reset();
    }
    for (const std::string& name : folder.matches) {
      line.assign(folder.path);
      line += name;
      found_.Add(line);
    }
    Given();
  }

  // One folder read ahead is off the output's hands. The threads held back start again once
  // the output has caught up by a good part.
  void Given() {
    if (sharing_ && ahead_.fetch_sub(1) == kResumeAhead) {
      { std::lock_guard lock(mutex_); }
      work_.notify_all();
    }
  }

  // Passes over a folder and everything below it that the threads read, and keeps them from
  // reading the rest: the folders below stay until no thread can be using them.
  void Drain(Folder& folder, FolderEntries& entries) {
    for (std::shared_ptr<Folder>& below : folder.below) {
      if (Cancelled())
        return;
      if (Claim(*below))
        continue;  // never read now
      AwaitDone(*below, entries);
      Drain(*below, entries);
      if (Cancelled())
        return;
      below.reset();
    }
    if (folder.open) {
      folder.open.reset();
      held_.fetch_sub(1);
    }
    Given();
  }

  // The heap's order: the folder that comes later in search order sinks.
  static bool Later(const std::shared_ptr<Folder>& a, const std::shared_ptr<Folder>& b) {
    return std::lexicographical_compare(b->order.begin(), b->order.end(), a->order.begin(),
                                        a->order.end());
  }

  static bool Claim(Folder& folder) {
    int waiting = Folder::kWaiting;
    return folder.state.compare_exchange_strong(waiting, Folder::kTaken);
  }

  // Reads the next folders while another thread reads this one, and waits for it when there
  // are none; only this folder's end wakes the output.
  void AwaitDone(Folder& folder, FolderEntries& entries) {
    for (;;) {
      // A folder is read in microseconds: looking again for a while costs less than sleeping.
      for (int look = 0; look < kLooksBeforeSleep; ++look) {
        if (folder.state.load(std::memory_order_acquire) == Folder::kDone)
          return;
      }
      std::shared_ptr<Folder> other;
      {
        std::unique_lock lock(mutex_);
        if (folder.state.load() == Folder::kDone)
          return;
        // Once cancelled, the thread reading this folder ends it; nothing else is read here.
        if (!MayTake() || Cancelled()) {
          awaited_.store(&folder);
          done_.wait(lock, [&] { return folder.state.load() == Folder::kDone; });
          awaited_.store(nullptr);
          return;
        }
        other = TakeFirst();
      }
      if (Claim(*other)) {
        Take(*other, entries, false);
        Publish(*other, false);
      }
    }
  }

  std::shared_ptr<Folder> TakeFirst() {
    std::pop_heap(waiting_.begin(), waiting_.end(), Later);
    std::shared_ptr<Folder> first = std::move(waiting_.back());
    waiting_.pop_back();
    return first;
  }

  bool MayTake() const { return !waiting_.empty() && ahead_.load() < kMostAhead; }

  void Work() {
    FolderEntries entries;
    std::shared_ptr<Folder> folder;
    for (;;) {
      if (!folder) {
        std::unique_lock lock(mutex_);
        ++idle_;
        work_.wait(lock, [&] { return stop_ || MayTake(); });
        --idle_;
        if (stop_ || Cancelled())
          return;
        folder = TakeFirst();
      }
      if (Cancelled()) {
        // The output may wait for a folder this thread holds: mark it done, unread.
        if (Claim(*folder))
          Publish(*folder, false);
        return;
      }
      if (Claim(*folder)) {
        Take(*folder, entries, false);
        folder = Publish(*folder, true);
      } else {
        folder.reset();
      }
    }
  }

  // Hands the folders below `folder` to the threads and marks it done, under one lock; with
  // `next`, also takes the next folder to read.
  std::shared_ptr<Folder> Publish(Folder& folder, bool next) {
    if (!sharing_) {
      folder.state.store(Folder::kDone);
      return nullptr;
    }
    ahead_.fetch_add(1);
    std::shared_ptr<Folder> taken;
    std::size_t wake = 0;
    {
      std::lock_guard lock(mutex_);
      Push(folder);
      if (next && MayTake())
        taken = TakeFirst();
      wake = std::min(waiting_.size(), idle_);
      folder.state.store(Folder::kDone);
    }
    if (awaited_.load() == &folder) {
      { std::lock_guard lock(mutex_); }
      done_.notify_one();
    }
    // As many threads as there is new work for: waking them all would cost more than it gives.
    for (; wake > 0; --wake)
      work_.notify_one();
    return taken;
  }

  // Hands the folders below an output's own late read to the threads.
  void PublishBelow(Folder& folder) {
    if (!sharing_ || folder.below.empty())
      return;
    std::size_t wake = 0;
    {
      std::lock_guard lock(mutex_);
      Push(folder);
      wake = std::min(waiting_.size(), idle_);
    }
    for (; wake > 0; --wake)
      work_.notify_one();
  }

  void Push(const Folder& folder) {
    for (const std::shared_ptr<Folder>& below : folder.below) {
      waiting_.push_back(below);
      std::push_heap(waiting_.begin(), waiting_.end(), Later);
    }
  }

  // Opens and reads the folder. One whose real folder a path earlier in search order has
  // reached is left unread (skipped), unless `again`: the output reads it by its path, as the
  // first after all.
  void Take(Folder& folder, FolderEntries& entries, bool again) {
    Folder* parent = folder.parent;
    const bool through = !again && parent && parent->open;
    std::unique_ptr<SearchFolder> open = drive_.OpenFolder(
        through ? parent->open.get() : nullptr, through ? folder.Name() : std::string_view(),
        folder.path, folder.throughLink);
    // The last folder opened through its parent closes it.
    if (through && parent->unopened.fetch_sub(1) == 1) {
      parent->open.reset();
      held_.fetch_sub(1);
    }
    if (!open || !Claims(folder, *open, again) || !open->Read(entries))
      return;
    if (control_)
      control_->foldersRead.fetch_add(1, std::memory_order_relaxed);

    const bool ownFit = folder.path.size() + rules_.maskLength <= MaxPathLength;
    for (std::size_t i = 0; i < entries.Count(); ++i) {
      const std::string_view name = entries.Name(i);
      if (name.empty() || IsDots(name))
        continue;
      const int attributes = entries.Attributes(i);
      if ((attributes & faDirectory) != 0) {
        if (rules_.recursive && Fits(folder.path.size() + name.size() + 1)) {
          std::string path;
          path.reserve(folder.path.size() + name.size() + 1);
          path.append(folder.path).append(name) += '\\';
          folder.below.push_back(
              std::make_shared<Folder>(std::move(path), &folder, (attributes & faSymLink) != 0));
          folder.below.back()->throughLink = folder.throughLink || folder.below.back()->link;
          folder.below.back()->order.reserve(folder.order.size() + 1);
          folder.below.back()->order.assign(folder.order.begin(), folder.order.end());
          folder.below.back()->order.push_back(static_cast<std::uint32_t>(folder.below.size()));
        }
      } else if (ownFit && rules_.mask.Matches(name)) {
        folder.matches.emplace_back(name);
      }
    }
    if (folder.below.empty())
      return;
    if (held_.fetch_add(1) < kMostHeld) {
      folder.unopened.store(folder.below.size());
      folder.open = std::move(open);
    } else {
      held_.fetch_sub(1);
    }
  }

  // Whether the folder is the first in search order to reach its real folder, as far as the
  // folders opened so far tell; the later ones are marked skipped. Threads read ahead out of
  // order, so a later path may have claimed it first: the earlier one then reads it too, and
  // the output passes over the later.
  bool Claims(Folder& folder, const SearchFolder& open, bool again) {
    folder.identity = open.Identity();
    if (!folder.identity && folder.throughLink)
      folder.identity = drive_.IdentityOf(folder.path);
    if (!folder.identity)
      return true;
    ClaimShard& shard = claims_[IdentityHash()(*folder.identity) >> 58];
    std::lock_guard lock(shard.mutex);
    const auto [claim, first] = shard.first.try_emplace(*folder.identity);
    FolderClaim& held = claim->second;
    if (first) {
      held.order = folder.order;
      return true;
    }
    // Once given out, the real folder is settled: a path still being read is in a part of the
    // tree passed over.
    if (!again &&
        (held.given || !std::lexicographical_compare(folder.order.begin(), folder.order.end(),
                                                     held.order.begin(), held.order.end()))) {
      folder.skipped = true;
      return false;
    }
    held.order = folder.order;
    return true;
  }

  // Whether the output gives out the real folder `identity` at this path: not when an earlier
  // one was given out. Marks it given.
  bool FirstGiven(const FolderIdentity& identity) {
    ClaimShard& shard = claims_[IdentityHash()(identity) >> 58];
    std::lock_guard lock(shard.mutex);
    FolderClaim& held = shard.first[identity];
    if (held.given)
      return false;
    held.given = true;
    return true;
  }

  FileSystem& drive_;
  const WalkRules& rules_;
  TStringList& found_;
  SearchControl* control_;
  bool sharing_ = false;

  std::mutex mutex_;  // guards what follows
  std::condition_variable work_, done_;
  // Folders not read yet, the first in search order on top: the threads read what the output
  // needs next.
  std::vector<std::shared_ptr<Folder>> waiting_;
  std::size_t idle_ = 0;  // threads waiting for work
  bool stop_ = false;

  std::atomic<std::size_t> ahead_{0};      // folders read whose matches are not given out yet
  std::atomic<Folder*> awaited_{nullptr};  // the folder the output waits for
  std::atomic<std::size_t> held_{0};

  // Each real folder opened, with the place in search order of the first path that reached it
  // and whether the output has given it out; in shards, so that threads seldom wait for each
  // other.
  struct FolderClaim {
    std::vector<std::uint32_t> order;
    bool given = false;
  };
  struct ClaimShard {
    std::mutex mutex;
    std::unordered_map<FolderIdentity, FolderClaim, IdentityHash> first;
  };
  ClaimShard claims_[kClaimShards];
};

}  // namespace

void WalkFolders(FileSystem& drive, std::string start, const WalkRules& rules, TStringList& found,
                 unsigned threads, SearchControl* control) {
  Walk(drive, rules, found, control)
      .Run(std::move(start), drive.ReadsConcurrently() ? std::max(1u, threads) : 1);
}
