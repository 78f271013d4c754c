// Setting up the output files of a conversion, creating their files when the run starts, and releasing
// them at the clean-up.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

namespace {

// The index of a video stream of the output that the muxer took no packet of (no player reads such a
// stream back), -1 when there is none.
int PicturelessVideoStream(const TOutputFileSetup& ASetup) {
  for (std::size_t k = 0; k < ASetup.streams.size(); ++k) {
    const TOutputStreamSetup& stream = ASetup.streams[k];
    if (stream.st != nullptr && stream.st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream.PacketsWritten == 0)
      return static_cast<int>(k);
  }
  return -1;
}

// "2010-05-01T12:00:00.000000Z" for seconds since 1970 (the form muxers read as creation time).
std::string CreationTimeText(std::int64_t ASeconds) {
  std::time_t t = static_cast<std::time_t>(ASeconds);
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return std::string();
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
  return buffer;
}

// True for an output name that is a local file (not a URL of a network or other protocol).
bool IsLocalFile(const std::string& AUrl) {
  if (IsUnicodeName(AUrl)) return true;
  const char* protocol = ff::avio_find_protocol_name(AUrl.c_str());
  return protocol == nullptr || std::string(protocol) == "file";
}

// Whether a local file AFileName could be created or overwritten now, without touching it: 0, or the
// FFmpeg error code an open for writing would give (no such folder, a folder of that name, no right).
int CheckWritableTarget(const std::string& AFileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::u8path(AFileName);
  if (fs::is_directory(path, ec)) return AVERROR(EISDIR);
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::exists(folder, ec)) return AVERROR(ENOENT);
  if (!fs::is_directory(folder, ec)) return AVERROR(ENOTDIR);
  if (fs::exists(path, ec)) {
    if (::access(path.c_str(), W_OK) != 0) return AVERROR(errno);
  } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return AVERROR(errno);
  }
  return 0;
}

// Muxers whose file name must carry a frame number pattern. The image-sequence muxer no longer says so
// itself (it can overwrite one file), but an output of pictures is a numbered sequence here.
bool NeedsNumber(const AVOutputFormat* AFormat) {
  if ((AFormat->flags & AVFMT_NEEDNUMBER) != 0) return true;
  return AFormat->name != nullptr && std::string(AFormat->name) == "image2";
}

// Sets the muxer's own option AName when it has one (the older library kept these in the context).
void SetMuxerOption(AVFormatContext* AContext, const char* AName, std::int64_t AValue) {
  if (AContext->oformat == nullptr || AContext->oformat->priv_class == nullptr || AContext->priv_data == nullptr) return;
  if (ff::av_opt_find(AContext->priv_data, AName, nullptr, 0, 0) != nullptr)
    ff::av_opt_set_int(AContext->priv_data, AName, AValue, 0);
}

}  // namespace

