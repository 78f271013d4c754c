// Opening the input files of a conversion, the codec lookup by name shared with the stream creation,
// and the question which stream kinds the inputs carry.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Src/MyUtils.h"
#include "Src/FFUtils.h"
#include "Src/FFmpeg/EncoderAliases.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/InputOpening.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"
#include "Src/SourceChoice.h"

namespace {

// The demuxer options that the older tool handed over as format parameters (they matter to raw and
// capture inputs only; other demuxers leave them unused), then the generic format options with the
// decoding flag.
AVDictionary* InputOptions(const TFFOptions& AOptions, AVRational AFrameRate, int AWidth, int AHeight,
                           AVPixelFormat APixFmt, int ASampleRate, int AChannels, int AVideoChannel,
                           const std::string& AStandard, bool ALoop) {
  AVDictionary* dict = FFOptionsToDict(AOptions, AOptions.avformat_opts, ff::avformat_get_class(),
                                       AV_OPT_FLAG_DECODING_PARAM);
  auto set = [&dict](const char* AKey, const std::string& AValue) {
    if (ff::av_dict_get(dict, AKey, nullptr, AV_DICT_MATCH_CASE) == nullptr) ff::av_dict_set(&dict, AKey, AValue.c_str(), 0);
  };
  if (AFrameRate.num > 0 && AFrameRate.den > 0) set("framerate", FormatText("%d/%d", AFrameRate.num, AFrameRate.den));
  if (AWidth > 0 && AHeight > 0) set("video_size", FormatText("%dx%d", AWidth, AHeight));
  if (APixFmt != AV_PIX_FMT_NONE) {
    const char* name = ff::av_get_pix_fmt_name(APixFmt);
    if (name != nullptr) set("pixel_format", name);
  }
  if (ASampleRate > 0) set("sample_rate", std::to_string(ASampleRate));
  if (AChannels > 0) set("channels", std::to_string(AChannels));
  if (AVideoChannel != 0) set("channel", std::to_string(AVideoChannel));
  if (!AStandard.empty()) set("standard", AStandard);
  if (ALoop) set("loop", "1");
  return dict;
}

// Leaves only the streams of program AProgramId to be read: every stream and every other program is
// discarded, then the program's own streams are taken back. False when AInput has no such program.
bool SelectProgram(AVFormatContext* AInput, int AProgramId) {
  bool found = false;
  for (unsigned i = 0; i < AInput->nb_streams; ++i) AInput->streams[i]->discard = AVDISCARD_ALL;
  for (unsigned p = 0; p < AInput->nb_programs; ++p) {
    AVProgram* program = AInput->programs[p];
    if (program->id != AProgramId) {
      program->discard = AVDISCARD_ALL;
      continue;
    }
    found = true;
    for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
      if (program->stream_index[k] < AInput->nb_streams)
        AInput->streams[program->stream_index[k]]->discard = AVDISCARD_DEFAULT;
  }
  return found;
}

double SampleAspect(AVRational AValue) { return AValue.num != 0 && AValue.den != 0 ? av_q2d(AValue) : 0.0; }

// The longest side of a video made of a cover: MPEG-1 takes at most 4095 pixels, MPEG-2 no multiple of
// 4096.
constexpr int kLargestCoverSide = 4094;

// A size near AWidth x AHeight, of its shape, whose sides are even and 2 to kLargestCoverSide pixels:
// the 4:2:0 encoders refuse odd sides, and every encoder a side of one pixel.
void FitCoverSize(int& AWidth, int& AHeight) {
  const int longest = std::max(AWidth, AHeight);
  if (longest > kLargestCoverSide) {
    AWidth = static_cast<int>(std::lround(static_cast<double>(AWidth) * kLargestCoverSide / longest));
    AHeight = static_cast<int>(std::lround(static_cast<double>(AHeight) * kLargestCoverSide / longest));
  }
  AWidth = std::max(2, AWidth & ~1);
  AHeight = std::max(2, AHeight & ~1);
}

// Why the picture of cover AStream cannot be decoded with ADecoder; empty when it decodes. The decoder
// is opened and closed under AVCodecLock().
std::string CoverFault(const AVStream* AStream, const AVCodec* ADecoder) {
  const AVCodecParameters* par = AStream->codecpar;
  if (!HasDecodableParameters(par)) return "the size or format of its picture is unknown";
  if (ADecoder == nullptr) return std::string("there is no decoder for ") + ff::avcodec_get_name(par->codec_id);
  if (AStream->attached_pic.data == nullptr || AStream->attached_pic.size <= 0) return "it holds no picture";
  TAVCodecContextPtr dec(ff::avcodec_alloc_context3(ADecoder));
  TAVFramePtr frame(ff::av_frame_alloc());
  if (!dec || !frame) return AVErrorText(AVERROR(ENOMEM));
  int ret = ff::avcodec_parameters_to_context(dec.get(), par);
  if (ret < 0) return AVErrorText(ret);
  dec->thread_count = 1;
  {
    platform::CriticalSectionGuard lock(AVCodecLock());
    ret = ff::avcodec_open2(dec.get(), ADecoder, nullptr);
  }
  if (ret >= 0) ret = ff::avcodec_send_packet(dec.get(), &AStream->attached_pic);
  if (ret >= 0) ret = ff::avcodec_send_packet(dec.get(), nullptr);
  if (ret >= 0) ret = ff::avcodec_receive_frame(dec.get(), frame.get());
  {
    platform::CriticalSectionGuard lock(AVCodecLock());
    dec.reset();
  }
  if (ret >= 0) return "";
  return ret == AVERROR_EOF ? "its decoder gives no picture" : AVErrorText(ret);
}

}  // namespace

