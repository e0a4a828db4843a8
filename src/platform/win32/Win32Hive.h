#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seams/RegistryHive.h"

// The system registry through Advapi32. Keys are opened with full access in the 32-bit view,
// where the 32-bit game client keeps its settings. Every change, and every read of a set of
// values, holds the launchers' lock (Win32RegistryLock), so launchers running at once take
// turns; a change that waits for it longer than SetWait says (5 s) is refused. A write of several
// values is one registry transaction where the system has them (Windows Vista and later);
// elsewhere, Wine among them, the values are stored one by one and those replaced are put back
// after a refusal, so only a crash between two of them leaves part of the write.
class Win32Hive : public RegistryHive {
 public:
  Win32Hive();
  ~Win32Hive() override;

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override;
  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override;
  std::optional<std::string> HeldBy() const override { return heldBy_; }

  void SetWait(RegistryWait wait) { wait_ = std::move(wait); }
  void WhileWaiting(std::function<void()> keepAnswering) override {
    wait_.keepAnswering = std::move(keepAnswering);
  }
  // For tests: called before each value is stored, one call per value of a write, so a test can
  // stop the process between any two of them.
  void BeforeEachValueWrite(std::function<void()> hook) { beforeValueWrite_ = std::move(hook); }

 private:
  class Key;
  // The launchers' lock, taken as this hive waits; remembers who held it when it gave up.
  class Turn;

  void BeforeValueWrite() const {
    if (beforeValueWrite_)
      beforeValueWrite_();
  }

  RegistryWait wait_;
  std::optional<std::string> heldBy_;
  std::function<void()> beforeValueWrite_;
};
