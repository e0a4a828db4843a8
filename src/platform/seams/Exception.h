#pragma once

#include <exception>
#include <string>
#include <utility>

// The base of the failures the program raises; the application shows Message in its error box.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Ends what the program was doing without a word: the user asked for it (closed the window
// while a write waited for another program). No error box shows it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};
