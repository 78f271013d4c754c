/*
 * Keeps search results in a queue of file entries, each holding stream entries that own their
 * parameter copies. A caller builds the key with FileKey and StreamKeyOf, asks Lookup, and on
 * Unknown may search and hand the outcome to Store. Parameters go in and out as copies, so no
 * caller holds a pointer into the table that an eviction could free.
 */
#include "Src/ParameterCache.h"

#include <sys/stat.h>

#include "Src/UnicodeProtocol/UnicodeProtocol.h"

TStreamKey StreamKeyOf(const AVStream* AStream) {
  return {AStream->index, AStream->id, AStream->codecpar->codec_type, AStream->codecpar->codec_id};
}

std::string TParameterCache::FileKey(const std::string& AFileName, const AVInputFormat* AFormat) {
  const std::string path = LocalFileName(AFileName);
  struct stat info {};
  if (path.empty() || AFormat == nullptr || AFormat->name == nullptr || ::stat(path.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode))
    return "";
  // The separators keep neighbouring numbers apart: device 1 with inode 23 gives "1:23", device 12
  // with inode 3 gives "12:3". A changed file gets a new key; its old entry stays unmatched until
  // it is evicted.
  return path + '\n' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
         std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
         std::to_string(info.st_mtim.tv_nsec) + '\n' + AFormat->name;
}

TSearchOutcome TParameterCache::Lookup(const std::string& AFileKey, const TStreamKey& AStream,
                                       AVCodecParameters* AParameters) {
  if (AFileKey.empty()) return TSearchOutcome::Unknown;
  std::lock_guard<std::mutex> guard(FLock);
  for (const TFileEntry& file : FFiles) {
    if (file.Key != AFileKey) continue;
    for (const TStreamEntry& stream : file.Streams) {
      if (!(stream.Stream == AStream)) continue;
      if (stream.Parameters == nullptr) return TSearchOutcome::Absent;
      // A failed copy counts as Unknown, so the caller treats the stream as not searched.
      return ff::avcodec_parameters_copy(AParameters, stream.Parameters) >= 0 ? TSearchOutcome::Found
                                                                              : TSearchOutcome::Unknown;
    }
    return TSearchOutcome::Unknown;
  }
  return TSearchOutcome::Unknown;
}

void TParameterCache::Store(const std::string& AFileKey, const TStreamKey& AStream,
                            const AVCodecParameters* AParameters) {
  if (AFileKey.empty()) return;
  AVCodecParameters* copy = nullptr;
  // The copy is made before the lock is taken, which keeps allocation out of the guarded section.
  if (AParameters != nullptr) {
    copy = ff::avcodec_parameters_alloc();
    if (copy == nullptr || ff::avcodec_parameters_copy(copy, AParameters) < 0) {
      ff::avcodec_parameters_free(&copy);
      return;  // not kept: the next opening searches again
    }
  }
  std::lock_guard<std::mutex> guard(FLock);
  TFileEntry* file = nullptr;
  for (TFileEntry& entry : FFiles)
    if (entry.Key == AFileKey) file = &entry;
  if (file == nullptr) {
    // Eviction follows insertion, not use: neither Lookup nor an update moves an entry. FreeEntry
    // must come before pop_front, because the entries hold raw pointers that no destructor
    // releases.
    if (FFiles.size() >= kParameterCacheFiles) {
      FreeEntry(FFiles.front());
      FFiles.pop_front();
    }
    FFiles.push_back({AFileKey, {}});
    file = &FFiles.back();
  }
  for (TStreamEntry& stream : file->Streams) {
    if (!(stream.Stream == AStream)) continue;
    // A repeated Store replaces the earlier outcome; a null copy turns Found into Absent.
    ff::avcodec_parameters_free(&stream.Parameters);
    stream.Parameters = copy;
    return;
  }
  file->Streams.push_back({AStream, copy});
}

void TParameterCache::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  for (TFileEntry& file : FFiles) FreeEntry(file);
  FFiles.clear();
}

void TParameterCache::FreeEntry(TFileEntry& AEntry) {
  for (TStreamEntry& stream : AEntry.Streams) ff::avcodec_parameters_free(&stream.Parameters);
  AEntry.Streams.clear();
}

TParameterCache& ParameterCache() {
  // Never destroyed: the FFmpeg libraries that free its parameters may be unloaded before static
  // destruction.
  static TParameterCache* cache = new TParameterCache;
  return *cache;
}
