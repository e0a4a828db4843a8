// duarelle-floorwalk FOLDER [THREADS]: lists every folder below FOLDER exactly once, with the
// cheapest listing Windows offers (FindFirstFileExA, basic information, large fetches), on
// THREADS threads (1 unless given), and prints how many folders, files and KelLauncher.INI files
// it saw. What it takes is the floor any search of that tree can reach on this system. Like the
// launcher's search it enters hidden folders and folder links, and no folder whose listing
// pattern would pass the 259 characters Windows allows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/StandardDescriptors.h"
#include "tools/ToolArguments.h"

namespace {

constexpr std::size_t kMaxPattern = MAX_PATH - 1;

bool IsInstallationFile(const char* name) {
  static constexpr char kName[] = "kellauncher.ini";
  std::size_t i = 0;
  for (; name[i] != '\0' && kName[i] != '\0'; ++i) {
    const char c =
        name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kName[i])
      return false;
  }
  return name[i] == '\0' && kName[i] == '\0';
}

class Walk {
 public:
  explicit Walk(std::string root) { pending_.push_back(std::move(root)); }

  void Run(int threads) {
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
      workers.emplace_back([this] { Work(); });
    Work();
    for (auto& worker : workers)
      worker.join();
  }

  std::atomic<long long> folders{0}, files{0}, matches{0};

 private:
  void Work() {
    for (;;) {
      std::string folder;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !pending_.empty() || busy_ == 0; });
        if (pending_.empty())
          return;
        folder = std::move(pending_.back());
        pending_.pop_back();
        ++busy_;
      }
      std::vector<std::string> below = List(folder);
      {
        std::lock_guard lock(mutex_);
        for (auto& path : below)
          pending_.push_back(std::move(path));
        --busy_;
      }
      ready_.notify_all();
    }
  }

  // One listing of `folder` (ending in a backslash); returns the folders in it.
  std::vector<std::string> List(const std::string& folder) {
    std::vector<std::string> below;
    const std::string pattern = folder + "*";
    if (pattern.size() > kMaxPattern)
      return below;
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE)
      return below;
    ++folders;
    do {
      const char* name = data.cFileName;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
          continue;
        below.push_back(folder + name + "\\");
      } else {
        ++files;
        if (IsInstallationFile(name))
          ++matches;
      }
    } while (FindNextFileA(handle, &data));
    FindClose(handle);
    return below;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> pending_;
  int busy_ = 0;
};

const std::string kUsage =
    "usage: duarelle-floorwalk FOLDER [THREADS]\n"
    "Lists every folder below FOLDER once with FindFirstFileExA (basic information, large\n"
    "fetches) on THREADS threads (1 to 256, 1 unless given) and prints how many folders, files\n"
    "and KelLauncher.INI files it saw: the floor of any search of that tree on this system.\n"
    "  --help  print this help and end\n";

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  const ToolArguments arguments = ReadToolArguments(argc, argv, {});
  if (const auto answer = AnswerToolArguments(arguments, "duarelle-floorwalk", kUsage)) {
    return *answer;
  }
  const std::vector<std::string>& operands = arguments.operands;
  if (operands.empty() || operands.size() > 2 || operands[0].empty()) {
    return RefuseOperands("duarelle-floorwalk", kUsage, "FOLDER, then at most THREADS");
  }
  char* end = nullptr;
  const long threads = operands.size() > 1 ? std::strtol(operands[1].c_str(), &end, 10) : 1;
  if ((operands.size() > 1 && (operands[1].empty() || *end != '\0')) || threads < 1 ||
      threads > 256) {
    std::fprintf(stderr, "duarelle-floorwalk: THREADS is a number from 1 to 256\n");
    return 2;
  }
  std::string root = operands[0];
  if (root.empty() || root.back() != '\\')
    root += '\\';
  Walk walk(root);
  walk.Run(static_cast<int>(threads));
  std::printf("folders %lld\nfiles %lld\nmatches %lld\n", walk.folders.load(), walk.files.load(),
              walk.matches.load());
  return 0;
}
