// The generic option holder (TFFOptions): checking option names and values against FFmpeg's option
// tables and handing the recorded values to real contexts or dictionaries.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "Src/FFUtils.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// An option of some class, as found in an option table.
struct TFoundOption {
  const AVClass* Class;
  const AVOption* Option;
};

bool IsBlank(const std::string& AText) { return AText.find_first_not_of(" \t\r\n") == std::string::npos; }

// Every class in the tree below AClass (AClass itself, its child classes and theirs: codec, muxer,
// demuxer and protocol private classes) that has option AName with every bit of AMask. Options without
// any flag are internal and not offered by name.
void CollectOptionClasses(const AVClass* AClass, const char* AName, int AMask, int ADepth,
                          std::set<const AVClass*>& ASeen, std::vector<TFoundOption>& AFound) {
  if (AClass == nullptr || !ASeen.insert(AClass).second) return;
  const AVClass* fakeObject = AClass;
  const AVOption* option = ff::av_opt_find(&fakeObject, AName, nullptr, AMask, AV_OPT_SEARCH_FAKE_OBJ);
  if (option != nullptr && option->flags != 0) AFound.push_back({AClass, option});
  if (ADepth >= 3) return;
  void* iterator = nullptr;
  while (const AVClass* child = ff::av_opt_child_class_iterate(AClass, &iterator))
    CollectOptionClasses(child, AName, AMask, ADepth + 1, ASeen, AFound);
}

std::vector<TFoundOption> FindOption(const AVClass* ARoot, const char* AName, int AMask) {
  std::set<const AVClass*> seen;
  std::vector<TFoundOption> found;
  CollectOptionClasses(ARoot, AName, AMask, 0, seen, found);
  return found;
}

// Parses AValue for option AName of AClass by setting it on a zeroed stand-in object of that class
// (no real codec, muxer or scaler is created). FFmpeg's own complaints are muted; the caller reports.
// Returns av_opt_set's result; AIntValue receives an integer, flags or boolean value.
int TryOptionValue(const AVClass* AClass, const char* AName, const char* AValue, std::int64_t* AIntValue = nullptr) {
  // Room for every field of the class: the largest option offset plus the largest option field
  // (a channel layout, 24 bytes).
  std::size_t size = sizeof(AVClass*);
  const AVClass* classObject = AClass;
  for (const AVOption* option = nullptr; (option = ff::av_opt_next(&classObject, option)) != nullptr;)
    if (option->type != AV_OPT_TYPE_CONST) size = std::max(size, static_cast<std::size_t>(option->offset) + 32);

  auto* object = static_cast<std::uint8_t*>(ff::av_mallocz(size));
  if (object == nullptr) return AVERROR(ENOMEM);
  *reinterpret_cast<const AVClass**>(object) = AClass;

  TAVLogMute mute;
  int result = ff::av_opt_set(object, AName, AValue, 0);
  if (result >= 0 && AIntValue != nullptr) {
    const AVOption* option = ff::av_opt_find(object, AName, nullptr, 0, 0);
    *AIntValue = 0;
    if (option != nullptr) {
      switch (option->type) {
        case AV_OPT_TYPE_FLAGS:
        case AV_OPT_TYPE_INT:
        case AV_OPT_TYPE_BOOL: *AIntValue = *reinterpret_cast<int*>(object + option->offset); break;
        case AV_OPT_TYPE_INT64: *AIntValue = *reinterpret_cast<std::int64_t*>(object + option->offset); break;
        default: break;
      }
    }
  }
  ff::av_opt_free(object);
  ff::av_free(object);
  return result;
}

// True when one of the classes that have the option accepts the value.
bool AnyAccepts(const std::vector<TFoundOption>& ACandidates, const char* AValue) {
  for (const TFoundOption& candidate : ACandidates)
    if (TryOptionValue(candidate.Class, candidate.Option->name, AValue) >= 0) return true;
  return false;
}

// The integer value of the option AName recorded in ADict, checked against AClass; 0 when none.
std::int64_t RecordedIntValue(const AVDictionary* ADict, const AVClass* AClass, const char* AName) {
  const AVDictionaryEntry* entry = ff::av_dict_get(ADict, AName, nullptr, AV_DICT_MATCH_CASE);
  std::int64_t value = 0;
  if (entry == nullptr || AClass == nullptr || TryOptionValue(AClass, AName, entry->value, &value) < 0) return 0;
  return value;
}

// The recorded names, each once, in the order they were first set.
std::vector<std::string> UniqueNames(const TFFOptions& AOptions) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& name : AOptions.opt_names)
    if (seen.insert(name).second) names.push_back(name);
  return names;
}

void LogInvalidValue(const std::string& AValue, const std::string& AName) {
  ff::av_log(nullptr, AV_LOG_ERROR, "Invalid value \"%s\" for option \"%s\"\n", AValue.c_str(), AName.c_str());
}

}  // namespace

TFFOptions::~TFFOptions() { FreeFFOptions(*this); }

void FreeFFOptions(TFFOptions& AOptions) {
  for (AVDictionary*& dict : AOptions.avcodec_opts)
    if (dict != nullptr) ff::av_dict_free(&dict);
  if (AOptions.avformat_opts != nullptr) ff::av_dict_free(&AOptions.avformat_opts);
  if (AOptions.sws_opts != nullptr) ff::av_dict_free(&AOptions.sws_opts);
  AOptions.opt_names.clear();
}

void InitFFOptions(TFFOptions& AOptions) {
  FreeFFOptions(AOptions);
  AOptions.sws_flags = SWS_BICUBIC;
}

