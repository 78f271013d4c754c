// Creating the streams of an output file from the pending stream options: one video, audio or subtitle
// stream with its codec context (FileSetup.h), then the options of that kind are reset for the next one.
#include <cstdlib>
#include <cstring>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/CodecChoices.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/MuxerCodecs.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// Lambda is the unit of both the record's quality and the context's global_quality: a quantiser of
// 5 becomes 5 * 118 = 590.
constexpr float kQP2Lambda = 118.0f;          // quantiser to lambda
// The test against this value is a plain "greater than", so an audio quality of 0 or a small
// negative one still counts as given. Video differs: there 0 means that none was asked for.
constexpr float kNoAudioQScale = -99999.0f;   // no fixed audio quality

// The sample aspect ratio that gives the display aspect AAspect at AWidth x AHeight (4:3 pictures when
// the size is unknown), as a fraction with terms up to 255.
AVRational SampleAspectRatio(float AAspect, int AWidth, int AHeight) {
  // For 16:9 at 720 x 576 this is 1.7778 * 576 / 720 = 1.4222, which becomes 64/45. With no size,
  // 4:3 gives 1.3333 * 3 / 4 = 1, square samples. An aspect of 0 gives 0/1, which FFmpeg reads as
  // unknown.
  double x = AWidth * AHeight != 0 ? static_cast<double>(AAspect) * AHeight / AWidth : AAspect * 3.0 / 4.0;
  return ff::av_d2q(x, 255);
}

// The channel layout for AChannels channels: ALayout when it has that many channels, else the usual
// layout of that count.
void SetChannelLayout(AVCodecContext* ACtx, std::int64_t ALayout, int AChannels) {
  // Releasing the old layout first means that a count of 0 or less leaves the context with an
  // empty layout, which FitChannelLayout then passes over.
  ff::av_channel_layout_uninit(&ACtx->ch_layout);
  if (ALayout != 0) {
    AVChannelLayout layout{};
    // The mask must agree with the count: a 5.1 mask with AChannels 2 is dropped here and the
    // usual stereo layout is taken below.
    if (ff::av_channel_layout_from_mask(&layout, static_cast<std::uint64_t>(ALayout)) == 0 &&
        layout.nb_channels == AChannels) {
      // The plain assignment hands the layout over to the context, so it must not be released here
      // as it is on the path below.
      ACtx->ch_layout = layout;
      return;
    }
    ff::av_channel_layout_uninit(&layout);
  }
  if (AChannels > 0) ff::av_channel_layout_default(&ACtx->ch_layout, AChannels);
}

// Rate-control overrides "start,end,q[/start,end,q...]": q > 0 a fixed quantiser, else a quality factor
// of -q/100. False when a start or end number is missing or not followed by a comma.
bool ParseRcOverride(const std::string& AText, AVCodecContext* ACtx) {
  // Example: "0,99,5/100,199,-150" makes two entries. Frames 0 to 99 get qscale 5 with factor 1.0;
  // frames 100 to 199 get qscale 0 with factor 150 / 100 = 1.5.
  const char* p = AText.c_str();
  int count = 0;
  while (p != nullptr) {
    char* end = nullptr;
    long start = std::strtol(p, &end, 10);
    // strtol leaves end at p when it finds no digits, so this catches a missing number as well as
    // a missing comma. An empty text fails here too, which is why the caller tests for one first.
    if (end == p || *end != ',') return false;
    p = end + 1;
    long last = std::strtol(p, &end, 10);
    if (end == p || *end != ',') return false;
    p = end + 1;
    long q = std::strtol(p, &end, 10);
    // The array grows by one entry per round and comes from FFmpeg's allocator, because the codec
    // context frees it with its own. When growing fails, the old array still belongs to the
    // context and its count still fits.
    void* grown = ff::av_realloc(ACtx->rc_override, sizeof(RcOverride) * (count + 1));
    if (grown == nullptr) return false;
    ACtx->rc_override = static_cast<RcOverride*>(grown);
    RcOverride& entry = ACtx->rc_override[count];
    entry.start_frame = static_cast<int>(start);
    entry.end_frame = static_cast<int>(last);
    if (q > 0) {
      entry.qscale = static_cast<int>(q);
      entry.quality_factor = 1.0f;
    } else {
      entry.qscale = 0;
      entry.quality_factor = static_cast<float>(-q) / 100.0f;
    }
    ++count;
    // The count is stored after each completed entry, so a parse error further on leaves a context
    // whose count matches its filled entries.
    ACtx->rc_override_count = count;
    // The search skips whatever stands between the number and the next slash. Without a slash p
    // becomes nullptr and the loop ends; a slash at the very end leads to one more round, which
    // finds no number and returns false.
    p = std::strchr(end, '/');
    if (p != nullptr) ++p;
  }
  return true;
}

