// duarelle-floorwalk [--way WAY] FOLDER [THREADS]: lists every folder below FOLDER exactly once
// with the cheapest listing the system offers, on THREADS threads (1 unless given), and prints
// how many folders, files and KelLauncher.INI files it saw. Like the launcher's search it enters
// hidden folders and folder links (each real folder only once where the way can tell them).
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/floorwalk/FloorWalk.h"

namespace {

class Pool {
 public:
  explicit Pool(std::unique_ptr<PendingFolder> root) { pending_.push_back(std::move(root)); }

  void Run(int threads) {
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
      workers.emplace_back([this] { Work(); });
    Work();
    for (auto& worker : workers)
      worker.join();
  }

  WalkCounts counts;

 private:
  void Work() {
    std::vector<std::unique_ptr<PendingFolder>> below;
    for (;;) {
      std::unique_ptr<PendingFolder> folder;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !pending_.empty() || busy_ == 0; });
        if (pending_.empty())
          return;
        folder = std::move(pending_.back());
        pending_.pop_back();
        ++busy_;
      }
      folder->List(counts, below);
      folder.reset();
      {
        std::lock_guard lock(mutex_);
        for (auto& next : below)
          pending_.push_back(std::move(next));
        --busy_;
      }
      below.clear();
      ready_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<PendingFolder>> pending_;
  int busy_ = 0;
};

}  // namespace

bool IsInstallationFile(const char* name, std::size_t size) {
  static constexpr char kName[] = "kellauncher.ini";
  if (size != sizeof kName - 1)
    return false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c =
        name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kName[i])
      return false;
  }
  return true;
}

int main(int argc, char** argv) {
  std::string way;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--way") {
    way = argv[2];
    first = 3;
  }
  if (argc - first < 1 || argc - first > 2) {
    std::fprintf(stderr, "usage: duarelle-floorwalk [--way %s] FOLDER [THREADS]\n", ListingWays());
    return 2;
  }
  const int threads = argc - first > 1 ? std::atoi(argv[first + 1]) : 1;
  if (threads < 1 || threads > 256) {
    std::fprintf(stderr, "duarelle-floorwalk: THREADS is a number from 1 to 256\n");
    return 2;
  }
  std::string problem;
  auto root = StartFolder(way, argv[first], problem);
  if (!root) {
    std::fprintf(stderr, "duarelle-floorwalk: %s\n", problem.c_str());
    return 2;
  }
  Pool pool(std::move(root));
  pool.Run(threads);
  std::printf("folders %lld\nfiles %lld\nmatches %lld\n", pool.counts.folders.load(),
              pool.counts.files.load(), pool.counts.matches.load());
  return 0;
}
