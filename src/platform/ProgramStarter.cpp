/*
 * Builds the start error's message from program and reason before the base class is constructed.
 */
#include "platform/ProgramStarter.h"

namespace {

std::string StartFailureText(std::string_view program, std::string_view reason) {
  // System texts may end in a line break.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
    reason.remove_suffix(1);
  // A reason of nothing but line breaks and blanks leaves the text after the colon empty.
  return "Failed to start '" + std::string(program) + "': " + std::string(reason);
}

}  // namespace

EProgramStartError::EProgramStartError(std::string_view program, std::string_view reason)
    : Exception(StartFailureText(program, reason)) {}