// A copy of a 64-coefficient quantiser matrix in memory the codec context frees.
std::uint16_t* MatrixCopy(const std::vector<std::uint16_t>& AMatrix) {
  // Fewer than 64 coefficients give nullptr, so the context has no matrix of its own; coefficients
  // after the 64th are ignored. NewEncoderContext relies on this fixed length when it copies the
  // matrix again.
  if (AMatrix.size() < 64) return nullptr;
  auto* copy = static_cast<std::uint16_t*>(ff::av_malloc(64 * sizeof(std::uint16_t)));
  if (copy != nullptr) std::memcpy(copy, AMatrix.data(), 64 * sizeof(std::uint16_t));
  return copy;
}

// Encoders that refuse more channels than a limit without listing the layouts they take.
int UnlistedChannelLimit(const AVCodec* AEncoder) {
  static const struct {
    const char* Name;
    int Limit;
  } kLimits[] = {{"wmav1", 2}, {"wmav2", 2}, {"libopencore_amrnb", 1}};
  // The encoder's name must match exactly; 0 tells the caller that no limit is known.
  for (const auto& entry : kLimits)
    if (std::strcmp(AEncoder->name, entry.Name) == 0) return entry.Limit;
  return 0;
}

// Gives ACtx the layout nearest to its own that AEncoder takes: the listed layout with the most channels
// not above the context's count, else the one with the fewest above it. A layout the encoder takes, an
// encoder without a list or limit, and an empty layout stay as they are.
void FitChannelLayout(AVCodecContext* ACtx, const AVCodec* AEncoder) {
  const int channels = ACtx->ch_layout.nb_channels;
  if (AEncoder == nullptr || channels <= 0) return;
  if (AEncoder->ch_layouts == nullptr) {
    const int limit = UnlistedChannelLimit(AEncoder);
    // Six channels for "wmav2" become the default stereo layout, while one or two channels stay as
    // they are.
    if (limit > 0 && channels > limit) {
      ff::av_channel_layout_uninit(&ACtx->ch_layout);
      ff::av_channel_layout_default(&ACtx->ch_layout, limit);
    }
    return;
  }
  const AVChannelLayout* best = nullptr;
  for (const AVChannelLayout* p = AEncoder->ch_layouts; p->nb_channels != 0; ++p) {
    // The whole list is searched for an equal layout, so a match returns with nothing changed even
    // when a nearer-looking candidate was noted before it.
    if (ff::av_channel_layout_compare(p, &ACtx->ch_layout) == 0) return;
    if (best == nullptr) {
      best = p;
      continue;
    }
    const int n = p->nb_channels, b = best->nb_channels;
    // A count that fits beats one that is too high, whatever the order. For 6 channels and a list
    // of 8, 1, 2 the choice goes from 8 to 1 to 2; for 1 channel and a list of 6, 2 it goes from 6
    // to 2. On equal counts the earlier entry stays.
    const bool better = n <= channels ? (b > channels || n > b) : (b > channels && n < b);
    if (better) best = p;
  }
  if (best == nullptr) return;  // an empty list
  // The copy is made before the context's layout is released, so a failed copy leaves the context
  // with the layout it had.
  AVChannelLayout chosen{};
  if (ff::av_channel_layout_copy(&chosen, best) < 0) return;
  ff::av_channel_layout_uninit(&ACtx->ch_layout);
  ACtx->ch_layout = chosen;
}

}  // namespace

TOutputFileSetup& TCustomFFmpeg::OutputSetupOf(AVFormatContext* AContext) {
  // The output being opened is tried first, then the stored records from the newest back, passing
  // over empty slots. A context that no record holds is an error, since its streams would have
  // nowhere to be recorded.
  if (FOpeningOutput != nullptr && FOpeningOutput->ctx == AContext) return *FOpeningOutput;
  for (int i = Fnb_output_files - 1; i >= 0; --i)
    if (Foutput_setups[i] && Foutput_setups[i]->ctx == AContext) return *Foutput_setups[i];
  throw FFmpegException("Could not alloc stream");
}

