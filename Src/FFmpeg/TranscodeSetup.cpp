// The first set-up steps of a run: the input and output stream tables, the source of every output
// stream, its parameters for stream copy or for encoding, the two-pass log files; and the release of
// the working state. Conversion thread.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/TranscodeUtils.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"
#include "Src/SourceChoice.h"

namespace {

AVMediaType StreamType(const AVStream* AStream) {
  return AStream != nullptr && AStream->codecpar != nullptr ? AStream->codecpar->codec_type : AVMEDIA_TYPE_UNKNOWN;
}

// The media type of an output stream record: its codec context's, else its stream's.
AVMediaType OutputType(const TAVOutputStream* AOst) {
  if (AOst->enc_ctx != nullptr && AOst->enc_ctx->codec_type != AVMEDIA_TYPE_UNKNOWN) return AOst->enc_ctx->codec_type;
  return StreamType(AOst->st);
}

// True when the input's program APrograms lists stream AIndex under program id AId.
bool ProgramHasStream(const AVFormatContext* AInput, int AId, int AIndex) {
  for (unsigned p = 0; p < AInput->nb_programs; ++p) {
    const AVProgram* program = AInput->programs[p];
    if (program->id != AId) continue;
    for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
      if (static_cast<int>(program->stream_index[k]) == AIndex) return true;
  }
  return false;
}

}  // namespace

// ---- input tables ----------------------------------------------------------------------------------

void TCustomFFmpeg::InitInputTables(TTranscodeState& S) {
  S.input_files.assign(Fnb_input_files, TAVInputFile{});
  int total = 0;
  for (int i = 0; i < Fnb_input_files; ++i) {
    S.input_files[i].ist_index = total;
    S.input_files[i].nb_streams = static_cast<int>(Finput_files[i]->nb_streams);
    total += S.input_files[i].nb_streams;
  }
  S.ist_table.reserve(total);
  for (int i = 0; i < Fnb_input_files; ++i) {
    AVFormatContext* ic = Finput_files[i];
    const TInputFileSetup& setup = Finput_setups[i];
    for (int k = 0; k < S.input_files[i].nb_streams; ++k) {
      auto ist = std::make_unique<TAVInputStream>();
      ist->st = ic->streams[k];
      ist->file_index = i;
      ist->index = k;
      ist->discard = 1;
      ist->attached_picture = IsCoverStream(ic, ist->st);
      if (static_cast<std::size_t>(k) < setup.streams.size()) {
        ist->dec_ctx = setup.streams[k].dec_ctx;
        ist->decoder = setup.streams[k].decoder;
      }
      if (Frate_emu) ist->start = ff::av_gettime();
      S.ist_table.push_back(ist.release());
    }
  }
  S.no_packet.assign(FMaxFiles, 0);
  S.no_packet_count = 0;
}

// ---- output table ----------------------------------------------------------------------------------

void TCustomFFmpeg::InitOutputTable(TTranscodeState& S) {
  // 1.
  int nb_ostreams = 0;
  for (int i = 0; i < Fnb_output_files; ++i) {
    AVFormatContext* os = Foutput_files[i];
    if (os->nb_streams == 0) {
      ff::av_dump_format(os, i, os->url, 1);
      throw FFmpegException(FormatText("Output file #%d does not contain any stream", i));
    }
    nb_ostreams += static_cast<int>(os->nb_streams);
  }
  S.block_size = static_cast<int>(Foutput_files[0]->nb_streams);

  // 2., 3.
  if (Fnb_stream_maps > 0 && Fnb_stream_maps != nb_ostreams)
    throw FFmpegException("Number of stream maps must match number of output streams");
  auto exists = [&S, this](int AFile, int AStream) {
    return AFile >= 0 && AFile < Fnb_input_files && AStream >= 0 && AStream < S.input_files[AFile].nb_streams;
  };
  for (int i = 0; i < Fnb_stream_maps; ++i) {
    const TAVStreamMap& map = Fstream_maps[i];
    if (!exists(map.file_index, map.stream_index))
      throw FFmpegException(FormatText("Could not find input stream #%d.%d", map.file_index, map.stream_index));
    if (!exists(map.sync_file_index, map.sync_stream_index))
      throw FFmpegException(FormatText("Could not find sync stream #%d.%d", map.sync_file_index, map.sync_stream_index));
  }

  // 4. - 5.
  S.ost_table.reserve(nb_ostreams);
  MapOutputStreams(S);
  SetupStreamParameters(S);
}

