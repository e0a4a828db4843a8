#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seams/ProgramStarter.h"

// Starts nothing: remembers each program, command line and folder it was given.
class RecordingStarter : public ProgramStarter {
 public:
  void Start(std::string_view program, std::string_view commandLine,
             std::string_view folder) override {
    programs_.emplace_back(program);
    started_.emplace_back(commandLine);
    folders_.emplace_back(folder);
    if (!refusal_.empty())
      throw EProgramStartError(program, refusal_);
  }
  void CheckStartable(std::string_view program) override {
    if (missing_.count(std::string(program)))
      throw EProgramStartError(program, "File not found.");
  }
  const std::vector<std::string>& Started() const { return started_; }
  const std::vector<std::string>& Programs() const { return programs_; }
  const std::vector<std::string>& Folders() const { return folders_; }
  // Makes every later start fail for `reason`, as the system does for a missing executable; an
  // empty reason lets them succeed again.
  void RefuseStarts(std::string reason) { refusal_ = std::move(reason); }
  // Makes `program` one that is not there to start.
  void Remove(std::string program) { missing_.insert(std::move(program)); }

 private:
  std::vector<std::string> programs_;
  std::vector<std::string> started_;
  std::vector<std::string> folders_;
  std::string refusal_;
  std::set<std::string> missing_;
};
