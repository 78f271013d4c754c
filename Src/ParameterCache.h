// What the search for the parameters of streams that a file lists but its first probing did not meet
// (InputOpening.h) found, kept per file for the life of the process: the media information probe at the
// add, the player at each selection and each conversion open the same file, and only the first of them
// pays the search.
//
// A file is known by its name together with its device, inode, size and modification time, and by the
// demuxer that read it: a file written anew, grown or replaced is searched again. Within the file a
// stream is known by its index, its container id, its media type and its codec.
//
// Threads: any; one lock guards the table. The table holds the results of at most kParameterCacheFiles
// files; the oldest file's go first.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"

inline constexpr std::size_t kParameterCacheFiles = 64;

struct TStreamKey {
  int Index = -1;
  int Id = 0;
  AVMediaType Type = AVMEDIA_TYPE_UNKNOWN;
  AVCodecID Codec = AV_CODEC_ID_NONE;
  bool operator==(const TStreamKey&) const = default;
};

// The key of AStream.
TStreamKey StreamKeyOf(const AVStream* AStream);

// What the search learned of one stream.
enum class TSearchOutcome {
  Unknown,  // not searched yet
  Found,    // searched, and its parameters found
  Absent,   // searched all the way, and no packet that tells them met (a stream that never comes)
};

class TParameterCache {
public:
  TParameterCache() = default;
  TParameterCache(const TParameterCache&) = delete;
  TParameterCache& operator=(const TParameterCache&) = delete;
  ~TParameterCache() { Clear(); }

  // The identity of the local file AFileName (our form of a name) as the demuxer AFormat reads it; empty
  // where AFileName names no local file that can be looked at (nothing is then kept for it).
  static std::string FileKey(const std::string& AFileName, const AVInputFormat* AFormat);

  // What is known of AStream of the file AFileKey. On Found, AParameters (allocated by the caller)
  // receives a copy of the stream's parameters.
  TSearchOutcome Lookup(const std::string& AFileKey, const TStreamKey& AStream, AVCodecParameters* AParameters);

  // Records the search's outcome for AStream of the file AFileKey: its parameters (copied), or nullptr
  // when the stream was searched without success. A non-empty key only.
  void Store(const std::string& AFileKey, const TStreamKey& AStream, const AVCodecParameters* AParameters);

  void Clear();

private:
  struct TStreamEntry {
    TStreamKey Stream;
    AVCodecParameters* Parameters = nullptr;  // owned; nullptr: absent
  };
  struct TFileEntry {
    std::string Key;
    std::vector<TStreamEntry> Streams;
  };
  static void FreeEntry(TFileEntry& AEntry);

  std::mutex FLock;
  std::deque<TFileEntry> FFiles;  // newest last; guarded by FLock
};

// The process's table.
TParameterCache& ParameterCache();