int TCustomFFmpeg::OpenOutputFile(const std::string& AFileName, bool AJoinMode) {
  // 1.
  if (FJoinMode) {
    FLastErrMsg = "Cannot join more than one output file.";
    return -1;
  }
  const bool joining = AJoinMode && Fnb_input_files > 1;
  if (Fnb_output_files >= FMaxFiles || (joining && Fnb_output_files + Fnb_input_files > FMaxFiles)) {
    FLastErrMsg = FormatText("max output files %d reached", FMaxFiles);
    return -1;
  }
  // 2.
  FEnableFilter = !Fvfilters.empty();

  // 4. the output format
  const std::string url = FFmpegFileName(AFileName);
  const AVOutputFormat* format = nullptr;
  if (!Flast_asked_format.empty()) {
    format = ff::av_guess_format(Flast_asked_format.c_str(), nullptr, nullptr);
    if (format == nullptr) {
      FLastErrMsg = FormatText("Requested output format '%s' is not a suitable output format", Flast_asked_format.c_str());
      return -1;
    }
    Flast_asked_format.clear();
  } else {
    format = ff::av_guess_format(nullptr, url.c_str(), nullptr);
    if (format == nullptr) {
      FLastErrMsg = FormatText("Unable to find a suitable output format for '%s'", AFileName.c_str());
      return -1;
    }
  }

  // 3., 5. the context, with the format and the file name
  AVFormatContext* oc = nullptr;
  if (ff::avformat_alloc_output_context2(&oc, format, nullptr, url.c_str()) < 0 || oc == nullptr)
    throw FFmpegException("avformat_alloc_context failed");

  auto setup = std::make_shared<TOutputFileSetup>();
  setup->ctx = oc;
  setup->FileName = AFileName;
  setup->Url = url;
  setup->NeedsFile = (format->flags & AVFMT_NOFILE) == 0;
  FOpeningOutput = setup.get();
  const int firstCodec = Fnb_ocodecs;
  bool registered = false;
  auto fail = [&](const std::string& AMessage) {
    FLastErrMsg = AMessage;
    FOpeningOutput = nullptr;
    if (registered) {
      --Fnb_output_files;
      Foutput_files[Fnb_output_files] = nullptr;
      Foutput_setups[Fnb_output_files] = nullptr;
    }
    // The encoders chosen for this output's streams go too, so that the table keeps lining up with the
    // streams of the outputs that remain.
    for (int i = firstCodec; i < Fnb_ocodecs; ++i) Foutput_codecs[i] = nullptr;
    Fnb_ocodecs = firstCodec;
    ReleaseOutputSetup(*setup);
    ff::avformat_free_context(oc);
    return -1;
  };

  // 6. feed outputs do not exist in this library generation.

  // 7. which kinds of streams
  bool useVideo = format->video_codec != AV_CODEC_ID_NONE || Fvideo_stream_copy != 0 || !Fvideo_codec_name.empty();
  bool useAudio = format->audio_codec != AV_CODEC_ID_NONE || Faudio_stream_copy != 0 || !Faudio_codec_name.empty();
  bool useSubtitle =
      format->subtitle_codec != AV_CODEC_ID_NONE || Fsubtitle_stream_copy != 0 || !Fsubtitle_codec_name.empty();
  if (Fnb_input_files > 0) {
    bool hasVideo = false, hasAudio = false, hasSubtitle = false;
    try {
      check_audio_video_sub_inputs(hasVideo, hasAudio, AJoinMode, hasSubtitle);
    } catch (const Exception& e) {
      return fail(FormatText("check_audio_video_sub_inputs fail: %s", e.Message().c_str()));
    }
    useVideo = useVideo && hasVideo;
    useAudio = useAudio && hasAudio;
    useSubtitle = useSubtitle && hasSubtitle;
  }
  if (Fvideo_disable) useVideo = false;
  if (Faudio_disable) useAudio = false;
  if (Fsubtitle_disable) useSubtitle = false;

  // 8. the streams
  struct Kind {
    bool Use;
    void (TCustomFFmpeg::*Create)(AVFormatContext*);
    const char* Name;
  };
  for (const Kind& kind : {Kind{useVideo, &TCustomFFmpeg::NewVideoStream, "new_video_stream"},
                           Kind{useAudio, &TCustomFFmpeg::NewAudioStream, "new_audio_stream"},
                           Kind{useSubtitle, &TCustomFFmpeg::NewSubtitleStream, "new_subtitle_stream"}}) {
    if (!kind.Use) continue;
    try {
      (this->*kind.Create)(oc);
    } catch (const Exception& e) {
      return fail(FormatText("%s fail: %s", kind.Name, e.Message().c_str()));
    } catch (...) {
      fail(kind.Name);
      throw;
    }
  }

  // 9. recording date and the pending metadata (the last pair first)
  if (Frecording_timestamp != 0) {
    std::string when = CreationTimeText(Frecording_timestamp);
    if (!when.empty()) ff::av_dict_set(&oc->metadata, "creation_time", when.c_str(), 0);
  }
  for (auto tag = Fmetadata.rbegin(); tag != Fmetadata.rend(); ++tag)
    ff::av_dict_set(&oc->metadata, tag->key.c_str(), tag->value.c_str(), 0);
  Fmetadata.clear();

  // 10. registration
  Foutput_files[Fnb_output_files] = oc;
  Foutput_setups[Fnb_output_files] = setup;
  ++Fnb_output_files;
  registered = true;

  // 11. a sequence of pictures needs a number in its name
  if (NeedsNumber(format) && ff::av_filename_number_test(oc->url) == 0)
    return fail(FormatAVError(FileNameFromFFmpeg(oc->url), AVERROR(EDOM)));

  // 12. the file is created when the run starts (OpenOutputIO); here only whether it can be, and that it
  // is none of the inputs: creating it would destroy the input before it is read.
  if (setup->NeedsFile && IsLocalFile(url)) {
    int error = CheckWritableTarget(LocalFileName(AFileName));
    if (error != 0) return fail(FormatAVError(AFileName, error));
    if (std::string refusal = SameFileAsInputText(AFileName); !refusal.empty()) return fail(refusal);
  }

  // 14. muxing delays, loop count, flags and the generic format options
  oc->max_delay = static_cast<int>(Fmux_max_delay * 1000000.0f);
  SetMuxerOption(oc, "preload", static_cast<std::int64_t>(Fmux_preload * 1000000.0f));
  SetMuxerOption(oc, "loop", Floop_output);
  oc->flags |= AVFMT_FLAG_NONBLOCK;
  ApplyFFOptions(FOptions, oc, FOptions.avformat_opts, AV_OPT_FLAG_ENCODING_PARAM);

  // 15.
  Fstreamid_map.fill(0);

  // 16. join mode: the output stands once per input
  if (joining) {
    FJoinMode = true;
    std::int64_t total = 0;
    for (int i = 0; i < Fnb_input_files; ++i)
      if (Finput_files[i] != nullptr && Finput_files[i]->duration != AV_NOPTS_VALUE) total += Finput_files[i]->duration;
    FTotalOutputDuration = total != 0 ? total : -1;
    for (int i = 1; i < Fnb_input_files; ++i) {
      Foutput_files[Fnb_output_files] = oc;
      Foutput_setups[Fnb_output_files] = setup;
      ++Fnb_output_files;
    }
  }
  FOpeningOutput = nullptr;
  return Fnb_output_files;
}