// A new stream in AContext with a fresh record; the codec context is made by the caller. nullptr when
// the context has no room for another stream.
TOutputStreamSetup& TCustomFFmpeg::AddOutputStream(AVFormatContext* AContext, AVMediaType AType,
                                                   const AVCodec* AEncoder) {
  TOutputFileSetup& setup = OutputSetupOf(AContext);
  if (AContext == nullptr || AContext->nb_streams >= static_cast<unsigned>(kMaxStreams))
    throw FFmpegException("Could not alloc stream");
  // nb_streams is the index the new stream will get, so the id has to be read before
  // avformat_new_stream raises it. The check above keeps this index below kMaxStreams.
  int id = Fstreamid_map[AContext->nb_streams];
  AVStream* st = ff::avformat_new_stream(AContext, nullptr);
  if (st == nullptr) throw FFmpegException("Could not alloc stream");
  st->id = id;
  setup.streams.emplace_back();
  TOutputStreamSetup& out = setup.streams.back();
  out.st = st;
  out.encoder = AEncoder;
  // Allocating for the encoder also creates its private options with their defaults. With a
  // nullptr encoder, as for stream copy, the context is a general one without them.
  out.enc_ctx = ff::avcodec_alloc_context3(AEncoder);
  if (out.enc_ctx == nullptr) throw FFmpegException("Could not alloc stream");
  out.enc_ctx->codec_type = AType;
  // The callers write to slot Fnb_ocodecs without checking the size, so it must exist before they
  // get the record. They raise the counter themselves once the stream is complete.
  if (static_cast<std::size_t>(Fnb_ocodecs) >= Foutput_codecs.size()) Foutput_codecs.resize(Fnb_ocodecs + 1, nullptr);
  return out;
}

// ---- video ----------------------------------------------------------------------------------------------

