#pragma once

#include <sys/types.h>

#include <string_view>

// An open file descriptor, closed on destruction.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// open(2) with `flags` and O_CLOEXEC, tried again when a signal interrupts it; -1 (errno set)
// when it fails.
int OpenUninterrupted(const char* path, int flags, mode_t mode = 0);

// Writes all of `text` to `fd`, tried again when a signal interrupts a write; false (errno set,
// ENOSPC where a write took nothing) when it cannot.
bool WriteWhole(int fd, std::string_view text);
