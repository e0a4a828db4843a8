// Speed of the Wine prefix machine (a benchmark, not a test):
//   wineprefix-bench write PREFIX RUNS  one whole write of the client's key (eight values, each
//                                        changed) into PREFIX's system.reg, and the same write into
//                                        a data folder's registry.reg beside it; medians in ms
//   wineprefix-bench find HOME RUNS      finding the prefixes that hold the game with HOME as the
//                                        home folder; median in ms
// PREFIX is written to: give it a copy.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/posix/PrefixChoice.h"
#include "editions/KeyPaths.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"
#include "platform/posix/WinePrefixHive.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<NamedValue> ClientValues(int run) {
  const std::string host = std::to_string(run) + ".latino.skarrow.invalid";
  const auto text = [](const std::string& value) {
    return RegistryValue{RegType::Sz, value + '\0'};
  };
  std::string version(4, '\0');
  version[0] = static_cast<char>(run);
  version[1] = 1;
  return {{"Location", text("C:\\Juegos\\Copia " + std::to_string(run) + "\\")},
          {"Url_Fetch", text("http://fetch." + host + "/fetch/fetch.dll")},
          {"Url_Notice", text("http://www." + host + "/fetch_note/note.htm")},
          {"Url_ForgotPwd", text("http://member." + host + "/member/find_password.asp")},
          {"Url_Signup", text("http://member." + host + "/member/term_of_use.asp")},
          {"IP", text("broker." + host)},
          {"BuddyIP", text("buddy." + host)},
          {"Version", {RegType::Dword, version}}};
}

template <typename Write>
double TimeWrites(int runs, Write write) {
  std::vector<double> times;
  for (int run = 1; run <= runs; ++run) {
    const Clock::time_point start = Clock::now();
    if (!write(run)) {
      std::fprintf(stderr, "wineprefix-bench: a write failed\n");
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wineprefix-bench write PREFIX RUNS | find HOME RUNS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int runs = std::max(1, std::atoi(argv[3]));
  if (mode == "write") {
    WinePrefixHive prefix(argv[2], {});
    const double wine = TimeWrites(runs, [&](int run) {
      return !prefix.WriteValues(RegistryRoot::LocalMachine, ActiveKeyPath, true,
                                 ClientValues(run));
    });
    const TempFolder folder;
    RegFileHive data(folder.Path() / "registry.reg");
    const double today = TimeWrites(runs, [&](int run) {
      return !data.WriteValues(RegistryRoot::LocalMachine, ActiveKeyPath, true, ClientValues(run));
    });
    std::printf("prefix write %.2f ms, data folder write %.2f ms, beyond %.2f ms\n", wine, today,
                wine - today);
    return 0;
  }
  if (mode == "find") {
    const std::string home = argv[2];
    const WineEnvironment environment = [&home](const char* name) -> const char* {
      return std::string(name) == "HOME" ? home.c_str() : nullptr;
    };
    std::size_t found = 0;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const Clock::time_point start = Clock::now();
      found = PrefixesWithClient(environment).size();
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("found %zu prefixes in %.2f ms\n", found, Median(times));
    return 0;
  }
  std::fprintf(stderr, "wineprefix-bench: unknown mode %s\n", mode.c_str());
  return 2;
}
