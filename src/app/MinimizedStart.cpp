#include "app/MinimizedStart.h"

#include <cstring>

HostShowState StartupShowStateFrom(const EnvironmentLookup& lookup) {
  const char* minimized = lookup("DUARELLE_START_MINIMIZED");
  if (minimized != nullptr && std::strcmp(minimized, "1") == 0) {
    return HostShowState::Minimized;
  }
  return HostShowState::Normal;
}