// ---- codec lookup -----------------------------------------------------------------------------------

bool TCustomFFmpeg::FindCodec(const char* AName, AVMediaType AType, AVCodecID& ACodecID, int AStrict,
                              bool AEncoder, const AVCodec** AFound) {
  if (AFound != nullptr) *AFound = nullptr;
  if (AName == nullptr || *AName == '\0') {
    ACodecID = AV_CODEC_ID_NONE;
    return true;
  }
  const char* kind = AEncoder ? "encoder" : "decoder";
  const AVCodec* codec = AEncoder ? FindEncoderByNameOrAlias(AName) : ff::avcodec_find_decoder_by_name(AName);
  if (codec == nullptr) {
    FLastErrMsg = FormatText("Unknown %s '%s'", kind, AName);
    return false;
  }
  if (codec->type != AType) {
    FLastErrMsg = FormatText("Invalid %s type '%s'", kind, AName);
    return false;
  }
  if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0 && AStrict > FF_COMPLIANCE_EXPERIMENTAL) {
    FLastErrMsg = FormatText("%s '%s' is experimental and might produce bad results.", kind, codec->name) +
                  "\r\nAdd '-strict experimental' if you want to use it.";
    const AVCodec* other = AEncoder ? ff::avcodec_find_encoder(codec->id) : ff::avcodec_find_decoder(codec->id);
    if (other != nullptr && (other->capabilities & AV_CODEC_CAP_EXPERIMENTAL) == 0)
      FLastErrMsg += FormatText("\r\nOr use the non experimental %s '%s'.", kind, other->name);
    return false;
  }
  ACodecID = codec->id;
  if (AFound != nullptr) *AFound = codec;
  return true;
}

int TCustomFFmpeg::DefaultStrictness(AVMediaType AType) const {
  // The strictness the generic options give a codec context of that kind ("strict", "vstrict", ...).
  if (AType < 0 || AType >= AVMEDIA_TYPE_NB || FOptions.avcodec_opts[AType] == nullptr) return FF_COMPLIANCE_NORMAL;
  AVCodecContext* probe = ff::avcodec_alloc_context3(nullptr);
  if (probe == nullptr) return FF_COMPLIANCE_NORMAL;
  ApplyFFOptions(FOptions, probe, FOptions.avcodec_opts[AType], 0);
  int strict = probe->strict_std_compliance;
  ff::avcodec_free_context(&probe);
  return strict;
}

// ---- inputs -----------------------------------------------------------------------------------------

