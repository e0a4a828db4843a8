#pragma once

#include <memory>
#include <string_view>

#include "platform/seams/RegistryHive.h"

// The system registry through Advapi32. Keys are opened with full access in the 32-bit view,
// where the 32-bit game client keeps its settings.
class Win32Hive : public RegistryHive {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
};
