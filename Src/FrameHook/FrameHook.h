// Frame hooks: shared libraries that process every decoded video picture of a conversion in place.
//
// A hook library exports three C functions:
//   int  Configure(void** ctxp, int argc, char* argv[], int high);  // optional; 0 = success
//   void Process(void* ctx, TFrameHookPicture* picture, int pix_fmt, int width, int height,
//                int64_t pts);                                       // required
//   void Release(void* ctx);                                         // optional
// argv[0] is the library name as given, argv[1..argc-1] its arguments, argv[argc] is NULL and `high`
// is the highest index of the argv array (63). Configure stores the hook's own state in *ctxp; that
// state comes back as ctx in Process and Release. pix_fmt is an AVPixelFormat of the FFmpeg libraries
// the program runs with, pts a time in microseconds.
//
// Libraries are opened by full path (a name with a folder part is made absolute; a plain name is taken
// from the program's folder when it is there, else from the system search) and stay loaded, once per
// process, until the process ends. The process's current folder and environment are never touched.
//
// Threads: FrameHookAdd runs on the thread that configures a transcoder; the process-wide library
// cache it uses is guarded by its own lock, so several transcoders may add hooks at once. A chain
// belongs to one transcoder: FrameHookProcess runs on that transcoder's conversion thread and
// FrameHookRelease on whichever thread cleans it up, never both at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture handed to Process: four plane pointers and four row strides in bytes.
struct TFrameHookPicture {
  std::uint8_t* data[4];
  int linesize[4];
};

extern "C" {
typedef int (*TFrameHookConfigureFn)(void** ctxp, int argc, char* argv[], int high);
typedef void (*TFrameHookProcessFn)(void* ctx, TFrameHookPicture* picture, int pix_fmt, int width,
                                    int height, std::int64_t pts);
typedef void (*TFrameHookReleaseFn)(void* ctx);
}

// Slots of the argument array handed to Configure; at most kFrameHookArgSlots - 1 words are used.
constexpr int kFrameHookArgSlots = 64;

// One configured hook of a chain. Made by FrameHookAdd, freed by FrameHookRelease.
struct TFrameHookEntry {
  TFrameHookEntry* next = nullptr;
  TFrameHookConfigureFn Configure = nullptr;  // may be nullptr
  TFrameHookProcessFn Process = nullptr;
  TFrameHookReleaseFn Release = nullptr;      // may be nullptr
  void* ctx = nullptr;                        // the hook's own state, set by Configure
  // The argument words and the argv array built from them. They live as long as the entry, since a
  // hook may keep the argv pointers it was configured with.
  std::vector<std::string> Words;
  std::vector<char*> Argv;
};
using PFrameHookEntry = TFrameHookEntry*;

// Result codes of FrameHookAdd.
constexpr int kFrameHookLoadFailed = -1;       // the library could not be loaded
constexpr int kFrameHookBadLibrary = -2;       // no words, or a needed entry point is missing
constexpr int kFrameHookNoMemory = -12;        // no entry could be allocated
constexpr int kFrameHookConfigureFailed = -22; // Configure returned non-zero

// Splits a "vhook" option text into words: at '|' when the text holds one, else at blanks. Empty words
// are skipped (runs of separators count as one); at most kFrameHookArgSlots - 1 words are returned and
// the rest are ignored.
std::vector<std::string> SplitFrameHookWords(const std::string& AText);

// Loads the library named by AArgv[0] (or takes it from the cache), resolves its entry points,
// configures a new entry with all AArgc words and appends it to the chain AFirst. Returns 0, or one of
// the codes above after logging the reason at error level through FFmpeg's log. An entry that fails
// is not added; a library that loaded stays loaded and cached even when its entry fails. The words are
// copied, so AArgv need not outlive the call.
int FrameHookAdd(PFrameHookEntry& AFirst, int AArgc, const char* const AArgv[]);
int FrameHookAdd(PFrameHookEntry& AFirst, const std::vector<std::string>& AWords);

// Runs every entry's Process on the picture, in chain order.
void FrameHookProcess(PFrameHookEntry AFirst, TFrameHookPicture* APicture, int APixFmt, int AWidth,
                      int AHeight, std::int64_t APTS);

// Calls each entry's Release (when it has one), frees the entries and sets AFirst to nullptr.
void FrameHookRelease(PFrameHookEntry& AFirst);

// The file name a hook library name is opened by (see the top of this file).
std::string ResolveFrameHookLibrary(const std::string& AName);