bool TCustomFFmpeg::OpenInputFile(const std::string& AFileName) {
  if (Fnb_input_files >= FMaxFiles) {
    FLastErrMsg = FormatText("max input files %d reached", FMaxFiles);
    return false;
  }

  // 1. forced format (looked up before anything is touched; an unknown name stays pending)
  const AVInputFormat* forced = nullptr;
  if (!Flast_asked_format.empty()) {
    forced = ff::av_find_input_format(Flast_asked_format.c_str());
    if (forced == nullptr) throw FFmpegException(FormatText("Unknown input format: \"%s\"", Flast_asked_format.c_str()));
    Flast_asked_format.clear();
  }

  AVFormatContext* ic = nullptr;  // set once the input opened
  TInputFileSetup setup;
  const int firstCodec = Fnb_icodecs;
  auto fail = [&](const std::string& AMessage) {
    FLastErrMsg = AMessage;
    for (int i = firstCodec; i < Fnb_icodecs; ++i) Finput_codecs[i] = nullptr;
    Fnb_icodecs = firstCodec;
    Fvideo_codec_name.clear();
    Faudio_codec_name.clear();
    Fsubtitle_codec_name.clear();
    Fvideo_channel = 0;
    for (TInputStreamSetup& stream : setup.streams) ff::avcodec_free_context(&stream.dec_ctx);
    CloseInput(&ic);
    return false;
  };

  // 3., 4. format parameters and generic format options
  AVDictionary* options = InputOptions(FOptions, Fframe_rate, Fframe_width, Fframe_height, Fframe_pix_fmt,
                                       Faudio_sample_rate, Faudio_channels, Fvideo_channel, Fvideo_standard,
                                       Floop_input);

  // 5. decoders forced by name
  struct Forced {
    std::string* Name;
    AVMediaType Type;
    AVCodecID Id = AV_CODEC_ID_NONE;
    const AVCodec* Codec = nullptr;
  };
  Forced forcedDecoders[] = {{&Fvideo_codec_name, AVMEDIA_TYPE_VIDEO},
                             {&Faudio_codec_name, AVMEDIA_TYPE_AUDIO},
                             {&Fsubtitle_codec_name, AVMEDIA_TYPE_SUBTITLE}};
  for (Forced& f : forcedDecoders) {
    if (!FindCodec(f.Name->c_str(), f.Type, f.Id, DefaultStrictness(f.Type), false, &f.Codec)) {
      ff::av_dict_free(&options);
      return fail(FLastErrMsg);
    }
  }

  // 2., 6., 7. the context, set up before each open (the opening may open the file twice)
  TInputOpenSetup openSetup;
  openSetup.Format = forced;
  openSetup.Options = options;
  openSetup.Prepare = [&](AVFormatContext* AInput) {
    AInput->video_codec_id = forcedDecoders[0].Id;
    AInput->video_codec = forcedDecoders[0].Codec;
    AInput->audio_codec_id = forcedDecoders[1].Id;
    AInput->audio_codec = forcedDecoders[1].Codec;
    AInput->subtitle_codec_id = forcedDecoders[2].Id;
    AInput->subtitle_codec = forcedDecoders[2].Codec;
    AInput->flags |= AVFMT_FLAG_NONBLOCK;
    if (Fpgmyuv_compatibility_hack != 0) AInput->video_codec_id = AV_CODEC_ID_PGMYUV;
  };
  // 8. program selection: only the chosen program's streams are read
  openSetup.BeforeStreamInfo = [this](AVFormatContext* AInput) {
    return Fopt_programid == 0 || SelectProgram(AInput, Fopt_programid) ? 0 : AVERROR_STREAM_NOT_FOUND;
  };
  // 10. stream information (under the codec lock: it may open decoders); a failure is let pass where
  // the verbosity is below 0
  openSetup.StreamInfoOptional = Fverbose < 0;
  const TInputOpenResult opening = OpenInputWithStreamInfo(&ic, AFileName, openSetup);
  ff::av_dict_free(&options);
  switch (opening.FailedStep) {
    case TInputOpenStep::None: break;
    case TInputOpenStep::Allocate: throw FFmpegException("avformat_alloc_context failed");
    case TInputOpenStep::BeforeStreamInfo: return fail("Specified program id not found");
    case TInputOpenStep::StreamInfo: {
      std::string message = FormatText("%s: could not find codec parameters", AFileName.c_str());
      DefaultLogger()->Log(this, llVerbose, message);
      return fail(message);
    }
    case TInputOpenStep::Open:
    case TInputOpenStep::ParameterSearch:
    case TInputOpenStep::PictureCount:
    case TInputOpenStep::LengthCheck: return fail(FormatAVError(AFileName, opening.Error));
  }
  Fopt_programid = 0;
  std::string url = ic->url != nullptr ? ic->url : AFileName;

  // 9. input looping went into the options above (image sequences loop through their demuxer).

  // 11. start position
  int ret = 0;
  std::int64_t timestamp = Fstart_time;
  if (ic->start_time != AV_NOPTS_VALUE) timestamp += ic->start_time;
  if (Fstart_time != 0) {
    ret = ff::av_seek_frame(ic, -1, timestamp, AVSEEK_FLAG_BACKWARD);
    if (ret < 0 && Fverbose > 0)
      DefaultLogger()->LogF(this, llVerbose, "%s: could not seek to position %0.3f", AFileName.c_str(),
                            static_cast<double>(timestamp) / AV_TIME_BASE);
  }
  Fstart_time = 0;

  // 12. the streams: a decoder context each, and their parameters into the pending options
  if (static_cast<std::size_t>(Fnb_icodecs) + ic->nb_streams > Finput_codecs.size())
    Finput_codecs.resize(static_cast<std::size_t>(Fnb_icodecs) + ic->nb_streams, nullptr);
  setup.streams.resize(ic->nb_streams);
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* st = ic->streams[i];
    AVCodecParameters* par = st->codecpar;
    TInputStreamSetup& stream = setup.streams[i];
    const char* forcedName = nullptr;
    switch (par->codec_type) {
      case AVMEDIA_TYPE_VIDEO: forcedName = Fvideo_codec_name.empty() ? nullptr : Fvideo_codec_name.c_str(); break;
      case AVMEDIA_TYPE_AUDIO: forcedName = Faudio_codec_name.empty() ? nullptr : Faudio_codec_name.c_str(); break;
      case AVMEDIA_TYPE_SUBTITLE:
        forcedName = Fsubtitle_codec_name.empty() ? nullptr : Fsubtitle_codec_name.c_str();
        break;
      case AVMEDIA_TYPE_DATA:
      case AVMEDIA_TYPE_ATTACHMENT:
      case AVMEDIA_TYPE_UNKNOWN:
        // No decoder; the entry of the forced-decoder table stays empty, so that the table keeps
        // lining up with the streams.
        ++Fnb_icodecs;
        continue;
      default:
        fail("invalid codec_type");
        throw FFmpegException("invalid codec_type");
    }
    const AVCodec* forcedDecoder = forcedName != nullptr ? ff::avcodec_find_decoder_by_name(forcedName) : nullptr;
    Finput_codecs[Fnb_icodecs++] = forcedDecoder;
    stream.decoder = forcedDecoder != nullptr ? forcedDecoder : ff::avcodec_find_decoder(par->codec_id);
    stream.dec_ctx = ff::avcodec_alloc_context3(stream.decoder);
    if (stream.dec_ctx == nullptr) return fail(FormatAVError(AFileName, AVERROR(ENOMEM)));
    ret = ff::avcodec_parameters_to_context(stream.dec_ctx, par);
    if (ret < 0) return fail(FormatAVError(AFileName, ret));
    stream.dec_ctx->pkt_timebase = st->time_base;
    stream.dec_ctx->thread_count = Fthread_count;
    AVCodecContext* dec = stream.dec_ctx;

    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      ApplyFFOptions(FOptions, dec, FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO],
                     AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
      if (dec->pix_fmt == AV_PIX_FMT_NONE) dec->pix_fmt = AV_PIX_FMT_YUV420P;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      ApplyFFOptions(FOptions, dec, FOptions.avcodec_opts[AVMEDIA_TYPE_AUDIO],
                     AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_DECODING_PARAM);
      if (!StreamParametersUnknown(st)) {  // else left out below: it gives the outputs nothing
        Fchannel_layout = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<std::int64_t>(par->ch_layout.u.mask) : 0;
        Faudio_channels = par->ch_layout.nb_channels;
        Faudio_channels_given = false;
        Faudio_sample_rate = par->sample_rate;
        Faudio_sample_fmt = static_cast<AVSampleFormat>(par->format);
      }
      if (Faudio_disable) st->discard = AVDISCARD_ALL;
    } else {
      if (Fsubtitle_disable) st->discard = AVDISCARD_ALL;
    }
  }
  LeaveOutUndecodableCovers(ic, setup, Fnb_input_files);
  LeaveOutStreamsWithoutParameters(ic, setup, Fnb_input_files);
  TakePictureDefaults(ic, setup);
  // The video the options leave out, once it gave the picture defaults (which later outputs may use).
  // In an input whose time stamps may jump, moving pictures are still read (and dropped by the loop):
  // beside the sound they tell a hole in it from a jump (TTimeLine), as they do for the player.
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* st = ic->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (Fvideo_disable) {
      if (!TTimeLine::JumpsPossibleIn(ic) || IsCoverStream(ic, st) || setup.streams[i].left_out)
        st->discard = AVDISCARD_ALL;
    } else if (Fvideo_discard != 0 && !setup.streams[i].left_out)
      st->discard = static_cast<AVDiscard>(Fvideo_discard);
  }

  // 13. the duration the progress report uses
  if (ic->duration != AV_NOPTS_VALUE && ic->duration > FTotalOutputDuration) FTotalOutputDuration = ic->duration;

  // 14. registration
  Finput_files[Fnb_input_files] = ic;
  Finput_setups[Fnb_input_files] = std::move(setup);
  Finput_files_ts_offset[Fnb_input_files] = Fcopy_ts ? Finput_ts_offset : Finput_ts_offset - timestamp;

  // 15.
  if (Fverbose >= 0) ff::av_dump_format(ic, Fnb_input_files, url.c_str(), 0);

  // 16.
  ++Fnb_input_files;
  Fvideo_channel = 0;
  Fvideo_codec_name.clear();
  Faudio_codec_name.clear();
  Fsubtitle_codec_name.clear();
  return true;
}

