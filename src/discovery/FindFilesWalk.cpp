#include "discovery/FindFilesWalk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/FindFiles.h"
#include "discovery/FolderClaims.h"
#include "discovery/ReadQueue.h"
#include "discovery/ReadTiming.h"
#include "discovery/ReaderGovernor.h"
#include "discovery/WalkFolder.h"
#include "platform/api/StringList.h"
#include "platform/rules/WindowsFileName.h"
#include "platform/seams/FileSystem.h"

namespace {

using Folder = WalkFolder;

// How often the output looks whether the folder it needs is read before it sleeps.
constexpr int kLooksBeforeSleep = 1 << 10;
// Folders held open for the folders below them, at most; past it those are opened by path.
constexpr std::size_t kMostHeld = 256;
// Takes the walk's lock, trying a while before sleeping for it: it is held for less than a
// sleep and a wake cost, and fifteen readers contend for it.
std::unique_lock<std::mutex> LockSoon(std::mutex& mutex) {
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    if (mutex.try_lock())
      return std::unique_lock(mutex, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return std::unique_lock(mutex);
}

// The files the walk wants from each listing: those the mask matches.
class MatchedFiles : public FileNameTest {
 public:
  explicit MatchedFiles(const Wildcard& mask) : mask_(mask) {}
  bool Wants(std::string_view name) const override { return mask_.Matches(name); }

 private:
  const Wildcard& mask_;
};

class Walk {
 public:
  Walk(FileSystem& drive, const WalkRules& rules, TStringList& found, SearchControl* control)
      : drive_(drive), rules_(rules), found_(found), control_(control), matched_(rules.mask) {}

  void Run(std::string start, ReaderRange readers) {
    if (!Fits(start.size()))
      return;
    auto root = std::make_shared<Folder>(std::move(start), nullptr, false);
    readers.most = std::max(1u, readers.most);
    readers.start = std::clamp(readers.start, 1u, readers.most);
    sharing_ = readers.most > 1;
    if (ReadTimes::Possible() && readers.most > readers.start)
      governor_.emplace(readers.start, readers.most);
    {
      std::lock_guard lock(mutex_);
      active_ = readers.start;
      queue_.SetReaders(readers.start);
      Spawn(readers.start);
    }
    windowStart_ = Clock::now();
    FolderEntries entries(&matched_);
    std::string line;
    Emit(*root, entries, line);
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    parked_.notify_all();
    // No thread is started once stop_ is set, so the list stays as it is now.
    for (std::thread& worker : workers_)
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
    if (folder.identity && !claims_.FirstGiven(*folder.identity)) {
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
    if (sharing_ && queue_.Given()) {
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
        if (!queue_.MayTake() || Cancelled()) {
          awaited_.store(&folder);
          done_.wait(lock, [&] { return folder.state.load() == Folder::kDone; });
          awaited_.store(nullptr);
          return;
        }
        other = queue_.TakeFirst();
      }
      if (Claim(*other)) {
        Take(*other, entries, false);
        Publish(*other, false);
      }
    }
  }

  // Readers 1 and up run here (0 is the output's thread): those past the count in use wait
  // apart, so that the wakes meant for readers at work never go to them.
  void Work(unsigned reader) {
    FolderEntries entries(&matched_);
    std::shared_ptr<Folder> folder;
    for (;;) {
      if (!folder) {
        std::unique_lock lock(mutex_);
        parked_.wait(lock, [&] { return stop_ || reader < active_; });
        ++idle_;
        work_.wait(lock, [&] { return stop_ || queue_.MayTake() || reader >= active_; });
        --idle_;
        if (stop_ || Cancelled())
          return;
        if (reader >= active_)
          continue;
        folder = queue_.TakeFirst();
      }
      if (Cancelled()) {
        // The output may wait for a folder this thread holds: mark it done, unread.
        if (Claim(*folder))
          Publish(*folder, false);
        return;
      }
      if (Claim(*folder)) {
        Take(*folder, entries, false);
        folder = Publish(*folder, reader < active_);
      } else {
        folder.reset();
      }
    }
  }

  // Starts readers up to `count` (under mutex_).
  void Spawn(unsigned count) {
    for (unsigned reader = static_cast<unsigned>(workers_.size()) + 1; reader < count; ++reader) {
      try {
        workers_.emplace_back([this, reader] { Work(reader); });
      } catch (const std::system_error&) {
        break;  // the threads there are do the work
      }
    }
  }

  // One window of folders read: the governor sets the readers for the next.
  void Tune() {
    const std::unique_lock tuning(tuneMutex_, std::try_to_lock);
    if (!tuning.owns_lock())
      return;  // another thread is at it: this window counts in the next
    const Clock::time_point now = Clock::now();
    ReaderGovernor::Window window;
    window.folders = ReaderGovernor::kWindowFolders;
    window.elapsedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - windowStart_).count();
    times_.TakeInto(window);
    windowStart_ = now;
    const unsigned readers = governor_->Next(window);
    {
      std::lock_guard lock(mutex_);
      if (stop_ || readers == active_)
        return;
      active_ = readers;
      queue_.SetReaders(readers);
      Spawn(readers);
    }
    parked_.notify_all();
    work_.notify_all();
  }

  // Hands the folders below `folder` to the threads and marks it done, under one lock; with
  // `next`, also takes the next folder to read.
  std::shared_ptr<Folder> Publish(Folder& folder, bool next) {
    if (!sharing_) {
      folder.state.store(Folder::kDone);
      return nullptr;
    }
    queue_.ReadAhead();
    std::shared_ptr<Folder> taken;
    // The first folder below comes right after this one in search order: a reader that goes on
    // reads it next itself, and the queue's lock is left alone where nothing else is to share.
    std::size_t kept = 0;
    if (next && !folder.below.empty() && queue_.MayReadAhead()) {
      taken = folder.below.front();
      kept = 1;
    }
    std::size_t wake = 0;
    if (folder.below.size() > kept || (next && !taken)) {
      const auto lock = LockSoon(mutex_);
      queue_.Push(std::span(folder.below).subspan(kept));
      if (next && !taken && queue_.MayTake())
        taken = queue_.TakeFirst();
      wake = std::min(queue_.Size(), idle_);
      folder.state.store(Folder::kDone);
    } else {
      // The output sets the folder it waits for before it looks at the folder's state: one of
      // the two sees the other.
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
      queue_.Push(folder.below);
      wake = std::min(queue_.Size(), idle_);
    }
    for (; wake > 0; --wake)
      work_.notify_one();
  }

  // Opens and reads the folder. One whose real folder a path earlier in search order has
  // reached is left unread (skipped), unless `again`: the output reads it by its path, as the
  // first after all.
  void Take(Folder& folder, FolderEntries& entries, bool again) {
    ReadTimer timer(governor_ ? &times_ : nullptr);
    timer.Start();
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
    timer.Stop();
    if (!open || !Claims(folder, *open, again))
      return;
    timer.Start();
    const bool read = open->Read(entries);
    timer.Stop();
    if (!read)
      return;
    if (control_)
      control_->foldersRead.fetch_add(1, std::memory_order_relaxed);
    Counted();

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
          folder.below.back()->listedIndex = entries.Index(i);
          folder.below.back()->order.reserve(folder.order.size() + 1);
          folder.below.back()->order.assign(folder.order.begin(), folder.order.end());
          folder.below.back()->order.push_back(static_cast<std::uint32_t>(folder.below.size()));
        }
      } else if (ownFit) {
        folder.matches.emplace_back(name);  // the entries keep the files the mask matches only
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
    folder.identity = open.IdentityAsListed(folder.listedIndex);
    if (!folder.identity && folder.throughLink)
      folder.identity = drive_.IdentityOf(folder.path);
    if (!folder.identity || claims_.Claim(*folder.identity, folder.order, again))
      return true;
    folder.skipped = true;
    return false;
  }

