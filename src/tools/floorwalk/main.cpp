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

#include "app/StandardDescriptors.h"
#include "tools/ToolArguments.h"
#include "tools/floorwalk/FloorWalk.h"

namespace {

// A stack of folders still to list, shared by all the threads. The walk is over when the stack is
// empty and no thread is listing, since a folder being listed can still add others.
class Pool {
 public:
  explicit Pool(std::unique_ptr<PendingFolder> root) { pending_.push_back(std::move(root)); }

  void Run(int threads) {
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: 4 threads are 3 new ones and the caller.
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
        // Counted under the same lock as the removal; otherwise another thread could see an empty
        // stack and nobody busy, and leave while this folder still has children to bring.
        ++busy_;
      }
      // Runs without the lock, so that listings go on side by side; the counters are atomic for
      // this.
      folder->List(counts, below);
      folder.reset();
      {
        std::lock_guard lock(mutex_);
        // Pushed before busy_ drops, in one locked step, so no waiting thread takes the walk for
        // finished in between.
        for (auto& next : below)
          pending_.push_back(std::move(next));
        --busy_;
      }
      // The moved-from pointers are null and would be pushed as folders in the next round.
      below.clear();
      // Wakes all: several folders may be new, or this was the last one and every waiting thread
      // must end.
      ready_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<PendingFolder>> pending_;
  int busy_ = 0;
};

std::string UsageText() {
  return std::string("usage: duarelle-floorwalk [--way ") + ListingWays() +
         "] FOLDER [THREADS]\n"
         "Lists every folder below FOLDER exactly once with the cheapest listing the system\n"
         "offers (or the WAY named) on THREADS threads (1 to 256, 1 unless given) and prints how\n"
         "many folders, files and KelLauncher.INI files it saw: the floor of any search of that\n"
         "tree on this system.\n"
         "  --help  print this help and end\n";
}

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
  OpenClosedStandardDescriptors();
  const std::string usage = UsageText();
  const ToolArguments arguments = ReadToolArguments(argc, argv, {}, {"--way"});
  if (const auto answer = AnswerToolArguments(arguments, "duarelle-floorwalk", usage)) {
    return *answer;
  }
  std::string way;
  for (const auto& option : arguments.options) {
    way = option.second;
  }
  const std::vector<std::string>& operands = arguments.operands;
  if (operands.empty() || operands.size() > 2 || operands[0].empty()) {
    return RefuseOperands("duarelle-floorwalk", usage, "FOLDER, then at most THREADS");
  }
  char* end = nullptr;
  const long threads = operands.size() > 1 ? std::strtol(operands[1].c_str(), &end, 10) : 1;
  if ((operands.size() > 1 && (operands[1].empty() || *end != '\0')) || threads < 1 ||
      threads > 256) {
    std::fprintf(stderr, "duarelle-floorwalk: THREADS is a number from 1 to 256\n");
    return 2;
  }
  std::string problem;
  auto root = StartFolder(way, operands[0], problem);
  if (!root) {
    std::fprintf(stderr, "duarelle-floorwalk: %s\n", problem.c_str());
    return 2;
  }
  Pool pool(std::move(root));
  pool.Run(static_cast<int>(threads));
  std::printf("folders %lld\nfiles %lld\nmatches %lld\n", pool.counts.folders.load(),
              pool.counts.files.load(), pool.counts.matches.load());
  // The counts are the tool's answer: counts that could not be written are a failure.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