void TCustomFFmpeg::LeaveOutUndecodableCovers(AVFormatContext* AInput, TInputFileSetup& ASetup, int AFile) {
  for (unsigned i = 0; i < AInput->nb_streams && i < ASetup.streams.size(); ++i) {
    AVStream* st = AInput->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !IsAttachedPicture(st) || st->discard == AVDISCARD_ALL)
      continue;
    const std::string fault = CoverFault(st, ASetup.streams[i].decoder);
    if (fault.empty()) continue;
    st->discard = AVDISCARD_ALL;
    ASetup.streams[i].left_out = true;
    DefaultLogger()->LogF(this, llWarning, "Input #%d, stream #%u: the cover cannot be decoded (%s); it is left out",
                          AFile, i, fault.c_str());
  }
}

void TCustomFFmpeg::LeaveOutStreamsWithoutParameters(AVFormatContext* AInput, TInputFileSetup& ASetup, int AFile) {
  for (unsigned i = 0; i < AInput->nb_streams && i < ASetup.streams.size(); ++i) {
    AVStream* st = AInput->streams[i];
    if (!StreamParametersUnknown(st)) continue;
    st->discard = AVDISCARD_ALL;
    ASetup.streams[i].left_out = true;
    DefaultLogger()->LogF(this, llWarning, "Input #%d, stream #%u: %s; it is left out", AFile, i,
                          UnknownParametersText(st).c_str());
  }
}

