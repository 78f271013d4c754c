#include "Src/FFmpegLogger/FFmpegLogger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/MyUtils.h"
#include "platform/MainThread.h"

namespace {

// Size of the buffer one FFmpeg message is formatted into, including the terminating NUL.
constexpr std::size_t kLogBufferSize = 2048;

std::atomic<int> gCallbackLevel{32};

std::mutex gRegistrationMutex;       // guards gRegistered and gOwnDefault
TFFLogger* gRegistered = nullptr;
std::unique_ptr<TFFLogger> gOwnDefault;  // the logger DefaultLogger made, when it made one

// The calling thread's FFmpeg text that has no line feed yet.
thread_local std::string tPendingLine;
// Depth of the TAVLogMute objects alive on this thread.
thread_local int tMuteDepth = 0;

}  // namespace

struct TFFLogger::Shared {
  std::mutex Mutex;  // guards OnLog
  TLogEvent OnLog;
};

int LogLevelToAVLevel(TLogLevel ALevel) { return 8 * static_cast<int>(ALevel) - 8; }

TLogLevel AVLevelToLogLevel(int AAVLevel) {
  int ordinal = AAVLevel / 8 + 1;
  ordinal = std::clamp(ordinal, 0, 7);
  return static_cast<TLogLevel>(ordinal);
}

int AVLogCallbackLevel() { return gCallbackLevel; }

TAVLogMute::TAVLogMute() { ++tMuteDepth; }
TAVLogMute::~TAVLogMute() { --tMuteDepth; }

TFFLogger::TFFLogger() : FShared(std::make_shared<Shared>()) {
  std::lock_guard<std::mutex> lock(gRegistrationMutex);
  if (gRegistered != nullptr) throw Exception("Allow creating only one instance of TFFLogger.");
  FLogLevel = AVLevelToLogLevel(gCallbackLevel);
  gRegistered = this;
}

TFFLogger::~TFFLogger() {
  {
    std::lock_guard<std::mutex> lock(FShared->Mutex);
    FShared->OnLog = nullptr;
  }
  std::lock_guard<std::mutex> lock(gRegistrationMutex);
  if (gRegistered == this) gRegistered = nullptr;
}

TFFLogger* DefaultLogger() {
  {
    std::lock_guard<std::mutex> lock(gRegistrationMutex);
    if (gRegistered != nullptr) return gRegistered;
  }
  std::unique_ptr<TFFLogger> logger;
  try {
    logger = std::make_unique<TFFLogger>();  // registers itself
  } catch (const Exception&) {
    // Another thread registered one meanwhile.
  }
  std::lock_guard<std::mutex> lock(gRegistrationMutex);
  if (logger) gOwnDefault = std::move(logger);
  return gRegistered;
}

void TFFLogger::SetLogLevel(TLogLevel AValue) {
  if (AValue == FLogLevel) return;
  FLogLevel = AValue;
  ApplyAVLogLevel();
}

void TFFLogger::SetOnLog(TLogEvent AHandler) {
  std::lock_guard<std::mutex> lock(FShared->Mutex);
  FShared->OnLog = std::move(AHandler);
}

bool TFFLogger::HasOnLog() const {
  std::lock_guard<std::mutex> lock(FShared->Mutex);
  return static_cast<bool>(FShared->OnLog);
}

void TFFLogger::InstallAVLogCallback() {
  if (ff::av_log_set_callback == nullptr || ff::av_log_set_level == nullptr)
    throw Exception("Assertion failure");
  ff::av_log_set_callback(&AVLogCallback);
  ApplyAVLogLevel();
}

void TFFLogger::ApplyAVLogLevel() {
  if (ff::av_log_set_level == nullptr) return;
  gCallbackLevel = LogLevelToAVLevel(FLogLevel);
  ff::av_log_set_level(gCallbackLevel);
}

void TFFLogger::OptLogLevel(const std::string& AArg) {
  static const struct {
    const char* Name;
    int Level;
  } kNames[] = {{"quiet", -8},   {"panic", 0}, {"fatal", 8},    {"error", 16},
                {"warning", 24}, {"info", 32}, {"verbose", 40}, {"debug", 48}};
  std::string lower = AArg;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& entry : kNames) {
    if (lower == entry.Name) {
      SetLogLevel(AVLevelToLogLevel(entry.Level));
      return;
    }
  }
  std::size_t used = 0;
  int level = 0;
  try {
    level = std::stoi(AArg, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != AArg.size()) throw Exception("'" + AArg + "' is not a valid integer value");
  SetLogLevel(AVLevelToLogLevel(level));
}

void TFFLogger::Log(const void* ASender, TLogLevel ALogLevel, const std::string& ALogMsg) {
  TLogLevel current = FLogLevel;
  bool passes = ALogLevel <= current || (ALogLevel == llVerbose && current != llQuiet);
  if (!passes || !HasOnLog()) return;
  Deliver(ASender, platform::CurrentThreadId(), ALogLevel, ALogMsg);
}

void TFFLogger::LogF(const void* ASender, TLogLevel ALogLevel, const char* AFormat, ...) {
  va_list args;
  va_start(args, AFormat);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, AFormat, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), AFormat, args);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  Log(ASender, ALogLevel, text);
}

void TFFLogger::LogLine(std::uint32_t AThreadID, int AAVLevel, const std::string& ALine) {
  if (!HasOnLog()) return;
  Deliver(this, AThreadID, AVLevelToLogLevel(AAVLevel), ALine);
}

void TFFLogger::Deliver(const void* ASender, std::uint32_t AThreadID, TLogLevel ALevel, const std::string& AText) {
  std::shared_ptr<Shared> shared = FShared;
  auto trigger = [shared, ASender, AThreadID, ALevel, AText] {
    TLogEvent handler;
    {
      std::lock_guard<std::mutex> lock(shared->Mutex);
      handler = shared->OnLog;
    }
    if (handler) handler(ASender, AThreadID, ALevel, AText);
  };
  if (FTriggerEventInMainThread && !platform::IsMainThread())
    platform::QueueInMainThread(std::move(trigger));
  else
    trigger();
}

extern "C" void AVLogCallback(void* AContext, int ALevel, const char* AFormat, va_list AArgs) {
  if (ALevel > gCallbackLevel || tMuteDepth > 0) return;
  char buffer[kLogBufferSize] = {0};
  std::size_t used = 0;
  if (AContext != nullptr && tPendingLine.empty()) {
    const AVClass* avClass = *static_cast<AVClass* const*>(AContext);
    if (avClass != nullptr && avClass->item_name != nullptr) {
      int written = std::snprintf(buffer, sizeof buffer, "[%s @ %p]", avClass->item_name(AContext), AContext);
      if (written > 0) used = std::min(static_cast<std::size_t>(written), sizeof buffer - 1);
    }
  }
  if (AFormat != nullptr && used < sizeof buffer - 1) {
    va_list args;
    va_copy(args, AArgs);
    std::vsnprintf(buffer + used, sizeof buffer - used, AFormat, args);
    va_end(args);
  }
  // FFmpeg's text is UTF-8 already, which is what our strings hold: no conversion.
  tPendingLine.append(buffer);
  std::uint32_t threadId = platform::CurrentThreadId();
  std::size_t lineFeed;
  while ((lineFeed = tPendingLine.find('\n')) != std::string::npos) {
    std::string line = tPendingLine.substr(0, lineFeed);
    tPendingLine.erase(0, lineFeed + 1);
    DefaultLogger()->LogLine(threadId, ALevel, line);
  }
}