void TCustomFFmpeg::NewVideoStream(AVFormatContext* AContext) {
  // The encoder first: the codec context is made for it, so that its private options can be set.
  const AVCodec* encoder = nullptr;
  AVCodecID codecId = AV_CODEC_ID_NONE;
  // Keeps an encoder asked for by name apart from one guessed from the format: only the former is
  // noted in Foutput_codecs.
  bool named = false;
  if (Fvideo_stream_copy == 0) {
    if (!Fvideo_codec_name.empty()) {
      // Fills both codecId and encoder. On failure the name is dropped before the throw, so that
      // the next video stream does not start with the same unusable name.
      if (!FindCodec(Fvideo_codec_name.c_str(), AVMEDIA_TYPE_VIDEO, codecId, DefaultStrictness(AVMEDIA_TYPE_VIDEO),
                     true, &encoder)) {
        Fvideo_codec_name.clear();
        throw FFmpegException(FLastErrMsg);
      }
      named = true;
    } else if (AContext != nullptr && AContext->oformat != nullptr) {
      // The guess also gets the file name, as some formats choose their codec by it. The encoder
      // may come out as nullptr when the library has none for that codec; the stream is still
      // created, with the codec id alone.
      codecId = ff::av_guess_codec(AContext->oformat, nullptr, AContext->url, nullptr, AVMEDIA_TYPE_VIDEO);
      encoder = ff::avcodec_find_encoder(codecId);
    }
  }

  TOutputStreamSetup* out = nullptr;
  try {
    out = &AddOutputStream(AContext, AVMEDIA_TYPE_VIDEO, encoder);
  } catch (...) {
    Fvideo_codec_name.clear();
    throw;
  }
  AVStream* st = out->st;
  AVCodecContext* c = out->enc_ctx;
  // A moved-from object need not be empty, so the clear below makes certain that the next stream
  // does not inherit these filters.
  out->bitstream_filters = std::move(Fvideo_bitstream_filters);
  Fvideo_bitstream_filters.clear();

  if (Fvideo_stream_copy != 0) {
    out->stream_copy = true;
    out->encoder = nullptr;
    c->sample_aspect_ratio = SampleAspectRatio(Fframe_aspect_ratio, Fframe_width, Fframe_height);
    st->sample_aspect_ratio = c->sample_aspect_ratio;
  } else {
    // Either term being 0 means that no usable rate was given, and 25 frames per second is taken.
    AVRational fps = Fframe_rate.num != 0 && Fframe_rate.den != 0 ? Fframe_rate : AVRational{25, 1};
    if (named) Foutput_codecs[Fnb_ocodecs] = encoder;
    c->codec_id = codecId;
    // The general options go in before the dedicated settings below, so size, aspect, rate and
    // pixel format override them. Later steps that depend on option values, such as the buffer
    // occupancy, need them in place by then.
    ApplyFFOptions(FOptions, c, FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO],
                   AV_OPT_FLAG_VIDEO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    // An encoder with a fixed list of rates gets the nearest one: 26 asked of a list of 24, 25 and
    // 30 gives 25. Fforce_fps keeps the rate as asked.
    if (encoder != nullptr && encoder->supported_framerates != nullptr && !Fforce_fps)
      fps = encoder->supported_framerates[ff::av_find_nearest_q_idx(fps, encoder->supported_framerates)];
    // The time base is the inverse of the rate, so one frame lasts one tick: 30000/1001 frames per
    // second gives 1001/30000.
    c->time_base = AVRational{fps.den, fps.num};
    c->framerate = fps;
    c->width = Fframe_width;
    c->height = Fframe_height;
    c->sample_aspect_ratio = SampleAspectRatio(Fframe_aspect_ratio, Fframe_width, Fframe_height);
    st->sample_aspect_ratio = c->sample_aspect_ratio;
    c->pix_fmt = Fframe_pix_fmt;
    ChoosePixelFormat(c, encoder);
    if (Fintra_only) c->gop_size = 0;
    // With Fsame_quality alone the flag is set but the quality stays 0, which the stream records
    // read as no fixed quantiser. A scale of 4 gives 4 * 118 = 472.
    if (Fvideo_qscale != 0.0f || Fsame_quality) {
      c->flags |= AV_CODEC_FLAG_QSCALE;
      out->quality = Fvideo_qscale * kQP2Lambda;
      c->global_quality = static_cast<int>(out->quality);
    }
    if (!Fintra_matrix.empty()) c->intra_matrix = MatrixCopy(Fintra_matrix);
    if (!Finter_matrix.empty()) c->inter_matrix = MatrixCopy(Finter_matrix);
    // The stream already exists in the context at this point; the throw drops the codec name but
    // does not take the stream back.
    if (!Fvideo_rc_override_string.empty() && !ParseRcOverride(Fvideo_rc_override_string, c)) {
      Fvideo_codec_name.clear();
      throw FFmpegException("error parsing rc_override");
    }
    // An occupancy set through the options is kept. Otherwise the buffer starts three quarters
    // full: 1000000 bits give 750000.
    if (c->rc_initial_buffer_occupancy == 0) c->rc_initial_buffer_occupancy = c->rc_buffer_size * 3 / 4;
    // The motion-estimation threshold has no codec setting in this library generation.
    c->intra_dc_precision = Fintra_dc_precision - 8;
    if (Fdo_psnr) c->flags |= AV_CODEC_FLAG_PSNR;
    // 0 means no multi-pass encoding, 1 the first pass, and any other value the second.
    if (Fdo_pass == 1)
      c->flags |= AV_CODEC_FLAG_PASS1;
    else if (Fdo_pass != 0)
      c->flags |= AV_CODEC_FLAG_PASS2;
  }

  c->thread_count = Fthread_count;
  // 0 means that no tag was asked for, so one set through the options stays.
  if (Fvideo_codec_tag != 0) c->codec_tag = Fvideo_codec_tag;
  const AVOutputFormat* ofmt = AContext->oformat;
  // The value is a pair of bits. 0 leaves the choice to the format's own flag; 1 forces global
  // headers; 2 asks for local headers and, being neither 0 nor odd, keeps global ones off even
  // where the format wants them; 3 sets both.
  if ((Fvideo_global_header & 1) != 0 || (Fvideo_global_header == 0 && ofmt != nullptr && (ofmt->flags & AVFMT_GLOBALHEADER) != 0))
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((Fvideo_global_header & 2) != 0) c->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
  // This is a snapshot of the context, so it must follow every setting above; a later change to c
  // would not reach the stream's parameters.
  ff::avcodec_parameters_from_context(st->codecpar, c);

  ++Fnb_ocodecs;
  if (!Fvideo_language.empty()) {
    ff::av_dict_set(&st->metadata, "language", Fvideo_language.c_str(), 0);
    Fvideo_language.clear();
  }
  // Only these choices are reset for the next stream. Frame size, rate, aspect and quality are
  // left standing and apply to the next video stream as well.
  Fvideo_disable = false;
  Fvideo_codec_name.clear();
  Fvideo_stream_copy = 0;
  Fframe_pix_fmt = AV_PIX_FMT_NONE;
}