void TCustomFFmpeg::MapOutputStreams(TTranscodeState& S) {
  int n = 0;
  for (int k = 0; k < Fnb_output_files; ++k) {
    AVFormatContext* os = Foutput_files[k];
    const POutputFileSetup& setup = Foutput_setups[k];
    for (int i = 0; i < static_cast<int>(os->nb_streams); ++i, ++n) {
      auto owned = std::make_unique<TAVOutputStream>();
      TAVOutputStream* ost = owned.get();
      S.ost_table.push_back(owned.release());
      ost->file_index = k;
      ost->index = i;
      ost->st = os->streams[i];
      if (setup && static_cast<std::size_t>(i) < setup->streams.size()) {
        const TOutputStreamSetup& stream = setup->streams[i];
        ost->encoder = stream.encoder;
        ost->stream_copy = stream.stream_copy;
        ost->quality = stream.quality;
        if (stream.stream_copy) {
          ost->enc_ctx = stream.enc_ctx;
        } else if (FJoinMode && k > 0) {
          ost->enc_ctx = S.ost_table[i]->enc_ctx;  // block 0's encoder serves every block
        } else {
          // The prepared context is a template; the run opens its own copy.
          ost->enc_owned.reset(NewEncoderContext(stream));
          ost->enc_ctx = ost->enc_owned.get();
        }
      }
      if (Fnb_stream_maps <= 0)
        FindSourceStream(S, ost, k);
      else
        MapByStreamMap(S, ost, n);
      TAVInputStream* ist = S.ist_table[ost->source_index];
      ist->discard = 0;
      if (Fnb_stream_maps <= 0) {
        ost->sync_ist = ist;
      } else {
        const TAVStreamMap& map = Fstream_maps[n];
        ost->sync_ist = S.ist_table[S.input_files[map.sync_file_index].ist_index + map.sync_stream_index];
      }
      ost->show_fps = 1;
    }
  }
}

void TCustomFFmpeg::MapByStreamMap(TTranscodeState& S, TAVOutputStream* ost, int n) {
  const TAVStreamMap& map = Fstream_maps[n];
  ost->source_index = S.input_files[map.file_index].ist_index + map.stream_index;
  const AVMediaType inType = StreamType(S.ist_table[ost->source_index]->st);
  const AVMediaType outType = OutputType(ost);
  if (inType != outType) {
    AVFormatContext* os = Foutput_files[ost->file_index];
    ff::av_dump_format(os, ost->file_index, os->url, 1);
    throw FFmpegException(FormatText("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)", map.file_index,
                                     map.stream_index, CodecTypeName(inType).c_str(), ost->file_index, ost->index,
                                     CodecTypeName(outType).c_str()));
  }
}

