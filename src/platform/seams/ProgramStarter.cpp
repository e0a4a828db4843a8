#include "platform/seams/ProgramStarter.h"

#include "platform/api/ProgramTexts.h"

EProgramStartError::EProgramStartError(std::string_view program, std::string_view reason)
    : Exception(StartFailureText(program, reason)) {}