// ---- audio ----------------------------------------------------------------------------------------------

void TCustomFFmpeg::NewAudioStream(AVFormatContext* AContext) {
  const AVCodec* encoder = nullptr;
  AVCodecID codecId = AV_CODEC_ID_NONE;
  bool named = false;
  // Used when no stream could be added, so that neither the codec name nor the language passes to
  // a later audio stream.
  auto releasePending = [this] {
    Faudio_codec_name.clear();
    Faudio_language.clear();
  };
  if (Faudio_stream_copy == 0) {
    if (!Faudio_codec_name.empty()) {
      if (!FindCodec(Faudio_codec_name.c_str(), AVMEDIA_TYPE_AUDIO, codecId, DefaultStrictness(AVMEDIA_TYPE_AUDIO),
                     true, &encoder)) {
        Faudio_codec_name.clear();
        throw FFmpegException(FLastErrMsg);
      }
      named = true;
      // A codec the container cannot carry: the container's own encoder, as without a name.
      if (AContext != nullptr && AContext->oformat != nullptr) {
        const AVCodecID own = ff::av_guess_codec(AContext->oformat, nullptr, AContext->url, nullptr, AVMEDIA_TYPE_AUDIO);
        // A nullptr result keeps the named encoder. Otherwise the container's own one replaces it.
        if (const AVCodec* instead = OwnAudioEncoderInstead(AContext->oformat, codecId, own,
                                                            DefaultStrictness(AVMEDIA_TYPE_AUDIO), Faudio_channels,
                                                            Faudio_sample_rate)) {
          // The message has to come before the assignments below, as it names the codec that is
          // being replaced.
          DefaultLogger()->LogF(this, llWarning,
                                "Output format '%s' cannot carry audio codec '%s': encoding the sound with '%s' instead",
                                AContext->oformat->name, ff::avcodec_get_name(codecId), instead->name);
          encoder = instead;
          codecId = own;
          // The replacement was not the one asked for, so it is treated like a guessed encoder and
          // not noted in Foutput_codecs.
          named = false;
        }
      }
    } else if (AContext != nullptr && AContext->oformat != nullptr) {
      codecId = ff::av_guess_codec(AContext->oformat, nullptr, AContext->url, nullptr, AVMEDIA_TYPE_AUDIO);
      encoder = ff::avcodec_find_encoder(codecId);
    }
  }

  TOutputStreamSetup* out = nullptr;
  try {
    out = &AddOutputStream(AContext, AVMEDIA_TYPE_AUDIO, encoder);
  } catch (...) {
    releasePending();
    throw;
  }
  AVStream* st = out->st;
  AVCodecContext* c = out->enc_ctx;
  out->bitstream_filters = std::move(Faudio_bitstream_filters);
  Faudio_bitstream_filters.clear();

  if (Faudio_stream_copy != 0) {
    out->stream_copy = true;
    out->encoder = nullptr;
    // The 0 mask passes over Fchannel_layout, so a copied stream starts with the usual layout for
    // its channel count.
    SetChannelLayout(c, 0, Faudio_channels);
    c->sample_rate = Faudio_sample_rate;
  } else {
    ApplyFFOptions(FOptions, c, FOptions.avcodec_opts[AVMEDIA_TYPE_AUDIO],
                   AV_OPT_FLAG_AUDIO_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    if (named) Foutput_codecs[Fnb_ocodecs] = encoder;
    c->codec_id = codecId;
    if (Faudio_qscale > kNoAudioQScale) {
      c->flags |= AV_CODEC_FLAG_QSCALE;
      out->quality = Faudio_qscale * kQP2Lambda;
      c->global_quality = static_cast<int>(out->quality);
    }
    // The order matters: the requested layout is set first, then fitted to the encoder. A channel
    // count that was given explicitly is not altered by the fitting.
    SetChannelLayout(c, Fchannel_layout, Faudio_channels);
    if (!Faudio_channels_given) FitChannelLayout(c, encoder);
    c->sample_fmt = Faudio_sample_fmt;
    c->sample_rate = Faudio_sample_rate;
    // Both choices start from the format and rate just stored in the context, so those assignments
    // must come first.
    ChooseSampleFormat(c, encoder);
    ChooseSampleRate(c, encoder);
  }

  c->thread_count = Fthread_count;
  if (Faudio_codec_tag != 0) c->codec_tag = Faudio_codec_tag;
  if (AContext->oformat != nullptr && (AContext->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (Faudio_sample_rate > 0) c->time_base = AVRational{1, Faudio_sample_rate};
  // Taken after the layout, format and rate have been settled, so that the stream's parameters
  // carry the adjusted values and not the requested ones.
  ff::avcodec_parameters_from_context(st->codecpar, c);

  ++Fnb_ocodecs;
  if (!Faudio_language.empty()) {
    ff::av_dict_set(&st->metadata, "language", Faudio_language.c_str(), 0);
    Faudio_language.clear();
  }
  // Channel count, sample rate, format and quality are not reset here and carry over to the next
  // audio stream.
  Faudio_disable = false;
  Faudio_codec_name.clear();
  Faudio_stream_copy = 0;
}

// ---- subtitles ------------------------------------------------------------------------------------------

void TCustomFFmpeg::NewSubtitleStream(AVFormatContext* AContext) {
  const AVCodec* encoder = nullptr;
  AVCodecID codecId = AV_CODEC_ID_NONE;
  bool named = false;
  // As for audio, a stream that could not be added must not leave its name or language to the next
  // one.
  auto releasePending = [this] {
    Fsubtitle_codec_name.clear();
    Fsubtitle_language.clear();
  };
  if (Fsubtitle_stream_copy == 0) {
    if (!Fsubtitle_codec_name.empty()) {
      if (!FindCodec(Fsubtitle_codec_name.c_str(), AVMEDIA_TYPE_SUBTITLE, codecId,
                     DefaultStrictness(AVMEDIA_TYPE_SUBTITLE), true, &encoder)) {
        Fsubtitle_codec_name.clear();
        throw FFmpegException(FLastErrMsg);
      }
      named = true;
    } else if (AContext != nullptr && AContext->oformat != nullptr) {
      // Without a name the format's own subtitle codec, as for video and audio (a stream without any
      // codec could never be encoded).
      codecId = ff::av_guess_codec(AContext->oformat, nullptr, AContext->url, nullptr, AVMEDIA_TYPE_SUBTITLE);
      encoder = ff::avcodec_find_encoder(codecId);
    }
  }

  TOutputStreamSetup* out = nullptr;
  try {
    out = &AddOutputStream(AContext, AVMEDIA_TYPE_SUBTITLE, encoder);
  } catch (...) {
    releasePending();
    throw;
  }
  AVStream* st = out->st;
  AVCodecContext* c = out->enc_ctx;
  out->bitstream_filters = std::move(Fsubtitle_bitstream_filters);
  Fsubtitle_bitstream_filters.clear();

  if (Fsubtitle_stream_copy != 0) {
    out->stream_copy = true;
    out->encoder = nullptr;
  } else {
    // Subtitles take their settings from the options, the codec id and the tag alone; thread count
    // and global header flag are not set for them.
    ApplyFFOptions(FOptions, c, FOptions.avcodec_opts[AVMEDIA_TYPE_SUBTITLE],
                   AV_OPT_FLAG_SUBTITLE_PARAM | AV_OPT_FLAG_ENCODING_PARAM);
    c->codec_id = codecId;
    if (named) Foutput_codecs[Fnb_ocodecs] = encoder;
  }
  if (Fsubtitle_codec_tag != 0) c->codec_tag = Fsubtitle_codec_tag;
  ff::avcodec_parameters_from_context(st->codecpar, c);

  ++Fnb_ocodecs;
  if (!Fsubtitle_language.empty()) {
    ff::av_dict_set(&st->metadata, "language", Fsubtitle_language.c_str(), 0);
    Fsubtitle_language.clear();
  }
  Fsubtitle_disable = false;
  Fsubtitle_codec_name.clear();
  Fsubtitle_stream_copy = 0;
}

// ---- copies of an encoder context -----------------------------------------------------------------------

AVCodecContext* TCustomFFmpeg::NewEncoderContext(const TOutputStreamSetup& AStream) {
  const AVCodecContext* src = AStream.enc_ctx;
  if (src == nullptr) throw FFmpegException("Could not alloc codec context");
  // Allocated for the same encoder as the source, so that the private options of both have the
  // same layout and can be copied below.
  AVCodecContext* c = ff::avcodec_alloc_context3(AStream.encoder);
  if (c == nullptr) throw FFmpegException("Could not alloc codec context");
  // Frees the half-built context with whatever it already owns, then throws. It does not return,
  // so the code after each call can count on the step having worked.
  auto failed = [&c] {
    ff::avcodec_free_context(&c);
    throw FFmpegException("Could not alloc codec context");
  };
  // every option value, the encoder's own options included
  if (ff::av_opt_copy(c, src) < 0) failed();
  // The copy above covers only the context's general options; the encoder's own live in priv_data.
  // The priv_class test is needed because only an encoder with such a class has private data that
  // the option functions can read.
  if (c->priv_data != nullptr && src->priv_data != nullptr && AStream.encoder != nullptr &&
      AStream.encoder->priv_class != nullptr && ff::av_opt_copy(c->priv_data, src->priv_data) < 0)
    failed();
  // and what is no option
  c->codec_type = src->codec_type;
  c->codec_id = src->codec_id;
  c->codec_tag = src->codec_tag;
  c->time_base = src->time_base;
  c->framerate = src->framerate;
  c->sample_aspect_ratio = src->sample_aspect_ratio;
  c->width = src->width;
  c->height = src->height;
  c->pix_fmt = src->pix_fmt;
  c->sample_fmt = src->sample_fmt;
  c->sample_rate = src->sample_rate;
  // A layout can own memory, so it is copied through the library; a plain assignment could leave
  // both contexts freeing the same block.
  if (ff::av_channel_layout_copy(&c->ch_layout, &src->ch_layout) < 0) failed();
  c->flags = src->flags;
  c->flags2 = src->flags2;
  c->global_quality = src->global_quality;
  c->gop_size = src->gop_size;
  c->bit_rate = src->bit_rate;
  c->rc_buffer_size = src->rc_buffer_size;
  c->rc_initial_buffer_occupancy = src->rc_initial_buffer_occupancy;
  c->intra_dc_precision = src->intra_dc_precision;
  c->thread_count = src->thread_count;
  c->strict_std_compliance = src->strict_std_compliance;
  c->bits_per_raw_sample = src->bits_per_raw_sample;
  c->chroma_sample_location = src->chroma_sample_location;
  if (src->intra_matrix != nullptr) {
    // Each context frees its own matrices, so sharing the source's pointer would free it twice.
    // Storing the block in c at once lets a later failure release it too.
    c->intra_matrix = static_cast<std::uint16_t*>(ff::av_malloc(64 * sizeof(std::uint16_t)));
    if (c->intra_matrix == nullptr) failed();
    std::memcpy(c->intra_matrix, src->intra_matrix, 64 * sizeof(std::uint16_t));
  }
  if (src->inter_matrix != nullptr) {
    c->inter_matrix = static_cast<std::uint16_t*>(ff::av_malloc(64 * sizeof(std::uint16_t)));
    if (c->inter_matrix == nullptr) failed();
    std::memcpy(c->inter_matrix, src->inter_matrix, 64 * sizeof(std::uint16_t));
  }
  if (src->rc_override != nullptr && src->rc_override_count > 0) {
    std::size_t size = sizeof(RcOverride) * static_cast<std::size_t>(src->rc_override_count);
    c->rc_override = static_cast<RcOverride*>(ff::av_malloc(size));
    if (c->rc_override == nullptr) failed();
    std::memcpy(c->rc_override, src->rc_override, size);
    // Set only after the entries are in place, so that the count does not promise entries the
    // array lacks.
    c->rc_override_count = src->rc_override_count;
  }
  // The caller owns the result, which is prepared but not yet opened; the source context is
  // unchanged.
  return c;
}
