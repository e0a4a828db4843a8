#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "platform/posix/TempFolder.h"
#include "platform/posix/WinePrefixHive.h"
#include "platform/posix/WineServerLock.h"

// A folder standing for a Wine prefix, with the system.reg a test gives it. Wine's server
// folders that the hive makes for it are removed with it.
class WinePrefixFolder {
 public:
  WinePrefixFolder() = default;
  WinePrefixFolder(const WinePrefixFolder&) = delete;
  WinePrefixFolder& operator=(const WinePrefixFolder&) = delete;
  ~WinePrefixFolder() {
    std::error_code ignored;
    for (const std::filesystem::path& server : WineServerLock::ServerFolders(Path())) {
      std::filesystem::remove_all(server, ignored);
      // The folder named in the prefix's `wineserver` file is the prefix's own.
      if (server.parent_path().filename().string().starts_with("wine-"))
        std::filesystem::remove(server.parent_path(), ignored);
    }
  }

  const std::filesystem::path& Path() const { return folder_.Path(); }
  std::filesystem::path File() const { return Path() / "system.reg"; }

  void Write(const std::string& text) const {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string Text() const { return TextOf(File()); }
  static std::string TextOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<WinePrefixHive> Hive(WineCommand wine = {}) const {
    auto hive = std::make_unique<WinePrefixHive>(Path(), std::move(wine));
    hive->SetWait({nullptr, std::chrono::milliseconds(300)});
    return hive;
  }

 private:
  TempFolder folder_;
};

// Another process holding Wine's server lock of a prefix (in every server folder), named as
// `name` says, until it is destroyed.
class ServerLockHolder {
 public:
  ServerLockHolder(const std::filesystem::path& prefix, const char* name) {
    int ready[2];
    if (::pipe(ready) != 0)
      return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::prctl(PR_SET_NAME, name);
      const WineServerLock lock(prefix, {nullptr, std::chrono::milliseconds(0)});
      if (lock.Held() && ::write(ready[1], "x", 1) == 1) {
        for (;;)
          ::pause();
      }
      ::_exit(1);
    }
    ::close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    char byte = 0;
    held_ = ::poll(&waiting, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ServerLockHolder(const ServerLockHolder&) = delete;
  ServerLockHolder& operator=(const ServerLockHolder&) = delete;
  ~ServerLockHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
