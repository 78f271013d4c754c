// The process's logger: the engine's own messages and every FFmpeg log line reach one event, OnLog,
// one whole line at a time, with its level and the id of the thread that logged it.
//
// Threads: Log, LogF and the FFmpeg callback may be called from any thread at once. Each thread
// assembles its FFmpeg lines in a buffer of its own, so lines never mix. With TriggerEventInMainThread
// (the default) OnLog runs on the main thread: a line logged on another thread is queued and the
// logging thread goes on at once (it may hold AVCodecLock while the main thread waits for that lock);
// lines reach OnLog in the order each thread logged them. Without it, OnLog runs on the logging thread.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Src/FFBaseComponent.h"

enum TLogLevel { llQuiet, llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug };

// 8 x ordinal - 8.
int LogLevelToAVLevel(TLogLevel ALevel);
// FFmpeg level div 8 (towards zero) + 1, limited to llQuiet..llDebug.
TLogLevel AVLevelToLogLevel(int AAVLevel);

class TLoggerRef;

// Sender, system thread id, level, message.
using TLogEvent = std::function<void(const void* ASender, std::uint32_t AThreadID, TLogLevel ALogLevel,
                                     const std::string& ALogMsg)>;

class TFFLogger : public TFFBaseComponent {
public:
  // Registers the new logger as the process's logger. A second logger while one is registered raises
  // Exception "Allow creating only one instance of TFFLogger." and leaves the first one registered.
  TFFLogger();
  // Clears the registration, then waits until no thread uses this logger through DefaultLogger any
  // more (on the main thread serving its queue meanwhile); lines still queued for the main thread are
  // dropped.
  ~TFFLogger() override;

  TLogLevel LogLevel() const { return FLogLevel; }
  // Stores the level and, when avutil is bound, pushes it to FFmpeg (which then filters at the source).
  void SetLogLevel(TLogLevel AValue);

  bool TriggerEventInMainThread() const { return FTriggerEventInMainThread; }
  void SetTriggerEventInMainThread(bool AValue) { FTriggerEventInMainThread = AValue; }

  // Any thread. The handler runs as described at the top of this file.
  void SetOnLog(TLogEvent AHandler);
  bool HasOnLog() const;

  // Installs the FFmpeg log callback and pushes the level. Raises Exception "Assertion failure" when
  // avutil is not bound. Called by the library loader each time avutil was loaded.
  void InstallAVLogCallback();
  // Pushes LogLevel to FFmpeg when avutil is bound; otherwise nothing (the install pushes it later).
  void ApplyAVLogLevel();

  // The "loglevel" option: a level name (any case) or a decimal FFmpeg level. Anything else raises
  // Exception and leaves the level unchanged.
  void OptLogLevel(const std::string& AArg);

  // An engine message. Delivered when OnLog is assigned and ALogLevel <= LogLevel, or ALogLevel is
  // llVerbose and LogLevel is not llQuiet.
  void Log(const void* ASender, TLogLevel ALogLevel, const std::string& ALogMsg);
  // The same with printf-style formatting (no length limit).
  void LogF(const void* ASender, TLogLevel ALogLevel, const char* AFormat, ...)
      __attribute__((format(printf, 4, 5)));

  // One complete FFmpeg line (from the callback). Delivered when OnLog is assigned; no level rule.
  void LogLine(std::uint32_t AThreadID, int AAVLevel, const std::string& ALine);

private:
  friend class TLoggerRef;
  friend TLoggerRef DefaultLogger();
  struct Shared;  // the handler, shared with lines queued for the main thread
  // Uses through DefaultLogger under way; only counted up while registered (under the registration
  // lock), so once the destructor has cleared the registration it only goes down.
  std::atomic<int> FUses{0};
  void Deliver(const void* ASender, std::uint32_t AThreadID, TLogLevel ALevel, const std::string& AText);

  std::shared_ptr<Shared> FShared;
  std::atomic<bool> FTriggerEventInMainThread{true};
  std::atomic<TLogLevel> FLogLevel{llInfo};
};

// A use of the registered logger: while one lives, the logger it names is not freed (its destructor
// waits for every use to end). Made by DefaultLogger; used like a pointer, for one statement or a
// short block, on any thread. Never keep one across a wait for the main thread.
class TLoggerRef {
public:
  TLoggerRef() = default;
  TLoggerRef(TLoggerRef&& AOther) noexcept : FLogger(std::exchange(AOther.FLogger, nullptr)) {}
  TLoggerRef& operator=(TLoggerRef&& AOther) noexcept;
  TLoggerRef(const TLoggerRef&) = delete;
  TLoggerRef& operator=(const TLoggerRef&) = delete;
  ~TLoggerRef() { Release(); }

  TFFLogger* operator->() const { return FLogger; }
  TFFLogger& operator*() const { return *FLogger; }
  TFFLogger* get() const { return FLogger; }
  // The bare pointer, for comparisons and for holders that keep the logger alive themselves.
  operator TFFLogger*() const { return FLogger; }

private:
  friend TLoggerRef DefaultLogger();
  explicit TLoggerRef(TFFLogger* ALogger) : FLogger(ALogger) {}  // the use is counted already
  void Release();
  TFFLogger* FLogger = nullptr;
};

// The registered logger; when none is registered a logger without owner is created and registered.
// The result keeps the logger from being freed while it is used (another thread may free the logger
// it names at any moment, as the main window does when it closes).
TLoggerRef DefaultLogger();

// The callback given to av_log_set_callback (exposed for tests).
extern "C" void AVLogCallback(void* AContext, int ALevel, const char* AFormat, va_list AArgs);

// The FFmpeg level the callback currently lets through (the level last pushed to FFmpeg).
int AVLogCallbackLevel();

// While one lives on a thread, the FFmpeg log lines of that thread are dropped. Used where the engine
// tries a value on FFmpeg and reports a refusal in its own words. Nests.
class TAVLogMute {
public:
  TAVLogMute();
  ~TAVLogMute();
  TAVLogMute(const TAVLogMute&) = delete;
  TAVLogMute& operator=(const TAVLogMute&) = delete;
};

// While one lives on a thread, the FFmpeg lines of level ALeastSevere or worse (error level unless
// said) that this thread logs are also kept (without their "[name @ 0x...]" prefix), so that the engine
// can give FFmpeg's reason with its own message. The lines still reach the logger as usual. The
// innermost capture of a thread gets them. Lines FFmpeg's level setting filters out at the source are
// not seen.
class TAVLogCapture {
public:
  explicit TAVLogCapture(TLogLevel ALeastSevere = llError);
  ~TAVLogCapture();
  TAVLogCapture(const TAVLogCapture&) = delete;
  TAVLogCapture& operator=(const TAVLogCapture&) = delete;

  // The kept lines, in order.
  const std::vector<std::string>& Lines() const { return FLines; }
  // The last kept line; empty when none.
  std::string Last() const { return FLines.empty() ? std::string() : FLines.back(); }

  // Called by the log callback with each whole FFmpeg line of this thread.
  static void Offer(int AAVLevel, const std::string& ALine);

private:
  std::vector<std::string> FLines;
  int FLeastSevere;  // FFmpeg level
  TAVLogCapture* FOuter;
};