void TCustomFFmpeg::TakePictureDefaults(AVFormatContext* AInput, const TInputFileSetup& ASetup) {
  const int source = PictureSourceOf(AInput);
  if (source < 0 || static_cast<std::size_t>(source) >= ASetup.streams.size()) return;
  const AVStream* st = AInput->streams[source];
  const AVCodecContext* dec = ASetup.streams[source].dec_ctx;
  if (dec == nullptr) return;
  if (!IsCoverStream(AInput, st)) {
    TakePictureFigures(st, dec);
    TakeFrameRate(st, source);
    return;
  }
  // A cover never gives the frame rate, and gives the picture only where no input before has moving
  // pictures: a video joined with a song keeps its own shape. Its own pixel format (a JPEG's full-range
  // 4:4:4, a PNG's RGB) would give videos that few players show; the outputs take the 4:2:0 that every
  // player shows (the shape stays the cover's).
  for (int f = 0; f < Fnb_input_files; ++f)
    if (HasMovingPictures(Finput_files[f])) return;
  TakePictureFigures(st, dec);
  Fframe_pix_fmt = AV_PIX_FMT_YUV420P;
  FitCoverSize(Fframe_width, Fframe_height);
}

void TCustomFFmpeg::TakePictureFigures(const AVStream* AStream, const AVCodecContext* ADec) {
  const AVCodecParameters* par = AStream->codecpar;
  Fframe_height = par->height;
  Fframe_width = par->width;
  double aspect = AStream->sample_aspect_ratio.num != 0 ? SampleAspect(AStream->sample_aspect_ratio)
                                                        : SampleAspect(par->sample_aspect_ratio);
  if (par->width * par->height != 0) {
    if (aspect == 0.0) aspect = 1.0;
    aspect = aspect * par->width / par->height;
  } else if (aspect == 0.0) {
    aspect = 4.0 / 3.0;
  }
  // Pictures stored turned by a quarter are converted upright: the outputs' size and shape are the
  // upright picture's.
  if (UprightTurnOf(AStream).SwapsSides) {
    std::swap(Fframe_width, Fframe_height);
    aspect = 1.0 / aspect;
  }
  Fframe_aspect_ratio = static_cast<float>(aspect);
  Fframe_pix_fmt = ADec->pix_fmt;
  if (ADec->lowres > 0) {
    Fframe_height >>= ADec->lowres;
    Fframe_width >>= ADec->lowres;
  }
}