std::string TCustomFFmpeg::SameFileAsInputText(const std::string& AFileName) const {
  for (int i = 0; i < Fnb_input_files && i < FMaxFiles; ++i) {
    const AVFormatContext* input = Finput_files[i];
    if (input == nullptr || input->url == nullptr || !IsLocalFile(input->url)) continue;
    if (SameFile(LocalFileName(AFileName), LocalFileName(FileNameFromFFmpeg(input->url))))
      return FormatText("Output file '%s' is the same file as input file #%d", AFileName.c_str(), i);
  }
  return {};
}

void TCustomFFmpeg::OpenOutputIO() {
  // Every output is checked before any is created.
  for (int i = 0; i < Fnb_output_files && i < FMaxFiles; ++i) {
    const POutputFileSetup& setup = Foutput_setups[i];
    if (!setup || setup->ctx == nullptr || !setup->NeedsFile || setup->IOOpened || !IsLocalFile(setup->Url)) continue;
    if (std::string refusal = SameFileAsInputText(setup->FileName); !refusal.empty()) {
      FLastErrMsg = refusal;
      throw FFmpegException(FLastErrMsg);
    }
  }
  for (int i = 0; i < Fnb_output_files && i < FMaxFiles; ++i) {
    const POutputFileSetup& setup = Foutput_setups[i];
    if (!setup || setup->ctx == nullptr || !setup->NeedsFile || setup->IOOpened) continue;
    std::string fileName = setup->FileName;
    int ret;
    if (FNextOutputName && IsLocalFile(setup->Url)) {
      ret = CreateNewOutputFile(i, *setup, fileName);
    } else {
      AVDictionary* options = FFOptionsToDict(FOptions, FOptions.avformat_opts, ff::avformat_get_class(),
                                              AV_OPT_FLAG_ENCODING_PARAM);
      ret = ::OpenOutputIO(setup->ctx, setup->FileName, AVIO_FLAG_WRITE, &options);
      ff::av_dict_free(&options);
    }
    if (ret < 0) {
      FLastErrMsg = FormatAVError(fileName, ret);
      throw FFmpegException(FLastErrMsg);
    }
    setup->IOOpened = true;
    const std::string local = LocalFileName(setup->FileName);
    std::error_code ec;
    const bool plainFile =
        IsLocalFile(setup->Url) && std::filesystem::is_regular_file(std::filesystem::u8path(local), ec);
    setup->Identity = plainFile ? FileIdentity(local) : "";
    setup->HeaderStarted = false;
    setup->HeaderEnd = 0;
    setup->PacketsWritten = 0;
    setup->TrailerWritten = false;
  }
}

