// Asks a window whether its thread still takes messages, as Windows does before it calls a
// window "Not Responding": WM_NULL sent with SendMessageTimeout, one probe every INTERVAL ms for
// SECONDS, each allowed TIMEOUT ms.
//   e2e_null_probe TITLE WIDTH HEIGHT SECONDS [INTERVAL TIMEOUT]
// The window is the visible top-level one with that title and that client size. Prints one line
// per run: probes sent, answered, the slowest and the median answer in ms. Exit code 0 when every
// probe was answered, 1 when one was not, 2 on bad arguments, 3 when no such window appeared
// within 30 s.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "WantedWindow.h"

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to,
                    const LARGE_INTEGER& frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT SECONDS [INTERVAL TIMEOUT]\n", argv[0]);
    return 2;
  }
  Wanted wanted{argv[1], std::atoi(argv[2]), std::atoi(argv[3]), nullptr};
  const double seconds = std::atof(argv[4]);
  const int interval = argc == 7 ? std::atoi(argv[5]) : 100;
  const UINT timeout = argc == 7 ? static_cast<UINT>(std::atoi(argv[6])) : 1000;
  if (wanted.width <= 0 || wanted.height <= 0 || seconds <= 0 || interval <= 0 || timeout == 0)
    return 2;

  AwaitWanted(wanted);
  if (wanted.found == nullptr) {
    std::printf("no visible window \"%s\" of %dx%d\n", wanted.title, wanted.width, wanted.height);
    return 3;
  }

  LARGE_INTEGER frequency;
  LARGE_INTEGER start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::vector<double> answers;
  int sent = 0;
  for (;;) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double elapsed = Milliseconds(start, now, frequency);
    if (elapsed >= seconds * 1000.0)
      break;
    // Probes go out on a fixed beat; one that took longer than the beat delays the next.
    const double due = static_cast<double>(sent) * interval;
    if (elapsed < due) {
      Sleep(static_cast<DWORD>(due - elapsed));
      continue;
    }
    ++sent;
    DWORD_PTR result = 0;
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    QueryPerformanceCounter(&before);
    const LRESULT answered =
        SendMessageTimeoutA(wanted.found, WM_NULL, 0, 0, SMTO_NORMAL, timeout, &result);
    QueryPerformanceCounter(&after);
    if (answered != 0)
      answers.push_back(Milliseconds(before, after, frequency));
    if (!IsWindow(wanted.found))
      break;
  }
  std::vector<double> sorted = answers;
  std::sort(sorted.begin(), sorted.end());
  const double slowest = sorted.empty() ? 0 : sorted.back();
  const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  std::printf("probes %d answered %zu slowest %.1f ms median %.1f ms\n", sent, answers.size(),
              slowest, median);
  return sent > 0 && answers.size() == static_cast<std::size_t>(sent) ? 0 : 1;
}