void TCustomFFmpeg::FindSourceStream(TTranscodeState& S, TAVOutputStream* ost, int k) {
  const AVMediaType type = OutputType(ost);
  int found = -1;
  int best = -1;
  // 1. the best ranked untaken stream of that type
  for (int j = 0; j < S.nb_istreams(); ++j) {
    TAVInputStream* ist = S.ist_table[j];
    if (Fopt_programid != 0 && !ProgramHasStream(Finput_files[ist->file_index], Fopt_programid, ist->index)) continue;
    if (ist->discard == 0 || ist->st->discard == AVDISCARD_ALL || StreamType(ist->st) != type) continue;
    if (FJoinMode && ist->file_index != k) continue;
    const int rank = SourceRank(Finput_files[ist->file_index], ist->st);
    if (rank > best) {
      best = rank;
      found = j;
    }
  }
  // 2. any stream of that type, taken or not: the last one, a decodable one before any other
  if (found < 0 && Fopt_programid == 0 && !FJoinMode) {
    bool decodable = false;
    for (int j = 0; j < S.nb_istreams(); ++j) {
      TAVInputStream* ist = S.ist_table[j];
      if (ist->st->discard == AVDISCARD_ALL || StreamType(ist->st) != type) continue;
      const bool sound = HasDecodableParameters(ist->st->codecpar);
      if (sound || !decodable) found = j;
      decodable = decodable || sound;
    }
  }
  // 3.
  if (found < 0) {
    AVFormatContext* os = Foutput_files[ost->file_index];
    ff::av_dump_format(os, ost->file_index, os->url, 1);
    throw FFmpegException(FormatText("Could not find input stream matching output stream #%d.%d (%s)", ost->file_index,
                                     ost->index, CodecTypeName(type).c_str()));
  }
  ost->source_index = found;
}

// ---- stream parameters -----------------------------------------------------------------------------

void TCustomFFmpeg::SetupStreamParameters(TTranscodeState& S) {
  for (int i = 0; i < S.nb_ostreams(); ++i) {
    TAVOutputStream* ost = S.ost_table[i];
    TAVInputStream* ist = S.ist_table[ost->source_index];
    const AVCodecParameters* ipar = ist->st->codecpar;
    // In join mode every block feeds the same FFmpeg stream; its parameters come from block 0.
    const bool firstBlock = !FJoinMode || i < S.block_size;

    // 1. stream tags, without overwriting those the options set
    if (firstBlock) ff::av_dict_copy(&ost->st->metadata, ist->st->metadata, AV_DICT_DONT_OVERWRITE);
    // 2. An encoded cover is an ordinary video of the output (muxers take an attached picture only as
    //    one still picture of its own codec).
    if (firstBlock) {
      ost->st->disposition = ist->st->disposition;
      if (!ost->stream_copy) ost->st->disposition &= ~AV_DISPOSITION_ATTACHED_PIC;
    }
    if (ost->enc_ctx != nullptr && !ost->stream_copy) {
      ost->enc_ctx->bits_per_raw_sample = ipar->bits_per_raw_sample;
      ost->enc_ctx->chroma_sample_location = ipar->chroma_location;
    }
    // 3.
    if (ost->stream_copy)
      SetupStreamCopy(S, ost, ist);
    else
      SetupStreamEncoding(S, i);
    // 4.
    if (OutputType(ost) == AVMEDIA_TYPE_VIDEO) {
      std::int64_t w = ost->stream_copy ? ost->st->codecpar->width : (ost->enc_ctx != nullptr ? ost->enc_ctx->width : 0);
      std::int64_t h = ost->stream_copy ? ost->st->codecpar->height : (ost->enc_ctx != nullptr ? ost->enc_ctx->height : 0);
      std::int64_t need = w * h * 6 + 200;
      if (need > Fbit_buffer_size && need <= INT_MAX) Fbit_buffer_size = static_cast<int>(need);
    }
  }
  // The encoders of this library generation hand out their own packets: no shared output buffer is
  // made; Fbit_buffer_size still tells how large an encoded picture may get.
}

