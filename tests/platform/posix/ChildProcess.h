#pragma once

// Waiting for child processes and their output with a deadline, so that a child that hangs
// fails its test with a message instead of holding the suite until ctest's limit.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

using ChildDeadline = std::chrono::steady_clock::time_point;

inline ChildDeadline SecondsFromNow(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

// How a child ended (its wait status); nothing when it had not ended by the deadline. It is
// killed then, so that no test leaves a process behind.
inline std::optional<int> EndOf(pid_t pid, ChildDeadline deadline) {
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid)
      return status;
    if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline std::optional<int> EndOf(pid_t pid, int seconds) {
  return EndOf(pid, SecondsFromNow(seconds));
}

// What was written to `fd` until every writer closed it, or until the deadline (then `closed`
// is left false); `fd` is closed on return.
inline std::string ReadUntilClosed(int fd, ChildDeadline deadline, bool* closed = nullptr) {
  std::string text;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 50) <= 0)
      continue;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
      text.append(buffer, static_cast<std::size_t>(got));
    else
      ended = true;
  }
  ::close(fd);
  if (closed)
    *closed = ended;
  return text;
}

// How a wait status reads in a failure message.
inline std::string Described(const std::optional<int>& status) {
  if (!status)
    return "had not ended after the deadline";
  if (WIFEXITED(*status))
    return "exited with " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status))
    return "was ended by signal " + std::to_string(WTERMSIG(*status));
  return "ended in an unknown way";
}

inline bool ExitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// What arrives on `fd` within `seconds`: a byte, the end of the pipe (every writer gone), or
// nothing in time.
enum class Arrival { Byte, End, Nothing };

inline Arrival ArrivalWithin(int fd, int seconds) {
  pollfd wanted{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&wanted, 1, seconds * 1000);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0)
    return Arrival::Nothing;
  char byte;
  return ::read(fd, &byte, 1) == 1 ? Arrival::Byte : Arrival::End;
}

// A pipe, both ends closed with it.
struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0)
      fds[0] = fds[1] = -1;
  }
  ~Pipe() {
    CloseWriting();
    if (fds[0] >= 0)
      ::close(fds[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseWriting() {
    if (fds[1] >= 0)
      ::close(fds[1]);
    fds[1] = -1;
  }
  int Reading() const { return fds[0]; }
  int Writing() const { return fds[1]; }
  int fds[2];
};
