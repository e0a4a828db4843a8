#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ProgramStarter.h"

// Starts nothing: remembers each command line it was given.
class RecordingStarter : public ProgramStarter {
 public:
  bool Start(std::string_view commandLine) override {
    started_.emplace_back(commandLine);
    return succeeds_;
  }
  const std::vector<std::string>& Started() const { return started_; }
  // Makes every later start report failure, as for a missing executable.
  void FailStarts() { succeeds_ = false; }

 private:
  std::vector<std::string> started_;
  bool succeeds_ = true;
};
