// Holds Wine's server lock of a prefix for a while, as the launcher's write does, then writes one
// value into the client's key through the launcher's hive and lets go:
//   prefix-hold-and-write PREFIX NAME TEXT
// Prints "held" once the lock is held, so that a script can start a Wine program meanwhile.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/posix/WinePrefixHive.h"
#include "platform/posix/WineServerLock.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: prefix-hold-and-write PREFIX NAME TEXT\n");
    return 2;
  }
  const WineServerLock lock(argv[1], {nullptr, std::chrono::milliseconds(5000)});
  if (!lock.Held())
    return 1;
  std::printf("held\n");
  std::fflush(stdout);
  // Long enough for the Wine program started meanwhile to be waiting for the lock.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The same process holds the lock already: the hive's own lock does not wait for it.
  WinePrefixHive hive(argv[1], {});
  const RegistryValue text{RegType::Sz, std::string(argv[3]) + '\0'};
  return hive.WriteValues(RegistryRoot::LocalMachine, "Software\\Kelvora\\SkarrowWC", false,
                          {{argv[2], text}})
             ? 1
             : 0;
}