void AllocFFOptions(TFFOptions& AOptions, int ASwsFlags) {
  FreeFFOptions(AOptions);
  AOptions.sws_flags = ASwsFlags;
}

bool SetFFOption(TFFOptions& AOptions, const std::string& AName, const std::string& AValue) {
  if (IsBlank(AName) || IsBlank(AValue)) return false;
  const char* name = AName.c_str();
  const char* value = AValue.c_str();

  // Where the option goes: (dictionary, key). Everything is checked before anything is recorded, so a
  // refused value leaves the holder as it was.
  std::vector<std::pair<AVDictionary**, std::string>> targets;
  bool known = false;

  // Codec options, per media type with that type's flag (data and attachment take every codec option).
  static const int kTypeMasks[AVMEDIA_TYPE_NB] = {AV_OPT_FLAG_VIDEO_PARAM, AV_OPT_FLAG_AUDIO_PARAM, 0,
                                                  AV_OPT_FLAG_SUBTITLE_PARAM, 0};
  const AVClass* codecClass = ff::avcodec_get_class();
  for (int type = 0; type < AVMEDIA_TYPE_NB; ++type) {
    std::vector<TFoundOption> found = FindOption(codecClass, name, kTypeMasks[type]);
    if (found.empty()) continue;
    known = true;
    if (AnyAccepts(found, value)) targets.push_back({&AOptions.avcodec_opts[type], AName});
  }
  // Format options (public, muxer, demuxer and I/O), then scaler options.
  if (!known) {
    std::vector<TFoundOption> found = FindOption(ff::avformat_get_class(), name, 0);
    known = !found.empty();
    if (known && AnyAccepts(found, value)) targets.push_back({&AOptions.avformat_opts, AName});
  }
  if (!known) {
    std::vector<TFoundOption> found = FindOption(ff::sws_get_class(), name, 0);
    known = !found.empty();
    if (known && AnyAccepts(found, value)) targets.push_back({&AOptions.sws_opts, AName});
  }
  // A codec option with a leading letter for the media type: "ab", "vb", "sfoo".
  if (!known && AName.size() > 1) {
    int type = AName[0] == 'a' ? AVMEDIA_TYPE_AUDIO
             : AName[0] == 'v' ? AVMEDIA_TYPE_VIDEO
             : AName[0] == 's' ? AVMEDIA_TYPE_SUBTITLE
                               : AVMEDIA_TYPE_UNKNOWN;
    if (type != AVMEDIA_TYPE_UNKNOWN) {
      std::vector<TFoundOption> found = FindOption(codecClass, name + 1, 0);
      known = !found.empty();
      if (known && AnyAccepts(found, value)) targets.push_back({&AOptions.avcodec_opts[type], AName.substr(1)});
    }
  }

  if (!known) return false;
  if (targets.empty()) {
    LogInvalidValue(AValue, AName);
    return false;
  }
  for (auto& [dict, key] : targets) {
    int result = ff::av_dict_set(dict, key.c_str(), value, 0);
    if (result < 0) return false;  // out of memory
  }
  AOptions.opt_names.push_back(targets.front().second);

  if (RecordedIntValue(AOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], codecClass, "debug") != 0 ||
      RecordedIntValue(AOptions.avformat_opts, ff::avformat_get_class(), "fdebug") != 0)
    DefaultLogger()->SetLogLevel(llDebug);
  return true;
}

int ApplyFFOptions(const TFFOptions& AOptions, void* ACtx, const AVDictionary* ATemplate, int AFlags) {
  if (ACtx == nullptr || ATemplate == nullptr) return 0;
  int firstError = 0;
  for (const std::string& name : UniqueNames(AOptions)) {
    const AVDictionaryEntry* entry = ff::av_dict_get(ATemplate, name.c_str(), nullptr, AV_DICT_MATCH_CASE);
    if (entry == nullptr) continue;
    const AVOption* option = ff::av_opt_find(ACtx, name.c_str(), nullptr, 0, AV_OPT_SEARCH_CHILDREN);
    if (option == nullptr || (option->flags & AFlags) != AFlags) continue;
    int result = ff::av_opt_set(ACtx, name.c_str(), entry->value, AV_OPT_SEARCH_CHILDREN);
    if (result < 0) {
      LogInvalidValue(entry->value, name);
      if (firstError == 0) firstError = result;
    }
  }
  return firstError;
}

AVDictionary* FFOptionsToDict(const TFFOptions& AOptions, const AVDictionary* ATemplate, const AVClass* AClass,
                              int AFlags) {
  if (ATemplate == nullptr || AClass == nullptr) return nullptr;
  AVDictionary* result = nullptr;
  for (const std::string& name : UniqueNames(AOptions)) {
    const AVDictionaryEntry* entry = ff::av_dict_get(ATemplate, name.c_str(), nullptr, AV_DICT_MATCH_CASE);
    if (entry == nullptr) continue;
    if (FindOption(AClass, name.c_str(), AFlags).empty()) continue;
    ff::av_dict_set(&result, name.c_str(), entry->value, 0);
  }
  return result;
}

int FFOptionsSwsFlags(const TFFOptions& AOptions) {
  const AVDictionaryEntry* entry = ff::av_dict_get(AOptions.sws_opts, "sws_flags", nullptr, AV_DICT_MATCH_CASE);
  std::int64_t flags = 0;
  if (entry == nullptr || TryOptionValue(ff::sws_get_class(), "sws_flags", entry->value, &flags) < 0)
    return AOptions.sws_flags;
  return static_cast<int>(flags);
}
