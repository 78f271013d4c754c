// The converter component's output set-up: a TOutputOptions record turned into transcoder options, the
// output opened, then the extra streams its extra options text asks for.
//
// The order of the steps decides which setting wins when the record, its extra options text and the
// transcoder's defaults speak of the same thing: codecs and presets of the record first, then the extra
// options, then the record's other fields (the always-passed ones override extra lines of the same
// meaning), then frame size and filters.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <map>
#include <string_view>

#include "Src/FFmpegVCL/ExtOptions.h"
#include "Src/FFmpegVCL/FFmpegVCL.h"
#include "Src/MyUtils.h"
#include "platform/Exception.h"

namespace {

// The stream defaults of one SetOutputFile call: the "def_" values and the pending stream lines that
// the new-stream lines consume, in the order of the text.
struct TStreamDefaults {
  std::map<std::string, std::string> Defaults;  // "def_acodec" ... "def_vf"; no entry for an empty value
  // Stream lines not used yet, in text order, with "vfilters" already renamed to "vf".
  // ApplyStreamOption erases each one it takes, so two acodec lines serve two newaudio lines in
  // turn.
  std::vector<TExtOption> Pending;

  // AName comes without the prefix: "vf" looks up "def_vf". An empty result means that neither the
  // record nor a line gave a value, since empty values are not stored.
  std::string Default(const std::string& AName) const {
    auto found = Defaults.find("def_" + AName);
    return found == Defaults.end() ? std::string() : found->second;
  }
};

// The record's fields go in first and try_emplace never replaces an entry, so a line fills only a
// gap, and among lines of one name the first becomes the default. With AudioCodec empty and the
// lines acodec=mp3 and acodec=aac, def_acodec is mp3 and both lines are pending.
TStreamDefaults CollectStreamDefaults(const TOutputOptions& AOptions) {
  TStreamDefaults result;
  const std::pair<const char*, const std::string*> fields[] = {
      {"acodec", &AOptions.AudioCodec},    {"vcodec", &AOptions.VideoCodec},   {"scodec", &AOptions.SubtitleCodec},
      {"apre", &AOptions.AudioPreset},     {"vpre", &AOptions.VideoPreset},    {"spre", &AOptions.SubtitlePreset},
      {"s", &AOptions.FrameSize},          {"vf", &AOptions.VideoFilters},
  };
  for (const auto& [name, value] : fields)
    if (!value->empty()) result.Defaults[std::string("def_") + name] = *value;

  static constexpr std::string_view kStreamNames[] = {"acodec", "vcodec", "scodec", "apre", "vpre",
                                                      "spre",   "s",      "vfilters", "vf"};
  for (TExtOption line : ParseExtOptions(AOptions.ExtOptions, true)) {
    if (line.Value.empty()) continue;
    if (std::find(std::begin(kStreamNames), std::end(kStreamNames), line.Name) == std::end(kStreamNames)) continue;
    if (line.Name == "vfilters") line.Name = "vf";
    // The record's field wins over the line.
    result.Defaults.try_emplace("def_" + line.Name, line.Value);
    // Kept even when the line has just become the default. The default serves the output's first
    // streams, while the first new-stream line of that kind still finds the same line here.
    result.Pending.push_back(line);
  }
  return result;
}

// Target types other than the three disc formats leave the task alone. A norm that is neither PAL
// nor NTSC goes over as "auto" together with the fallback, and a fallback other than PAL counts as
// NTSC: with NormDefault ntPAL the task gets "auto" and "pal".
void ApplyTarget(TFFmpeg& ATask, const TOutputOptions& AOptions) {
  if (AOptions.TargetType != ttVCD && AOptions.TargetType != ttSVCD && AOptions.TargetType != ttDVD) return;
  const char* norm = AOptions.NormType == ntPAL ? "pal" : AOptions.NormType == ntNTSC ? "ntsc" : "auto";
  const char* defaultNorm = AOptions.NormDefault == ntPAL ? "pal" : "ntsc";
  ATask.SetTarget(TargetTypeText(AOptions.TargetType), norm, defaultNorm);
}

// Seconds since 1970-01-01 UTC of a creation time: the current time for exactly 0, else the local date
// and time ADateTime taken with the zone's standard offset.
std::int64_t CreationTimeSeconds(TOptionDateTime ADateTime) {
  if (ADateTime == 0.0) return static_cast<std::int64_t>(std::time(nullptr));
  // All terms are in days until the multiplication. With a zone offset of 0, 25570.5 leaves 1.5
  // days, which is 129600 seconds. Rounding matters because a bare cast would cut a product just
  // below a whole second down to the second before.
  return static_cast<std::int64_t>(std::nearbyint((ADateTime - 25569.0 - LocalTimeZoneOffset()) * 86400.0));
}

// Most fields go over only when they differ from their "not set" value, so a line of the extra
// options applied earlier stays in force: VideoBitrate 0 leaves a vb line alone. The three
// languages, both sync methods and InputSync go over regardless, even from a record left at its
// defaults.
void ApplyOutputOptions(TFFmpeg& ATask, const TOutputOptions& O) {
  if (!O.FileFormat.empty()) ATask.OptFormat(O.FileFormat);
  if (O.PacketSize > 0) ATask.OptDefaultInt("packetsize", O.PacketSize);
  if (O.MuxRate > 0) ATask.OptDefaultInt("muxrate", O.MuxRate);
  if (O.MuxDelay > 0.0f) ATask.SetMuxMaxDelay(O.MuxDelay);
  if (O.MuxPreload > 0.0f) ATask.SetMuxPreload(O.MuxPreload);

  if (O.DisableAudio) ATask.SetAudioDisable(true);
  // Zero is a setting here, unlike in the rates and sizes around it; only a negative volume means
  // "not set".
  if (O.AudioVolume >= 0) ATask.SetAudioVolume(O.AudioVolume);
  if (O.AudioChannels > 0) ATask.OptAudioChannels(O.AudioChannels);
  if (O.AudioSampleRate > 0) ATask.OptAudioRate(O.AudioSampleRate);
  if (O.AudioBitrate > 0) ATask.OptDefaultInt("ab", O.AudioBitrate);
  if (O.AudioBitRateTolerance > 0) ATask.OptDefaultInt("abt", O.AudioBitRateTolerance);
  ATask.SetAudioLanguage(O.AudioLanguage);
  ATask.SetAudioSyncMethod(O.AudioSyncMethod);
  if (!O.AudioTag.empty()) ATask.OptAudioTag(O.AudioTag);

  if (O.DisableVideo) ATask.SetVideoDisable(true);
  if (!O.FrameRate.empty()) ATask.OptFrameRate(O.FrameRate);
  if (!O.FrameAspectRatio.empty()) ATask.OptAspect(O.FrameAspectRatio);
  if (O.CropTop > 0) ATask.OptCropTop(O.CropTop);
  if (O.CropBottom > 0) ATask.OptCropBottom(O.CropBottom);
  if (O.CropLeft > 0) ATask.OptCropLeft(O.CropLeft);
  if (O.CropRight > 0) ATask.OptCropRight(O.CropRight);
  if (O.GroupPictureSize > 0) ATask.OptDefaultInt("g", O.GroupPictureSize);
  if (O.VideoBitrate > 0) ATask.OptDefaultInt("vb", O.VideoBitrate);
  if (O.VideoMaxRate > 0) ATask.OptDefaultInt("maxrate", O.VideoMaxRate);
  if (O.VideoMinRate > 0) ATask.OptDefaultInt("minrate", O.VideoMinRate);
  if (O.VideoBitRateTolerance > 0) ATask.OptDefaultInt("bt", O.VideoBitRateTolerance);
  if (O.VideoBufSize > 0) ATask.OptDefaultInt("bufsize", O.VideoBufSize);
  ATask.SetVideoSyncMethod(O.VideoSyncMethod);
  if (!O.VideoTag.empty()) ATask.OptVideoTag(O.VideoTag);
  ATask.SetVideoLanguage(O.VideoLanguage);

  if (O.DisableSubtitle) ATask.SetSubtitleDisable(true);
  ATask.SetSubtitleLanguage(O.SubtitleLanguage);
  ATask.SetInputSync(O.InputSync);
  if (O.CopyTimestamp) ATask.SetCopyTimestamp(true);
  // The test is against the marker value and not against zero, so a start or length of 0 is passed
  // on as a real time.
  if (O.TimeStart != kNoPtsValue) ATask.SetStartTime(O.TimeStart);
  if (O.TimeLength != kNoPtsValue) ATask.SetRecordingTime(O.TimeLength);

  const TStreamInfo& info = O.Info;
  // Negative means no creation time at all, while exactly 0 passes this test and becomes the
  // current time.
  if (info.TimeStamp >= 0.0) ATask.SetRecordingTimestamp(CreationTimeSeconds(info.TimeStamp));
  if (info.Year > 0) ATask.AddMetadata("year", std::to_string(info.Year));
  if (info.Track > 0) ATask.AddMetadata("track", std::to_string(info.Track));
  const std::pair<const char*, const std::string*> texts[] = {
      {"title", &info.Title},     {"author", &info.Author}, {"copyright", &info.Copyright},
      {"comment", &info.Comment}, {"album", &info.Album},   {"genre", &info.Genre},
  };
  for (const auto& [key, value] : texts)
    if (!value->empty()) ATask.AddMetadata(key, *value);
}

// The first pending line named AName goes to the dispatcher (and is used up); without one the
// record's default of that name does. An empty value sets nothing.
void ApplyStreamOption(TFFmpeg& ATask, TStreamDefaults& ADefaults, const std::string& AName) {
  for (auto line = ADefaults.Pending.begin(); line != ADefaults.Pending.end(); ++line) {
    if (line->Name != AName) continue;
    // Copied before the erase, which destroys the element and invalidates the iterator; the return
    // below keeps the loop from advancing it.
    TExtOption option = *line;
    ADefaults.Pending.erase(line);
    ATask.SetOption(option.Name, option.Value);
    return;
  }
  // A default is not used up, so it serves every further new-stream line once the pending lines of
  // that name are gone.
  std::string value = ADefaults.Default(AName);
  if (!value.empty()) ATask.SetOption(AName, value);
}

// Each new-stream line first sets the options of its kind and is then dispatched itself, so its
// settings are in place by then. With AudioCodec "aac", one acodec=mp3 line and two newaudio
// lines, the first newaudio gets mp3 from the pending line and the second gets aac from the
// default. The pending lines were collected from the whole text beforehand, so an acodec line is
// found even when it stands after its newaudio line.
void ApplyNewStreamOptions(TFFmpeg& ATask, const TOutputOptions& AOptions, TStreamDefaults& ADefaults) {
  for (const TExtOption& line : ParseExtOptions(AOptions.ExtOptions, true)) {
    const char* const* names = nullptr;
    static const char* const kAudio[] = {"acodec", "apre", nullptr};
    static const char* const kVideo[] = {"vcodec", "vpre", "s", "vf", nullptr};
    static const char* const kSubtitle[] = {"scodec", "spre", nullptr};
    if (line.Name == "newaudio")
      names = kAudio;
    else if (line.Name == "newvideo")
      names = kVideo;
    else if (line.Name == "newsubtitle")
      names = kSubtitle;
    else
      continue;
    for (; *names != nullptr; ++names) ApplyStreamOption(ATask, ADefaults, *names);
    ATask.SetOption(line.Name, line.Value);
  }
}

}  // namespace

