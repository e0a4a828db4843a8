#pragma once

#include "platform/seams/Exception.h"

// The registry file cannot be read or makes no sense; the message names the file (and the line).
class RegistryFileError : public Exception {
 public:
  using Exception::Exception;
};
