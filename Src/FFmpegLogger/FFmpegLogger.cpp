#include "Src/FFmpegLogger/FFmpegLogger.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cstdio>
#include <cstring>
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
// The innermost TAVLogCapture alive on this thread, or nullptr.
thread_local TAVLogCapture* tCapture = nullptr;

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

TAVLogCapture::TAVLogCapture(TLogLevel ALeastSevere)
    : FLeastSevere(LogLevelToAVLevel(ALeastSevere)), FOuter(tCapture) {
  tCapture = this;
}
TAVLogCapture::~TAVLogCapture() { tCapture = FOuter; }

// The line without FFmpeg's "[name @ 0x...]" context prefix and without surrounding blanks.
static std::string WithoutContextPrefix(const std::string& ALine) {
  std::size_t start = 0;
  if (!ALine.empty() && ALine[0] == '[') {
    const std::size_t close = ALine.find(']');
    if (close != std::string::npos && ALine.find(" @ ") < close) start = close + 1;
  }
  std::size_t end = ALine.size();
  while (end > start && static_cast<unsigned char>(ALine[end - 1]) <= ' ') --end;
  while (start < end && static_cast<unsigned char>(ALine[start]) <= ' ') ++start;
  return ALine.substr(start, end - start);
}

void TAVLogCapture::Offer(int AAVLevel, const std::string& ALine) {
  if (tCapture == nullptr || AAVLevel > tCapture->FLeastSevere) return;
  std::string text = WithoutContextPrefix(ALine);
  if (!text.empty()) tCapture->FLines.push_back(std::move(text));
}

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
  {
    std::lock_guard<std::mutex> lock(gRegistrationMutex);
    if (gRegistered == this) gRegistered = nullptr;
  }
  // Threads that took this logger before the registration was cleared may still be inside it. A use
  // that delivers on the main thread only queues its line, so serving the queue lets every use end.
  while (FUses.load(std::memory_order_acquire) > 0) {
    if (!platform::IsMainThread() || !platform::ServeMainThreadQueue())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TLoggerRef& TLoggerRef::operator=(TLoggerRef&& AOther) noexcept {
  if (this != &AOther) {
    Release();
    FLogger = std::exchange(AOther.FLogger, nullptr);
  }
  return *this;
}

void TLoggerRef::Release() {
  // The last touch of the logger: once the count is down its destructor may free it.
  if (FLogger != nullptr) FLogger->FUses.fetch_sub(1, std::memory_order_release);
  FLogger = nullptr;
}

TLoggerRef DefaultLogger() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(gRegistrationMutex);
      if (gRegistered != nullptr) {
        gRegistered->FUses.fetch_add(1, std::memory_order_relaxed);
        return TLoggerRef(gRegistered);
      }
    }
    std::unique_ptr<TFFLogger> logger;
    try {
      logger = std::make_unique<TFFLogger>();  // registers itself
    } catch (const Exception&) {
      // Another thread registered one meanwhile.
    }
    if (logger) {
      std::unique_ptr<TFFLogger> earlier;  // freed outside the lock (its destructor takes it)
      std::lock_guard<std::mutex> lock(gRegistrationMutex);
      earlier = std::exchange(gOwnDefault, std::move(logger));
    }
  }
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

namespace {

// Length of AText[0..ALength) without an incomplete UTF-8 sequence at its end.
std::size_t WholeUtf8Length(const char* AText, std::size_t ALength) {
  std::size_t lead = ALength;
  // Walk back over at most three continuation bytes to the lead byte of the last character.
  for (int back = 0; back < 4 && lead > 0; ++back) {
    --lead;
    unsigned char byte = static_cast<unsigned char>(AText[lead]);
    if ((byte & 0xC0) != 0x80) {
      std::size_t need = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : 4;
      return lead + need <= ALength ? ALength : lead;
    }
  }
  return ALength;
}

// Formats one FFmpeg message into ABuffer (kLogBufferSize bytes, zeroed): the "[name @ pointer]" prefix
// when APrefix, then the message. Text that does not fit is cut at a character boundary; a cut message
// that ended with a line feed keeps it, so the line is still completed. Returns the text's length.
std::size_t FormatLogMessage(char* ABuffer, void* AContext, bool APrefix, const char* AFormat, va_list AArgs) {
  std::size_t used = 0;
  if (APrefix) {
    const AVClass* avClass = *static_cast<AVClass* const*>(AContext);
    if (avClass != nullptr && avClass->item_name != nullptr) {
      const char* name = avClass->item_name(AContext);
      int written = std::snprintf(ABuffer, kLogBufferSize, "[%s @ %p]", name != nullptr ? name : "NULL", AContext);
      if (written > 0) used = std::min(static_cast<std::size_t>(written), kLogBufferSize - 1);
    }
  }
  bool cut = used == kLogBufferSize - 1;
  bool lineEnd = false;
  if (AFormat != nullptr) {
    std::size_t room = kLogBufferSize - used;  // at least the NUL's byte
    va_list args;
    va_copy(args, AArgs);
    int written = std::vsnprintf(ABuffer + used, room, AFormat, args);
    va_end(args);
    if (written > 0 && static_cast<std::size_t>(written) >= room) {
      // Only an oversized message pays for a second formatting, to learn how it ended.
      cut = true;
      std::string whole(static_cast<std::size_t>(written) + 1, '\0');
      va_copy(args, AArgs);
      std::vsnprintf(whole.data(), whole.size(), AFormat, args);
      va_end(args);
      lineEnd = whole[static_cast<std::size_t>(written) - 1] == '\n';
    }
    used = std::strlen(ABuffer);
  }
  if (cut) {
    if (lineEnd) used = std::min(used, kLogBufferSize - 2);
    used = WholeUtf8Length(ABuffer, used);
    if (lineEnd) ABuffer[used++] = '\n';
    ABuffer[used] = '\0';
  }
  return used;
}

}  // namespace

extern "C" void AVLogCallback(void* AContext, int ALevel, const char* AFormat, va_list AArgs) {
  // FFmpeg may carry colour bits above the level's byte (AV_LOG_C); they are no part of the level.
  if (ALevel >= 0) ALevel &= 0xff;
  if (ALevel > gCallbackLevel || tMuteDepth > 0) return;
  char buffer[kLogBufferSize] = {0};
  std::size_t length = FormatLogMessage(buffer, AContext, AContext != nullptr && tPendingLine.empty(), AFormat, AArgs);
  // FFmpeg's text is UTF-8 already, which is what our strings hold: it is kept byte for byte.
  tPendingLine.append(buffer, length);
  std::uint32_t threadId = platform::CurrentThreadId();
  std::size_t lineFeed;
  while ((lineFeed = tPendingLine.find('\n')) != std::string::npos) {
    std::string line = tPendingLine.substr(0, lineFeed);
    tPendingLine.erase(0, lineFeed + 1);
    TAVLogCapture::Offer(ALevel, line);
    DefaultLogger()->LogLine(threadId, ALevel, line);
  }
}
