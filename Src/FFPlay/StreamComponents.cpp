// Stream components: opening and closing a stream's decoder with its queue and consumer, and switching
// the played stream of a media type.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"
#include "Src/MyUtils.h"
#include "Src/SourceChoice.h"

namespace {

constexpr int kAudioBufferSamples = 1024;

// The error recognition levels of the component (0 none, 1 careful, 2 compliant, 3 and up aggressive)
// as decoder error-detection flags, added to the decoder's own.
int ErrorRecognitionFlags(int ALevel) {
  int flags = 0;
  if (ALevel >= 1) flags |= AV_EF_CAREFUL;
  if (ALevel >= 2) flags |= AV_EF_COMPLIANT;
  if (ALevel >= 3) flags |= AV_EF_AGGRESSIVE;
  return flags;
}

// True when ACodec can mix its sound down to stereo itself: the decoders of AC-3, E-AC-3 and DTS (and
// their kin) have a "downmix" channel-layout option for it.
bool DecoderMixesDown(const AVCodec* ACodec) {
  if (ACodec == nullptr || ACodec->priv_class == nullptr) return false;
  const AVClass* privClass = ACodec->priv_class;
  const AVOption* option = ff::av_opt_find(&privClass, "downmix", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
  return option != nullptr && option->type == AV_OPT_TYPE_CHLAYOUT;
}

}  // namespace

AVCodecContext* OpenStreamDecoder(TVideoState* is, const AVStream* st, bool& ADownmixed) {
  ADownmixed = false;
  TCustomPlayer* player = is->Owner;
  const AVCodec* codec = ff::avcodec_find_decoder(st->codecpar->codec_id);
  AVCodecContext* ctx = ff::avcodec_alloc_context3(codec);
  if (ctx == nullptr) return nullptr;
  if (ff::avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
    ff::avcodec_free_context(&ctx);
    return nullptr;
  }
  ctx->pkt_timebase = st->time_base;
  ctx->debug_mv = player->debug_mv;
  ctx->debug = player->Fdebug;
  ctx->workaround_bugs = player->workaround_bugs;
  ctx->lowres = codec != nullptr ? std::min(player->lowres, static_cast<int>(codec->max_lowres)) : 0;
  ctx->idct_algo = player->idct_algo;
  if (player->fast) ctx->flags2 |= AV_CODEC_FLAG2_FAST;
  ctx->skip_frame = static_cast<AVDiscard>(player->Fskip_frame);
  ctx->skip_idct = static_cast<AVDiscard>(player->Fskip_idct);
  ctx->skip_loop_filter = static_cast<AVDiscard>(player->Fskip_loop_filter);
  ctx->err_recognition |= ErrorRecognitionFlags(player->error_recognition);
  ctx->error_concealment = player->error_concealment;
  // Pictures are decoded by FFmpeg's own threads (a 4K picture takes one thread longer than it lasts on
  // a busy machine); sound and subtitles are light and decode with one.
  if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
    ctx->thread_count = std::max(0, player->video_decoder_threads);
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  } else {
    ctx->thread_count = 1;
  }
  AVDictionary* options = nullptr;
  if (ctx->codec_type == AVMEDIA_TYPE_AUDIO && ctx->ch_layout.nb_channels > 2 && DecoderMixesDown(codec)) {
    if (ff::av_dict_set(&options, "downmix", "stereo", 0) < 0) {
      ff::avcodec_free_context(&ctx);
      return nullptr;
    }
    ADownmixed = true;
  }
  int ret = -1;
  {
    platform::CriticalSectionGuard guard(AVCodecLock());
    if (codec != nullptr) ret = ff::avcodec_open2(ctx, codec, &options);
  }
  ff::av_dict_free(&options);
  if (ret < 0) {
    player->LogError("avcodec_open() failed.", false);
    platform::CriticalSectionGuard guard(AVCodecLock());
    ff::avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

namespace {

// Where the stream's pictures or sound lie on the input's time line (seconds), as far as the input
// tells: its start time, and its end: the start plus the stream's own length, else the time its DURATION
// tag gives (a Matroska track's end; taken as a length where it lies before the start); NaN unknown. An
// end later than the input's own is not taken.
void StreamSpan(const AVFormatContext* AIc, const AVStream* ASt, double& AStart, double& AEnd) {
  AStart = AEnd = std::numeric_limits<double>::quiet_NaN();
  if (ASt->start_time == AV_NOPTS_VALUE) return;
  AStart = static_cast<double>(ASt->start_time) * av_q2d(ASt->time_base);
  double end = std::numeric_limits<double>::quiet_NaN();
  if (ASt->duration != AV_NOPTS_VALUE && ASt->duration > 0) {
    end = AStart + static_cast<double>(ASt->duration) * av_q2d(ASt->time_base);
  } else if (const AVDictionaryEntry* tag = ff::av_dict_get(ASt->metadata, "DURATION", nullptr, 0)) {
    const double told = ParseClockText(tag->value);
    end = told > AStart ? told : AStart + told;
  }
  const double inputEnd = AIc->duration == AV_NOPTS_VALUE
                              ? std::numeric_limits<double>::infinity()
                              : static_cast<double>((AIc->start_time != AV_NOPTS_VALUE ? AIc->start_time : 0) + AIc->duration) / 1000000.0;
  if (end > AStart && end <= inputEnd + 1.0) AEnd = end;
}

}  // namespace

void CloseStreamDecoder(AVCodecContext*& ACtx) {
  if (ACtx == nullptr) return;
  platform::CriticalSectionGuard guard(AVCodecLock());
  ff::avcodec_free_context(&ACtx);
}

int StreamComponentOpen(TVideoState* is, int AStreamIndex) {
  AVFormatContext* ic = is->ic;
  if (AStreamIndex < 0 || AStreamIndex >= static_cast<int>(ic->nb_streams)) return -1;
  TCustomPlayer* player = is->Owner;
  AVStream* st = ic->streams[AStreamIndex];
  bool downmixed = false;
  AVCodecContext* ctx = OpenStreamDecoder(is, st, downmixed);
  if (ctx == nullptr) return -1;

  if (ctx->codec_type == AVMEDIA_TYPE_AUDIO) {
    const int channels = downmixed ? 2 : ctx->ch_layout.nb_channels;
    if (ctx->sample_rate <= 0 || channels <= 0) {
      // No device is opened for it: SDL would take any rate and count, and the sound would not decode.
      is->audio_open_failure = FormatText(
          "the sound of stream #%d tells no sample rate or channel count (none of its packets was met where the file was probed)",
          AStreamIndex);
      player->LogError(is->audio_open_failure + ": it is not played.", false);
      CloseStreamDecoder(ctx);
      return -1;
    }
    SDL_AudioSpec wanted{}, spec{};
    wanted.freq = ctx->sample_rate;
    wanted.format = AUDIO_S16SYS;
    // SDL 1.2 plays 1, 2, 4 or 6 channels; any other count is mixed down to stereo.
    wanted.channels = static_cast<Uint8>(channels == 1 || channels == 2 || channels == 4 || channels == 6 ? channels : 2);
    wanted.silence = 0;
    wanted.samples = kAudioBufferSamples;
    wanted.callback = SDLAudioCallback;
    wanted.userdata = is;
    if (sdl::SDL_OpenAudio(&wanted, &spec) < 0) {
      const char* error = sdl::SDL_GetError();
      const std::string reason = error != nullptr && error[0] != '\0' ? error : "no reason given";
      is->audio_open_failure = "the sound device could not be opened (SDL_OpenAudio: " + reason + ")";
      is->audio_device_failed = true;
      player->LogError("SDL_OpenAudio() failed: " + reason, false);
      CloseStreamDecoder(ctx);
      return -1;
    }
    is->audio_hw_buf_size = static_cast<int>(spec.size);
    is->audio_channels = spec.channels;
    is->audio_freq = spec.freq;
  }
  st->discard = AVDISCARD_DEFAULT;
  // The device's thread exists from SDL_OpenAudio on; the audio lock orders the fields set here
  // before its first callback.
  if (ctx->codec_type == AVMEDIA_TYPE_AUDIO) sdl::SDL_LockAudio();
  switch (ctx->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      is->audio_ctx = ctx;
      is->audio_st = st;
      is->AudioDuration =
          st->duration != AV_NOPTS_VALUE ? ff::av_rescale_q(st->duration, st->time_base, AVRational{1, 1000000}) : -1;
      {
        double start = 0;
        StreamSpan(ic, st, start, is->audio_span_end);
      }
      is->read_past_sound_end = false;
      is->audio_buf_size = 0;
      is->audio_buf_index = 0;
      PublishAudioClock(is);
      is->audio_diff_avg_coef = std::exp(std::log10(0.01) / 20);
      is->audio_diff_avg_count = 0;
      is->audio_diff_threshold = 2.0 * kAudioBufferSamples / ctx->sample_rate;
      is->audio_pkt = ff::av_packet_alloc();
      is->audio_frame = ff::av_frame_alloc();
      PacketQueueInit(is->audioq);
      PacketQueuePut(is->audioq, &player->Fflush_pkt, &player->Fflush_pkt);
      sdl::SDL_UnlockAudio();
      {
        std::lock_guard<std::mutex> device(is->audio_device_lock);  // taken before the audio lock, never in it
        is->audio_stream = AStreamIndex;
      }
      sdl::SDL_PauseAudio(0);
      break;
    case AVMEDIA_TYPE_VIDEO:
      is->video_ctx = ctx;
      is->video_st = st;
      is->video_is_still = StillPicturePacket(is, AStreamIndex) != nullptr;
      StreamSpan(ic, st, is->video_span_start, is->video_span_end);
      is->video_decoding_stopped = false;
      PacketQueueInit(is->videoq);
      PacketQueuePut(is->videoq, &player->Fflush_pkt, &player->Fflush_pkt);
      is->video_stream = AStreamIndex;
      is->video_tid = sdl::SDL_CreateThread(VideoThread, is);
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      is->subtitle_ctx = ctx;
      is->subtitle_st = st;
      PacketQueueInit(is->subtitleq);
      PacketQueuePut(is->subtitleq, &player->Fflush_pkt, &player->Fflush_pkt);
      is->subtitle_stream = AStreamIndex;
      is->subtitle_tid = sdl::SDL_CreateThread(SubtitleThread, is);
      break;
    default:
      CloseStreamDecoder(ctx);
      st->discard = AVDISCARD_ALL;
      break;
  }
  return 0;
}

void StreamComponentClose(TVideoState* is, int AStreamIndex) {
  AVFormatContext* ic = is->ic;
  if (AStreamIndex < 0 || AStreamIndex >= static_cast<int>(ic->nb_streams)) return;
  AVStream* st = ic->streams[AStreamIndex];
  switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      if (AStreamIndex != is->audio_stream) return;
      {
        // Another thread may be about to take the audio lock (AnchorAudioClock): not while the device
        // is closed under it.
        std::lock_guard<std::mutex> device(is->audio_device_lock);
        PacketQueueAbort(is->audioq);
        sdl::SDL_CloseAudio();
        is->audio_stream = -1;
      }
      PacketQueueEnd(is->audioq);
      ff::swr_free(&is->swr_ctx);
      is->swr_src_fmt = -1;
      ff::av_packet_free(&is->audio_pkt);
      ff::av_frame_free(&is->audio_frame);
      st->discard = AVDISCARD_ALL;
      CloseStreamDecoder(is->audio_ctx);
      is->audio_st = nullptr;
      is->audio_stream = -1;
      is->AudioDuration = -1;
      break;
    case AVMEDIA_TYPE_VIDEO:
      if (AStreamIndex != is->video_stream) return;
      PacketQueueAbort(is->videoq);
      sdl::SDL_mutexP(is->pictq_mutex);
      sdl::SDL_CondSignal(is->pictq_cond);
      sdl::SDL_mutexV(is->pictq_mutex);
      sdl::SDL_WaitThread(is->video_tid, nullptr);
      is->video_tid = nullptr;
      PacketQueueEnd(is->videoq);
      st->discard = AVDISCARD_ALL;
      CloseStreamDecoder(is->video_ctx);
      is->video_st = nullptr;
      is->video_stream = -1;
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      if (AStreamIndex != is->subtitle_stream) return;
      PacketQueueAbort(is->subtitleq);
      sdl::SDL_mutexP(is->subpq_mutex);
      is->subtitle_stream_changed = 1;
      sdl::SDL_CondSignal(is->subpq_cond);
      sdl::SDL_mutexV(is->subpq_mutex);
      sdl::SDL_WaitThread(is->subtitle_tid, nullptr);
      is->subtitle_tid = nullptr;
      PacketQueueEnd(is->subtitleq);
      st->discard = AVDISCARD_ALL;
      CloseStreamDecoder(is->subtitle_ctx);
      is->subtitle_st = nullptr;
      is->subtitle_stream = -1;
      break;
    default:
      break;
  }
}

const AVPacket* StillPicturePacket(const TVideoState* is, int AStream) {
  if (AStream < 0 || AStream >= static_cast<int>(is->ic->nb_streams)) return nullptr;
  const AVStream* st = is->ic->streams[AStream];
  if (IsAttachedPicture(st)) return st->attached_pic.data != nullptr ? &st->attached_pic : nullptr;
  return is->one_pictures.Of(AStream);
}

bool SwitchStream(TVideoState* is, int AType, int AIndex) {
  TCustomPlayer* player = is->Owner;
  int current = AType == AVMEDIA_TYPE_VIDEO ? is->video_stream.load()
                : AType == AVMEDIA_TYPE_AUDIO ? is->audio_stream.load()
                                              : is->subtitle_stream.load();
  auto refuse = [player](const char* AMsg) {
    player->LogError(AMsg, true);
    return false;
  };
  if (AType == AVMEDIA_TYPE_SUBTITLE ? current < -1 : current < 0) return refuse("the current stream is not valid.");
  if (AType == AVMEDIA_TYPE_SUBTITLE ? AIndex < -1 : AIndex < 0) return refuse("the stream index is not valid.");
  if (AIndex >= static_cast<int>(is->ic->nb_streams)) return refuse("the stream index is not valid.");
  if (AIndex == current) return true;
  if (AIndex >= 0 && is->ic->streams[AIndex]->codecpar->codec_type != AType)
    return refuse("the stream type is not matched.");
  if (AType == AVMEDIA_TYPE_AUDIO && (is->ic->streams[AIndex]->codecpar->sample_rate == 0 ||
                                      is->ic->streams[AIndex]->codecpar->ch_layout.nb_channels == 0))
    return refuse("the audio stream is not invalid.");
  if (AType != AVMEDIA_TYPE_VIDEO && AType != AVMEDIA_TYPE_AUDIO && AType != AVMEDIA_TYPE_SUBTITLE)
    return refuse("the stream type is invalid.");
  StreamComponentClose(is, current);
  StreamComponentOpen(is, AIndex);
  return true;
}