// The limit is checked before SetUpOutput touches the task, so a refusal leaves its options and
// outputs as they were, with the reason in FLastErrMsg.
bool TCustomFFmpegVCL::SetOutputFile(int ATaskIndex, const std::string& AFileName, POutputOptions AOptions) {
  CheckNotWorking("SetOutputFile");
  TFFmpeg* task = FFFmpegList.Items(ATaskIndex);
  if (task->nb_output_files() >= task->MaxFiles()) {
    char text[64];
    std::snprintf(text, sizeof text, "max output files %d reached", task->MaxFiles());
    FLastErrMsg = text;
    return false;
  }
  return SetUpOutput(*task, AFileName, AOptions);
}

// AOptions may be null: the output is then opened without options, without joining and without
// extra streams. An Exception or std::exception thrown by a step ends the set-up and comes back as
// false with its text in FLastErrMsg.
bool TCustomFFmpegVCL::SetUpOutput(TFFmpeg& ATask, const std::string& AFileName, POutputOptions AOptions) {
  if (!AVLibLoaded()) {
    // Without the libraries no option can be set up; the transcoder would reach unbound calls.
    FLastErrMsg = "The converter libraries are not loaded.";
    return false;
  }
  // Read once, before the open, so that the reset after a failed open addresses the same slot that
  // was filled for this output.
  const int index = ATask.nb_output_files();
  TStreamDefaults defaults;
  try {
    bool join = false;
    if (AOptions != nullptr) {
      // This changes the caller's record: the name stays in it after the call, so a record used
      // again for another output keeps the first name unless the caller clears it.
      if (AOptions->FileName.empty()) AOptions->FileName = AFileName;
      ATask.SetOutputOptions(index, *AOptions);
      defaults = CollectStreamDefaults(*AOptions);
      ApplyTarget(ATask, *AOptions);
      // Codecs and presets are passed on even when empty, while frame size and filters further
      // down are skipped when empty.
      ATask.OptAudioCodec(defaults.Default("acodec"));
      ATask.OptVideoCodec(defaults.Default("vcodec"));
      ATask.OptSubtitleCodec(defaults.Default("scodec"));
      ATask.OptPreset("apre", defaults.Default("apre"));
      ATask.OptPreset("vpre", defaults.Default("vpre"));
      ATask.OptPreset("spre", defaults.Default("spre"));
      ATask.ApplyExtOptions(AOptions->ExtOptions, false);
      ApplyOutputOptions(ATask, *AOptions);
      if (std::string size = defaults.Default("s"); !size.empty()) ATask.OptFrameSize(size);
      if (std::string filters = defaults.Default("vf"); !filters.empty()) ATask.OptVideoFilters(filters);
      // The hook captures the component as a bare pointer, so the component has to outlive the
      // task's use of the hook.
      if (AOptions->CustomHook)
        ATask.SetOnCustomHook([this](TCustomFFmpeg* ASender, TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS,
                                     bool& AUpdate, bool& AStopHook) {
          DoCustomHook(ASender, ABitmap, AFrameNumber, APTS, AUpdate, AStopHook);
        });
      join = AOptions->Join;
    } else {
      ATask.ResetOutputOptions(index);
    }
    if (ATask.OpenOutputFile(AFileName, join) < 0) {
      FLastErrMsg = ATask.LastErrMsg();
      ATask.ResetOutputOptions(index);
      return false;
    }
    if (AOptions != nullptr) ApplyNewStreamOptions(ATask, *AOptions, defaults);
    return true;
  } catch (const Exception& e) {
    FLastErrMsg = e.Message();
  } catch (const std::exception& e) {
    FLastErrMsg = e.what();
  }
  return false;
}