  using Clock = std::chrono::steady_clock;

  // Counts a folder read toward the governor's window.
  void Counted() {
    if (governor_ && !governor_->Settled() &&
        (windowFolders_.fetch_add(1, std::memory_order_relaxed) + 1) %
                ReaderGovernor::kWindowFolders ==
            0)
      Tune();
  }

  FileSystem& drive_;
  const WalkRules& rules_;
  TStringList& found_;
  SearchControl* control_;
  const MatchedFiles matched_;
  bool sharing_ = false;

  std::mutex mutex_;  // guards what follows
  std::condition_variable work_, done_, parked_;
  std::vector<std::thread> workers_;
  std::atomic<unsigned> active_{
      1};                 // readers in use, the output's thread among them; set under mutex_
  ReadQueue queue_;       // but its count of folders read ahead, used under mutex_
  std::size_t idle_ = 0;  // threads waiting for work
  bool stop_ = false;

  std::atomic<Folder*> awaited_{nullptr};  // the folder the output waits for
  std::atomic<std::size_t> held_{0};

  // The readers chosen as the walk goes, where it may choose.
  std::optional<ReaderGovernor> governor_;
  std::mutex tuneMutex_;  // guards windowStart_ and the governor
  Clock::time_point windowStart_;
  std::atomic<std::uint64_t> windowFolders_{0};
  ReadTimes times_;

  FolderClaims claims_;
};

}  // namespace

void WalkFolders(FileSystem& drive, std::string start, const WalkRules& rules, TStringList& found,
                 ReaderRange readers, SearchControl* control) {
  if (!drive.ReadsConcurrently())
    readers = ReaderRange{1, 1};
  Walk(drive, rules, found, control).Run(std::move(start), readers);
}