void TCustomFFmpeg::SetupStreamCopy(TTranscodeState& S, TAVOutputStream* ost, TAVInputStream* ist) {
  const AVCodecParameters* ipar = ist->st->codecpar;
  AVCodecParameters* par = ost->st->codecpar;
  AVFormatContext* os = Foutput_files[ost->file_index];

  // 1.
  if (ipar->extradata_size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
    throw FFmpegException("icodec.extradata_size is invalid (too large)");

  // 6. (checked first: nothing is changed for a refused copy) what copying cannot do
  const AVMediaType type = ipar->codec_type;
  if (type == AVMEDIA_TYPE_VIDEO) {
    if (FOnCustomHook) throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
    if (Fusing_vhook) throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
    if (!PostHooks().Empty())
      throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
  } else if (type == AVMEDIA_TYPE_AUDIO) {
    if (Faudio_volume != 256) throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
  } else if (type != AVMEDIA_TYPE_SUBTITLE && type != AVMEDIA_TYPE_DATA && type != AVMEDIA_TYPE_ATTACHMENT) {
    throw FFmpegException("invalid codec_type of output stream");
  }

  // In join mode the later blocks copy into the stream that block 0 has set up.
  bool blockZero = true;
  if (FJoinMode) {
    for (int j = S.block_size; j < S.nb_ostreams(); ++j)
      if (S.ost_table[j] == ost) blockZero = false;
  }
  if (!blockZero) {
    ost->mux_timebase = S.ost_table[ost->index]->mux_timebase;
    return;
  }

  // 2. - 4. codec, tag, bit rate, extradata, and the picture or sound parameters
  const std::uint32_t askedTag = ost->enc_ctx != nullptr ? ost->enc_ctx->codec_tag : par->codec_tag;
  const AVRational askedAspect = ost->st->sample_aspect_ratio;
  int ret = ff::avcodec_parameters_copy(par, ipar);
  if (ret < 0) throw FFmpegException("av_mallocz fail");
  par->codec_tag = askedTag;
  if (par->codec_tag == 0) {
    const AVCodecTag* const* table = os->oformat->codec_tag;
    if (table == nullptr || ff::av_codec_get_id(table, ipar->codec_tag) == par->codec_id ||
        ff::av_codec_get_tag(table, ipar->codec_id) == 0)
      par->codec_tag = ipar->codec_tag;
  }
  if (type == AVMEDIA_TYPE_AUDIO) {
    if ((par->block_align == 1 && par->codec_id == AV_CODEC_ID_MP3) || par->codec_id == AV_CODEC_ID_AC3)
      par->block_align = 0;
  } else if (type == AVMEDIA_TYPE_VIDEO) {
    // An aspect given by the options wins; else the input's.
    if (askedAspect.num > 0 && askedAspect.den > 0 && Fframe_aspect_ratio != 0.0f) {
      ost->st->sample_aspect_ratio = askedAspect;
      par->sample_aspect_ratio = askedAspect;
    } else {
      ost->st->sample_aspect_ratio = ist->st->sample_aspect_ratio;
    }
    // Copied pictures stay as they were stored: they keep the display matrix that turns them upright.
    std::size_t size = 0;
    const std::uint8_t* matrix = ff::av_stream_get_side_data(ist->st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix != nullptr && size > 0) {
      std::uint8_t* copy = ff::av_stream_new_side_data(ost->st, AV_PKT_DATA_DISPLAYMATRIX, size);
      if (copy == nullptr) throw FFmpegException("av_stream_new_side_data fail");
      std::memcpy(copy, matrix, size);
    }
  }

  // 5. time base: the input stream's, or for muxers that want a constant rate the codec's frame
  //    duration (the library's own rule for stream copy)
  ret = ff::avformat_transfer_internal_stream_timing_info(os->oformat, ost->st, ist->st, AVFMT_TBCF_AUTO);
  if (ret < 0) throw FFmpegException(FormatAVError("avformat_transfer_internal_stream_timing_info", ret));
  AVRational tb = ff::av_stream_get_codec_timebase(ost->st);
  if (tb.num <= 0 || tb.den <= 0) tb = ist->st->time_base;
  ff::av_reduce(&tb.num, &tb.den, tb.num, tb.den, INT_MAX);
  ost->st->time_base = tb;
  ost->mux_timebase = tb;
  ost->st->avg_frame_rate = ist->st->avg_frame_rate;
  ost->st->r_frame_rate = ist->st->r_frame_rate;
  if (ost->st->duration <= 0 && ist->st->duration > 0)
    ost->st->duration = ff::av_rescale_q(ist->st->duration, ist->st->time_base, tb);
}

void TCustomFFmpeg::SetupStreamEncoding(TTranscodeState& S, int i) {
  TAVOutputStream* ost = S.ost_table[i];
  TAVInputStream* ist = S.ist_table[ost->source_index];
  AVCodecContext* codec = ost->enc_ctx;
  const AVCodecParameters* ipar = ist->st->codecpar;
  const AVMediaType type = OutputType(ost);
  if (codec == nullptr) throw FFmpegException("invalid codec_type of output stream");
  // A damaged header can leave the source without a format, size, rate or channel count; libswscale and
  // libswresample end the process on such values instead of refusing them.
  if (!HasDecodableParameters(ipar))
    throw FFmpegException(FormatText("Cannot determine format of input stream %d:%d", ist->file_index, ist->index));

  switch (type) {
    case AVMEDIA_TYPE_AUDIO:
      ost->audio_resample = (codec->sample_rate != ipar->sample_rate || Faudio_sync_method > 1) ? 1 : 0;
      ist->decoding_needed = 1;
      ost->encoding_needed = 1;
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      // Picture subtitles are drawn on the input's canvas.
      if (codec->width == 0 && codec->height == 0) {
        codec->width = ipar->width;
        codec->height = ipar->height;
      }
      ist->decoding_needed = 1;
      ost->encoding_needed = 1;
      break;
    case AVMEDIA_TYPE_VIDEO: {
      const int top = Fframe_topBand, bottom = Fframe_bottomBand, left = Fframe_leftBand, right = Fframe_rightBand;
      // 1.
      if (codec->pix_fmt == AV_PIX_FMT_NONE) throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
      // Pictures stored turned (a display matrix) are turned upright by the filter graph first: the
      // bands and the output's size are those of the upright picture.
      const TUprightTurn turn = UprightTurnOf(ist->st);
      int uprightWidth = ipar->width, uprightHeight = ipar->height;
      turn.UprightSize(uprightWidth, uprightHeight);
      const bool filtered = FEnableFilter || !turn.Empty();
      const int srcWidth = uprightWidth - left - right;
      const int srcHeight = uprightHeight - top - bottom;
      const AVPixelFormat srcFormat = static_cast<AVPixelFormat>(ipar->format);
      if (srcWidth <= 0 || srcHeight <= 0 || codec->width <= 0 || codec->height <= 0)
        throw FFmpegException(FormatText("Invalid picture size %dx%d -> %dx%d for input stream %d:%d", srcWidth,
                                         srcHeight, codec->width, codec->height, ist->file_index, ist->index));
      // 2., 3.
      ost->video_crop = (top + bottom + left + right) != 0 ? 1 : 0;
      ost->video_resample =
          (srcWidth != codec->width || srcHeight != codec->height || srcFormat != codec->pix_fmt) ? 1 : 0;
      // 4.
      if (ost->video_crop != 0) {
        ost->topBand = ost->original_topBand = top;
        ost->bottomBand = ost->original_bottomBand = bottom;
        ost->leftBand = ost->original_leftBand = left;
        ost->rightBand = ost->original_rightBand = right;
      }
      // 5. the scaler, for the paths that scale without a filter graph
      if (ost->video_resample != 0) {
        ost->pict_tmp.reset(ff::av_frame_alloc());
        if (!ost->pict_tmp) throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        ost->pict_tmp->format = codec->pix_fmt;
        ost->pict_tmp->width = codec->width;
        ost->pict_tmp->height = codec->height;
        if (ff::av_frame_get_buffer(ost->pict_tmp.get(), 0) < 0)
          throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        Fsws_flags = static_cast<unsigned>(FFOptionsSwsFlags(FOptions));
        if (!filtered) {
          ost->img_resample_ctx.reset(ff::sws_getContext(srcWidth, srcHeight, srcFormat, codec->width, codec->height,
                                                         codec->pix_fmt, static_cast<int>(Fsws_flags), nullptr,
                                                         nullptr, nullptr));
          if (!ost->img_resample_ctx) throw FFmpegException("Cannot get resampling context");
        }
        codec->bits_per_raw_sample = 0;
      }
      // The size the crop bands were given for; a change of the pictures' size rescales them.
      ost->original_height = uprightHeight;
      ost->original_width = uprightWidth;
      // 6.
      ost->resample_height = srcHeight;
      ost->resample_width = srcWidth;
      ost->resample_pix_fmt = srcFormat;
      ost->encoding_needed = 1;
      ist->decoding_needed = 1;
      // 7.
      FLastErrMsg.clear();
      if (filtered && ConfigureFilters(ist, ost) != 0) {
        FLastErrMsg = FLastErrMsg.empty() ? std::string("Error opening filters!") : "Error opening filters: " + FLastErrMsg;
        throw FFmpegException(FLastErrMsg);
      }
      break;
    }
    default:
      throw FFmpegException("invalid codec_type of output stream");
  }

  // Two-pass log files belong to the encoder; in join mode block 0's record keeps it for all blocks.
  const bool firstBlock = !FJoinMode || i < S.block_size;
  if (firstBlock && ost->encoding_needed != 0 && (codec->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) != 0)
    OpenPassLogFile(ost, i);
}

void TCustomFFmpeg::OpenPassLogFile(TAVOutputStream* ost, int i) {
  AVCodecContext* codec = ost->enc_ctx;
  std::string name = (Fpass_logfilename_prefix.empty() ? std::string("ffmpeg2pass") : Fpass_logfilename_prefix) +
                     "-" + std::to_string(i) + ".log";
  if (name.size() > 1023) name.resize(1023);

  // The x264 library keeps its statistics itself, in the file its "stats" option names. The file is
  // still made (pass 1) or read (pass 2) here first, so that every encoder fails the same way.
  const AVCodec* encoder = ost->encoder;
  const bool ownStatistics = encoder != nullptr && std::string(encoder->name) == "libx264";
  if (ownStatistics && codec->priv_data != nullptr) ff::av_opt_set(codec->priv_data, "stats", name.c_str(), 0);

  if ((codec->flags & AV_CODEC_FLAG_PASS1) != 0) {
    std::FILE* file = crt::fopen(name.c_str(), "wb");
    if (file == nullptr) throw FFmpegException(FormatText("Cannot write log file %s for pass-1 encoding", name.c_str()));
    ost->logfile.reset(file);
    // The library writes the file itself (it renames its own work file into place at the end).
    if (ownStatistics) ost->logfile.reset();
    return;
  }
  std::string contents;
  int ret = ReadFileToBuffer(name, contents);
  if (ret == AVERROR(ENOMEM))
    throw FFmpegException(FormatText("Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
  if (ret != 0) throw FFmpegException(FormatText("Cannot read file: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
  ff::av_freep(&codec->stats_in);
  codec->stats_in = ff::av_strdup(contents.c_str());
  if (codec->stats_in == nullptr)
    throw FFmpegException(FormatText("Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
}

// ---- working state ---------------------------------------------------------------------------------

void TCustomFFmpeg::ResetNoPacket(TTranscodeState& S) {
  std::fill(S.no_packet.begin(), S.no_packet.end(), 0);
  S.no_packet_count = 0;
}

void TCustomFFmpeg::FreeTranscodeTables(TTranscodeState& S) noexcept {
  S.input_files.clear();
  for (TAVInputStream*& ist : S.ist_table) {
    delete ist;
    ist = nullptr;
  }
  S.ist_table.clear();
  for (TAVOutputStream*& ost : S.ost_table) {
    delete ost;
    ost = nullptr;
  }
  S.ost_table.clear();
  S.block_size = 0;
}