// Pulls out the lines that have a record field of their own and rebuilds the others as
// "name=value" text, which the record overload parses again. Hook, CustomHook and Join are
// switched on by the line being there, whatever its value. The lines Join=1 and ab=128000 give
// Join true and ExtOptions "ab=128000\n".
bool TCustomFFmpegVCL::SetOutputFile(int ATaskIndex, const std::string& AFileName, const std::string& AExtOptions) {
  TOutputOptions options;
  for (const TExtOption& line : ParseExtOptions(AExtOptions, false)) {
    if (SameOptionName(line.Name, "Hook") || SameOptionName(line.Name, "CustomHook"))
      options.CustomHook = true;
    else if (SameOptionName(line.Name, "Join"))
      options.Join = true;
    else if (SameOptionName(line.Name, "TimeStart"))
      options.TimeStart = ExtOptionToInt64(line.Value, kNoPtsValue);
    else if (SameOptionName(line.Name, "TimeLength"))
      options.TimeLength = ExtOptionToInt64(line.Value, kNoPtsValue);
    else
      options.ExtOptions += line.Name + "=" + line.Value + "\n";
  }
  return SetOutputFile(ATaskIndex, AFileName, &options);
}

// The stream travels as a file name built from its pointer and the private data, so the file
// limit, the option order and the error reports are those of an ordinary output file.
bool TCustomFFmpegVCL::SetOutputStream(int ATaskIndex, const void* AStream, POutputOptions AOptions,
                                       const std::string& APrivateData) {
  return SetOutputFile(ATaskIndex, StreamObjectFileName(AStream, APrivateData), AOptions);
}
