// Small routines shared by the engine: file sizes, the program folder, text splitting, size and time
// texts, loading libraries and binding their exports, and work on the main thread.
// Nothing here keeps state; every routine may be called from any thread unless it says otherwise.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Src/FFBaseComponent.h"
#include "platform/DynamicLibrary.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"

// Library folders and library file names.
using TPathFileName = std::string;

// The set's four bits as an integer (0 to 15), which is FFmpeg's seek flag word.
int SeekFlagsToInt(TSeekFlags ASeekFlags);

// Size in bytes of the file; -1 when it does not exist. Relative names are taken from the current folder.
std::int64_t FileSizeOf(const std::string& AFileName);

// What AFileName stands for in the file system, as a text: for an existing file (or folder) its device
// and inode, so that another path to it, a hard link, a symbolic link or a link to a folder above it give
// the same text; otherwise its absolute path with "." and ".." resolved and the links of its existing
// folders followed. Relative names are taken from the current folder. Empty for an empty name.
std::string FileIdentity(const std::string& AFileName);

// True when both names stand for one file (equal FileIdentity, neither empty): writing one of them
// would write over the other.
bool SameFile(const std::string& AFirst, const std::string& ASecond);

// Folder of the running program with a trailing '/'.
std::string GetExePath();

// AHead := the text before the first ADelimiter (case-sensitive); with ARemove AText keeps only what
// follows it. Without ADelimiter, AHead := AText and, with ARemove, AText becomes empty.
void SplitFirst(std::string& AText, const std::string& ADelimiter, bool ARemove, std::string& AHead);

// Text formatted with C formatting rules, whole however long it is (file names can be long).
std::string FormatText(const char* AFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* AFormat, va_list AArgs) __attribute__((format(printf, 1, 0)));

// "%.2f GB", "%.2f MB", "%.2f KB" strictly above each unit, else "%d Byte".
std::string FormatByteSize(std::int64_t ASize);

// Days since 1899-12-30 with the time of day as fraction.
using TDateTime = double;

// The local time zone's standard offset from UTC in days (daylight saving not applied).
double LocalTimeZoneOffset();

// Seconds since 1970-01-01 UTC as local TDateTime.
TDateTime UnixTimeToLocal(std::int64_t ASeconds);

// Formats ADateTime with a pattern of yyyy, mm, dd, hh, nn (minutes) and ss; other characters stay.
std::string DateTimeText(const std::string& AFormat, TDateTime ADateTime);

// Loads AFileName from ADir when ADir is not empty and holds the file, else by plain name through the
// system search. A library loaded from ADir finds its dependencies in ADir first: those ADir holds are
// loaded from there before it (depth first), the others come from the system search. Returns nullptr on
// failure and then sets AError to the system's text.
platform::ModuleHandle LoadLibraryFrom(const TPathFileName& ADir, const TPathFileName& AFileName,
                                       std::string& AError);

// AProc := the export AName of AHandle. A missing export raises Exception
// "Load function %s@%s error: %s" (name, library file, system text) unless AOptional, which leaves
// AProc nullptr.
void LoadFunction(const std::string& ALibFileName, platform::ModuleHandle AHandle, const char* AName,
                  void*& AProc, bool AOptional);

// The same for an exported variable; the message begins "Load variable".
void LoadVariable(const std::string& ALibFileName, platform::ModuleHandle AHandle, const char* AName,
                  void*& AVar, bool AOptional);

// Serves the main thread's queued calls and GUI events until none is left (main thread).
using platform::PumpMessages;

// Runs a call on the main thread and returns after it ran.
using platform::CallInMainThread;