void TCustomFFmpeg::TakeFrameRate(const AVStream* AStream, int AIndex) {
  // The stream's average frame rate stands for the rate the codec states; the container's real frame
  // rate is what the outputs take.
  const AVRational codecRate = AStream->avg_frame_rate;
  const AVRational realRate = AStream->r_frame_rate;
  if (codecRate.num != 0 && codecRate.den != 0 && realRate.den != 0 && av_cmp_q(codecRate, realRate) != 0 &&
      Fverbose >= 0)
    DefaultLogger()->LogF(this, llInfo,
                          "Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> "
                          "%2.2f (%d/%d)",
                          AIndex, av_q2d(codecRate), codecRate.num, codecRate.den, av_q2d(realRate), realRate.num,
                          realRate.den);
  // A rate above kMostPicturesPerSecond is the probing's guess where it met too few pictures to tell a
  // rate (pictures far apart in MPEG-TS: its time base's 90000 a second), which no encoder takes: the
  // stream's average rate stands for it where it tells one, else the outputs' usual 25.
  constexpr int kMostPicturesPerSecond = 1000;
  const bool guessed = realRate.den > 0 && av_cmp_q(realRate, AVRational{kMostPicturesPerSecond, 1}) > 0;
  const bool average = codecRate.num > 0 && codecRate.den > 0 && av_cmp_q(codecRate, AVRational{kMostPicturesPerSecond, 1}) <= 0;
  Fframe_rate = !guessed ? realRate : average ? codecRate : AVRational{25, 1};
}

void TCustomFFmpeg::check_audio_video_sub_inputs(bool& AHasVideo, bool& AHasAudio, bool AFirstOnly,
                                                 bool& AHasSubtitle) {
  AHasVideo = false;
  AHasAudio = false;
  AHasSubtitle = false;
  int count = AFirstOnly ? std::min(1, Fnb_input_files) : Fnb_input_files;
  for (int f = 0; f < count; ++f) {
    const AVFormatContext* ic = Finput_files[f];
    if (ic == nullptr) continue;
    const std::vector<TInputStreamSetup>& streams = Finput_setups[f].streams;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
      if (i < streams.size() && streams[i].left_out) continue;  // as if the file had no such stream
      switch (ic->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO: AHasVideo = true; break;
        case AVMEDIA_TYPE_AUDIO: AHasAudio = true; break;
        case AVMEDIA_TYPE_SUBTITLE: AHasSubtitle = true; break;
        case AVMEDIA_TYPE_DATA:
        case AVMEDIA_TYPE_ATTACHMENT:
        case AVMEDIA_TYPE_UNKNOWN: break;
        default: throw FFmpegException("invalid codec_type of input file");
      }
    }
  }
}

void TCustomFFmpeg::ReleaseInputSetup(int AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int>(Finput_setups.size())) return;
  for (TInputStreamSetup& stream : Finput_setups[AIndex].streams) ff::avcodec_free_context(&stream.dec_ctx);
  Finput_setups[AIndex].streams.clear();
}

void TCustomFFmpeg::ReleaseInputFiles() {
  for (int i = 0; i < FMaxFiles; ++i) {
    ReleaseInputSetup(i);
    if (Finput_files[i] != nullptr) CloseInput(&Finput_files[i]);
  }
  Fnb_input_files = 0;
}