int TCustomFFmpeg::CreateNewOutputFile(int AIndex, TOutputFileSetup& ASetup, std::string& AFileName) {
  constexpr std::size_t kMaxNames = 1000;
  const std::string requested = ASetup.FileName;
  std::vector<std::string> taken;
  int ret;
  // The test and the creation are one step: a file that appears at any moment before is never opened.
  while ((ret = ::OpenNewOutputIO(ASetup.ctx, AFileName)) == AVERROR(EEXIST)) {
    taken.push_back(AFileName);
    std::string next = taken.size() < kMaxNames ? FNextOutputName(requested, taken) : std::string();
    if (next.empty() || std::find(taken.begin(), taken.end(), next) != taken.end()) break;
    AFileName = std::move(next);
  }
  if (ret < 0 || AFileName == requested) return ret;

  // The muxer and the log know the output by its context's url.
  const std::string url = FFmpegFileName(AFileName);
  char* newUrl = ff::av_strdup(url.c_str());
  if (newUrl == nullptr) {
    CloseOutputIO(ASetup.ctx);
    std::error_code ec;
    std::filesystem::remove(std::filesystem::u8path(LocalFileName(AFileName)), ec);
    return AVERROR(ENOMEM);
  }
  ff::av_free(ASetup.ctx->url);
  ASetup.ctx->url = newUrl;
  ASetup.FileName = AFileName;
  ASetup.Url = url;
  if (FOnOutputRenamed) FOnOutputRenamed(this, AIndex, requested, AFileName);
  return 0;
}

std::string TCustomFFmpeg::VanishedOutputText(int ACount) const {
  for (int i = 0; i < ACount && i < FMaxFiles; ++i) {
    const POutputFileSetup& setup = Foutput_setups[i];
    if (!setup || !setup->IOOpened || setup->Identity.empty()) continue;
    if (FileIdentity(LocalFileName(setup->FileName)) != setup->Identity)
      return FormatText("Output file #%d '%s' was removed or replaced while it was written", i,
                        setup->FileName.c_str());
  }
  return {};
}

std::string TCustomFFmpeg::MissingContentText(int ACount) const {
  for (int i = 0; i < ACount && i < FMaxFiles; ++i) {
    const POutputFileSetup& setup = Foutput_setups[i];
    if (!setup) continue;
    if (setup->PacketsWritten == 0) return FormatText("Output file #%d is empty, nothing was encoded", i);
    const int pictureless = PicturelessVideoStream(*setup);
    if (pictureless >= 0) return FormatText("Output file #%d: its video stream #%d holds no picture", i, pictureless);
  }
  return {};
}

void TCustomFFmpeg::ReleaseOutputSetup(TOutputFileSetup& ASetup) {
  for (TOutputStreamSetup& stream : ASetup.streams) ff::avcodec_free_context(&stream.enc_ctx);
  ASetup.streams.clear();
}

void TCustomFFmpeg::ReleaseOutputFiles() {
  for (int i = 0; i < FMaxFiles; ++i) {
    AVFormatContext* oc = Foutput_files[i];
    POutputFileSetup setup = Foutput_setups[i];
    if (oc == nullptr) {
      Foutput_setups[i] = nullptr;
      continue;
    }
    // Join mode enters one context several times: release it once.
    for (int k = i; k < FMaxFiles; ++k) {
      if (Foutput_files[k] != oc) continue;
      Foutput_files[k] = nullptr;
      Foutput_setups[k] = nullptr;
    }
    bool created = setup && setup->IOOpened && !setup->Identity.empty();
    const bool pictureless = setup && PicturelessVideoStream(*setup) >= 0;
    if (oc->pb != nullptr) CloseOutputIO(oc);
    if (setup) ReleaseOutputSetup(*setup);
    ff::avformat_free_context(oc);
    // A file the run created is removed when it holds nothing, or no written packet after the header
    // it began (a header alone, or the part of one a refusing muxer wrote), or when the run failed
    // before its trailer finished the file, or failed with a video stream that holds no picture: what is
    // there is unfinished (no player can rely on it, whatever its name says) and its space is freed for
    // the next tasks. A stopped run, or one whose
    // input broke off, finishes what it wrote with the trailer and keeps it. A file the run never
    // opened is not touched, whatever its size, nor anything that is not a plain file (a device such
    // as /dev/null reads as empty), nor another file that took the name since. Packets the muxer took
    // reached the file once the trailer went out or the file grew past the header: a run that failed
    // before its trailer may have left them all in the muxer's interleaving queue.
    if (!created) continue;
    const std::string local = LocalFileName(setup->FileName);
    if (FileIdentity(local) != setup->Identity) continue;
    const std::int64_t size = FileSizeOf(local);
    const bool holdsPacket = setup->PacketsWritten > 0 && (setup->TrailerWritten || size > setup->HeaderEnd);
    const bool unfinished = FFatalException && (!setup->TrailerWritten || pictureless);
    std::error_code ec;
    if (size == 0 || (setup->HeaderStarted && !holdsPacket) || unfinished)
      std::filesystem::remove(std::filesystem::u8path(local), ec);
  }
  Fnb_output_files = 0;
}
