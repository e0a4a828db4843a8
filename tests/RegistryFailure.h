#pragma once

#include <functional>
#include <string>

#include "platform/api/Registry.h"

// The message of the registry failure that `action` raises, or "(no failure)".
inline std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERegistryException& failure) {
    return failure.Message();
  }
  return "(no failure)";
}
