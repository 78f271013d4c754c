// Exceptions raised by the transcoder.
#pragma once

#include <string>

#include "platform/Exception.h"

// Every fatal transcoder error and every refused option value; carries only its message.
class FFmpegException : public Exception {
public:
  explicit FFmpegException(const std::string& AMessage) : Exception(AMessage) {}
};

// A text that is not a number where an option wants one. Deliberately not an FFmpegException.
class EConvertError : public Exception {
public:
  explicit EConvertError(const std::string& AMessage) : Exception(AMessage) {}
};

// A broken precondition of a call (a file capacity outside 1..512, a codec tag that is not four
// characters). Deliberately not an FFmpegException.
class EAssertionFailed : public Exception {
public:
  explicit EAssertionFailed(const std::string& AMessage) : Exception(AMessage) {}
};
