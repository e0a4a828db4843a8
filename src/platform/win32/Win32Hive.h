#pragma once

#include <memory>
#include <string_view>

#include "platform/seams/RegistryHive.h"

// The system registry through Advapi32. Keys are opened with full access in the 32-bit view,
// where the 32-bit game client keeps its settings. A write of several values is one registry
// transaction where the system has them (Windows Vista and later); elsewhere, Wine among them,
// the values are stored one by one and those replaced are put back after a refusal, so only a
// crash between two of them leaves part of the write.
class Win32Hive : public RegistryHive {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override;
};
