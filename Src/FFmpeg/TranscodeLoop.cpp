// The transcoding run: the set-up steps in order, the main loop over the input packets with its timing
// corrections and limits, join mode's passage from one input to the next, and the end of the run.
// Conversion thread (or the caller's thread for an inline run).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/TranscodeUtils.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"

namespace {

AVMediaType TypeOf(const TAVOutputStream* AOst) {
  if (AOst->enc_ctx != nullptr && AOst->enc_ctx->codec_type != AVMEDIA_TYPE_UNKNOWN) return AOst->enc_ctx->codec_type;
  return AOst->st->codecpar->codec_type;
}

// The frame limit of a stream's kind reached (video, audio, data and subtitle have limits).
bool AtFrameLimit(const TAVOutputStream* AOst, const std::array<int, 4>& AMaxFrames) {
  const int type = TypeOf(AOst);
  return type >= 0 && type < 4 && AOst->frame_number >= AMaxFrames[type];
}

// How far behind the reading of its file a stream's latest packet may lie while the stream still counts
// as running: the demuxers hand out the packets of a file's streams in time order to within about a
// second (a mov file within a second by position, a transport stream as its buffers allow). A stream
// further behind has ended, or pauses, and no longer holds the progress time back.
constexpr std::int64_t kEndedStreamLag = 3 * AV_TIME_BASE;  // microseconds

// The reading time of a packet whose times are corrected (offset, scale, jumps): its dts, else its pts,
// in microseconds; AV_NOPTS_VALUE when it has neither.
std::int64_t ReadTimeOfPacket(const AVPacket* APacket, AVRational ATimeBase) {
  const std::int64_t when = APacket->dts != AV_NOPTS_VALUE ? APacket->dts : APacket->pts;
  return when == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(when, ATimeBase, AV_TIME_BASE_Q);
}

// Notes how far reading has come in AStream and its file AFile, from a packet of AStream that is used.
// Only audio and video count (subtitle and data streams are sparse); a cover is no part of the timeline.
void NoteReadTime(TAVInputFile& AFile, TAVInputStream& AStream, const AVPacket* APacket) {
  const AVMediaType type = AStream.st->codecpar->codec_type;
  if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) || AStream.attached_picture) return;
  const std::int64_t when = ReadTimeOfPacket(APacket, AStream.st->time_base);
  if (when == AV_NOPTS_VALUE) return;
  if (AStream.read_time == AV_NOPTS_VALUE || when > AStream.read_time) AStream.read_time = when;
  if (AFile.read_time == AV_NOPTS_VALUE || when > AFile.read_time) AFile.read_time = when;
}

// Whether the input gives AStream of AFile nothing now: the file has ended or not begun (a later input of
// a join), the stream is past the recording time, it has not begun (a stream that starts late holds
// nothing back before its first packet), or the file's reading has gone on more than kEndedStreamLag past
// the stream's latest packet.
bool SourceHasEnded(const TAVInputFile& AFile, const TAVInputStream& AStream) {
  if (AFile.eof_reached != 0 || AStream.is_past_recording_time != 0) return true;
  if (AFile.read_time == AV_NOPTS_VALUE || AStream.read_time == AV_NOPTS_VALUE) return true;
  return AFile.read_time - AStream.read_time > kEndedStreamLag;
}

// Sets source_ended of every output stream for the coming progress report.
void MarkEndedSources(TTranscodeState& S) {
  for (TAVOutputStream* ost : S.ost_table) {
    const TAVInputStream* ist = S.ist_table[ost->source_index];
    ost->source_ended = SourceHasEnded(S.input_files[ist->file_index], *ist);
  }
}

// Whether AStream's packets can tell where the file's time line jumps (TTimeLine::Watch): its sound
// as an output takes it, and its moving pictures (not a cover), also where no output uses them, as
// long as the demuxer reads them.
bool WatchableOnTimeLine(const TAVInputStream& AStream) {
  return TTimeLine::Tells(AStream.st) && !AStream.attached_picture && AStream.st->discard != AVDISCARD_ALL &&
         (AStream.st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO || AStream.discard == 0);
}

}  // namespace

void TCustomFFmpeg::Transcode() {
  TTranscodeState S;
  try {
    InitInputTables(S);
    InitOutputTable(S);
    // The encoders open before the decoders, except the decoder of a subtitle that is encoded: a text
    // subtitle encoder takes its decoder's style header, which the decoder makes when it opens.
    OpenSubtitleHeaderDecoders(S);
    OpenEncoders(S);
    OpenDecoders(S);
    InitInputTimestamps(S);
    CopyFileMetadata(S);
    CopyChapters(S);
    InitBitstreamFilters(S);
    OpenOutputIO();
    WriteHeaders(S);
    DumpStreamMapping(S);
    RunLoop(S);
    EndOfRun(S);
  } catch (...) {
    // The codec lists point at the records: close and unlist before the records go.
    CloseEncoders(FEncoderList);
    CloseDecoders(FDecoderList);
    FreeTranscodeTables(S);
    throw;
  }
}

// ---- the loop --------------------------------------------------------------------------------------

void TCustomFFmpeg::WatchTimeLines(TTranscodeState& S) {
  for (int f = 0; f < static_cast<int>(S.input_files.size()); ++f) {
    TAVInputFile& file = S.input_files[f];
    file.time_line.Open(Finput_files[f]);
    file.time_line.SetJumpThreshold(Fdts_delta_threshold);
    // One sound and one stream of moving pictures, as the player watches what it plays: the first of
    // each kind the outputs take, else the first moving pictures the demuxer reads.
    int sound = -1, pictures = -1, picturesRead = -1;
    for (int k = 0; k < file.nb_streams; ++k) {
      TAVInputStream& ist = *S.ist_table[file.ist_index + k];
      ist.input_length = &file.time_line.Length();
      if (!WatchableOnTimeLine(ist)) continue;
      if (ist.st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (sound < 0) sound = ist.index;
      } else if (ist.discard == 0) {
        if (pictures < 0) pictures = ist.index;
      } else if (picturesRead < 0) {
        picturesRead = ist.index;
      }
    }
    file.time_line.Watch(sound, pictures >= 0 ? pictures : picturesRead);
    file.time_line.Restart();
  }
}

void TCustomFFmpeg::ShiftAcrossJumps(const TAVInputStream& AStream, AVPacket* APkt, const TTimeLine::TPlace& APlace) {
  if (Fcopy_ts || APlace.Shift == 0) return;
  // (Reported in microseconds as far as 64 bits hold them.)
  const auto micro = [](double ASeconds) {
    return static_cast<std::int64_t>(std::llround(std::clamp(ASeconds * AV_TIME_BASE, -4.6e18, 4.6e18)));
  };
  if (APlace.Jumped != 0 && Fverbose > 2)
    DefaultLogger()->LogF(this, llVerbose, "timestamp discontinuity %lld, new offset= %lld",
                          static_cast<long long>(micro(APlace.Jumped)),
                          static_cast<long long>(Finput_files_ts_offset[AStream.file_index] - micro(APlace.Shift)));
  TTimeLine::MoveOntoTheLine(AStream.st, APkt, APlace.Shift);
}

void TCustomFFmpeg::RunLoop(TTranscodeState& S) {
  Ftimer_start = ff::av_gettime();
  S.last_report_time = Ftimer_start;
  FReportedTime = 0.0;
  S.file_index = 0;
  S.join_block = 0;
  ResetNoPacket(S);
  S.read_packet.reset(ff::av_packet_alloc());
  if (!S.read_packet) throw FFmpegException("av_packet_alloc fail");
  AVPacket* pkt = S.read_packet.get();
  WatchTimeLines(S);

  while (!FBroken) {
    if (!PausePoint()) break;

    // 1. which input to read
    int file_index = -1;
    if (!FJoinMode) {
      double ipts_min = 1e100, opts_min = 1e100;
      for (TAVOutputStream* ost : S.ost_table) {
        const TAVInputStream* ist = S.ist_table[ost->source_index];
        if (ist->is_past_recording_time != 0 || S.no_packet[ist->file_index] != 0) continue;
        if (S.input_files[ist->file_index].eof_reached == 0) {
          const double ipts = static_cast<double>(ist->pts);
          const double opts = OutputTime(ost);
          if (ipts < ipts_min) {
            ipts_min = ipts;
            if (Finput_sync) file_index = ist->file_index;
          }
          if (opts < opts_min) {
            opts_min = opts;
            if (!Finput_sync) file_index = ist->file_index;
          }
        }
        if (AtFrameLimit(ost, Fmax_frames)) {
          file_index = -1;
          break;
        }
      }
    } else {
      file_index = S.join_block;
      const int first = S.join_block * S.block_size;
      for (int j = first; j < first + S.block_size && j < S.nb_ostreams(); ++j)
        if (AtFrameLimit(S.ost_table[j], Fmax_frames)) file_index = -1;
    }
    if (file_index < 0) {
      if (FJoinMode || S.no_packet_count == 0) break;
      ResetNoPacket(S);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    S.file_index = file_index;

    // 2. size limit
    if (Flimit_filesize != 0 && Foutput_files[0]->pb != nullptr &&
        ff::avio_seek(Foutput_files[0]->pb, 0, SEEK_CUR) > Flimit_filesize) {
      S.size_limit_reached = true;
      break;
    }

    // 3. read
    AVFormatContext* is = Finput_files[file_index];
    int ret = ff::av_read_frame(is, pkt);
    if (ret == AVERROR(EAGAIN)) {
      if (!FJoinMode) {
        S.no_packet[file_index] = 1;
        S.no_packet_count += 1;
      }
      continue;
    }
    if (ret < 0) {
      if (ret != AVERROR_EOF) {
        // Not the end of the input: what was read is still finished properly, but the run has failed.
        std::string message = FormatAVError(FormatText("Error while reading input file #%d", file_index), ret);
        DefaultLogger()->Log(this, llError, message);
        if (!S.read_failed) {
          S.read_failed = true;
          S.read_error = message;
        }
      }
      S.input_files[file_index].eof_reached = 1;
      if (!FJoinMode) {
        if (Fopt_shortest) break;
        continue;
      }
      if (!EndOfJoinInput(S, file_index)) break;
      continue;
    }
    struct Unref {
      AVPacket* p;
      ~Unref() { ff::av_packet_unref(p); }
    } unref{pkt};

    // 4.
    ResetNoPacket(S);
    TAVInputFile& file = S.input_files[file_index];
    if (Fdo_pkt_dump && pkt->stream_index >= 0 && pkt->stream_index < static_cast<int>(is->nb_streams))
      ff::av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, pkt, Fdo_hex_dump ? 1 : 0, is->streams[pkt->stream_index]);

    // 5. packets of streams nobody uses (or that appeared later) are dropped
    bool use = pkt->stream_index >= 0 && pkt->stream_index < file.nb_streams;
    const int ist_index = use ? file.ist_index + pkt->stream_index : -1;
    TAVInputStream* ist = use ? S.ist_table[ist_index] : nullptr;
    // The file's time line follows the packets of every stream, also of pictures no output uses.
    const TTimeLine::TPlace place = ist != nullptr ? file.time_line.NotePacket(ist->st, pkt) : TTimeLine::TPlace{};
    TTimeLine::LeaveOutStampsItCannotHold(pkt, place);
    if (ist != nullptr && ist->discard != 0) use = false;

    if (use) {
      const AVRational tb = ist->st->time_base;
      // 6. offset
      const std::int64_t offset = ff::av_rescale_q(Finput_files_ts_offset[ist->file_index], AV_TIME_BASE_Q, tb);
      if (pkt->dts != AV_NOPTS_VALUE) pkt->dts += offset;
      if (pkt->pts != AV_NOPTS_VALUE) pkt->pts += offset;
      // 7. scale
      if (pkt->stream_index < kMaxStreams) {
        const double scale = Finput_files_ts_scale[file_index][pkt->stream_index];
        if (scale != 0.0) {
          if (pkt->pts != AV_NOPTS_VALUE) pkt->pts = transcode::RoundHalfEven(static_cast<double>(pkt->pts) * scale);
          if (pkt->dts != AV_NOPTS_VALUE) pkt->dts = transcode::RoundHalfEven(static_cast<double>(pkt->dts) * scale);
        }
      }
      // 8. jumps of the time stamps (closed) and holes (kept at their time)
      ShiftAcrossJumps(*ist, pkt, place);
      // 9. recording time (a packet without pts is judged by its dts)
      const std::int64_t when = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      if (Frecording_time != INT64_MAX && when != AV_NOPTS_VALUE &&
          ff::av_compare_ts(when, tb, Frecording_time + Fstart_time, AV_TIME_BASE_Q) >= 0) {
        ist->is_past_recording_time = 1;
        use = false;
      }
      if (use) NoteReadTime(file, *ist, pkt);
    }

    // 10.
    if (use && OutputPacket(S, ist, ist_index, pkt) < 0) {
      std::string message = FormatText("Error while decoding stream #%d.%d (%s)", ist->file_index, ist->index,
                                       CodecTypeName(ist->st->codecpar->codec_type).c_str());
      if (Fexit_on_error) throw FFmpegException(message);
      if (Fverbose >= 0) DefaultLogger()->Log(this, llVerbose, message);
      continue;
    }
    // A cover keeps up with its file's sound.
    if (use && !ist->attached_picture) ShowCovers(S, file_index);

    // 11. progress
    const std::int64_t now = ff::av_gettime();
    if (now - S.last_report_time > ReportInterval) {
      S.last_report_time = now;
      MarkEndedSources(S);
      PrintReport(Foutput_files.data(), S.ost_table.data(), S.nb_ostreams(), S.file_index, false);
    }
  }
}

// ---- join mode: from one input to the next ----------------------------------------------------------

bool TCustomFFmpeg::EndOfJoinInput(TTranscodeState& S, int k) {
  const bool last = k >= Fnb_input_files - 1;
  // 1. drain this input's decoders
  for (int j = 0; j < S.nb_istreams(); ++j) {
    TAVInputStream* ist = S.ist_table[j];
    if (ist->file_index != k || ist->decoding_needed == 0) continue;
    if (OutputPacket(S, ist, j, nullptr) < 0 && Fverbose >= 0)
      DefaultLogger()->LogF(this, llVerbose, "Error while decoding stream #%d.%d (%s)", ist->file_index, ist->index,
                            CodecTypeName(ist->st->codecpar->codec_type).c_str());
    if (ist->dec_ctx != nullptr) ff::avcodec_flush_buffers(ist->dec_ctx);
    ist->decoder_flushed = 1;
  }
  // The sound held to be placed by the stamps after it goes out with this input's sound.
  const int block = k * S.block_size;
  for (int j = block; j < block + S.block_size && j < S.nb_ostreams(); ++j) {
    TAVOutputStream* ost = S.ost_table[j];
    if (ost->encoding_needed != 0 && TypeOf(ost) == AVMEDIA_TYPE_AUDIO) PlaceHeldSound(Foutput_files[ost->file_index], ost, true);
  }
  // The covers stand to the end of the sound, the last pictures for their time. The encoders keep
  // running into the next input; only after the last one are they drained.
  ShowCovers(S, k);
  SetPictureHolds(S, k);
  if (last) {
    for (int j = 0; j < S.nb_istreams(); ++j)
      if (S.ist_table[j]->file_index == k && S.ist_table[j]->decoding_needed != 0) FlushEncoders(S, j);
    return false;
  }
  for (TAVOutputStream* ost : S.ost_table)
    if (ost->hold_until != AV_NOPTS_VALUE) HoldLastPicture(Foutput_files[ost->file_index], ost);

  // 4., 5. the next block carries on where this one stopped
  const int first = k * S.block_size;
  double dur = 0.0;
  for (int j = first; j < first + S.block_size && j + S.block_size < S.nb_ostreams(); ++j) {
    TAVOutputStream* ost = S.ost_table[j];
    dur = std::max(dur, OutputTime(ost));
    ost->show_fps = 0;
  }
  for (int j = first; j < first + S.block_size && j + S.block_size < S.nb_ostreams(); ++j) {
    TAVOutputStream* ost = S.ost_table[j];
    // The samples this input's resampler still holds belong before the next input's: into the FIFO,
    // which moves on with the running state.
    if (ost->encoding_needed != 0 && ost->swr && TypeOf(ost) == AVMEDIA_TYPE_AUDIO) {
      ConvertAudioIntoFifo(ost, nullptr, 0);
      ost->swr.reset();
    }
    TOutputStreamState& from = *ost;
    TOutputStreamState& to = *S.ost_table[j + S.block_size];
    to = std::move(from);
    // The finished record keeps nothing of the stream's running state (the report and the loop read
    // the time of every record).
    from = TOutputStreamState{};
  }
  // 7.
  Finput_files_ts_offset[k + 1] += transcode::RoundHalfEven(dur * 1000000.0);
  S.join_block = k + 1;
  S.file_index = k + 1;
  return true;
}

// ---- the end of the run ------------------------------------------------------------------------------

void TCustomFFmpeg::EndOfRun(TTranscodeState& S) {
  // 1. the decoders not drained yet; then the covers stand to the end of their file's sound and the last
  //    pictures are held for their time while the encoders those decoders feed are drained
  std::vector<int> drained;
  for (int j = 0; j < S.nb_istreams(); ++j) {
    TAVInputStream* ist = S.ist_table[j];
    if (ist->decoding_needed == 0 || ist->decoder_flushed == 1) continue;
    PausePoint();  // a stop still drains; the result only says whether one was asked
    if (OutputPacket(S, ist, j, nullptr) < 0 && Fverbose >= 0)
      DefaultLogger()->LogF(this, llVerbose, "Error while decoding stream #%d.%d (%s)", ist->file_index, ist->index,
                            CodecTypeName(ist->st->codecpar->codec_type).c_str());
    drained.push_back(j);
  }
  if (!FJoinMode) {
    for (int f = 0; f < Fnb_input_files && !drained.empty(); ++f) {
      ShowCovers(S, f);
      SetPictureHolds(S, f);
    }
    for (int j : drained) FlushEncoders(S, j);
  } else {
    // The block being read holds the encoders' running state.
    const int block = std::min(std::max(S.join_block, 0), std::max(Fnb_input_files - 1, 0));
    SetPictureHolds(S, block);
    const int first = block * S.block_size;
    for (int j = first; j < first + S.block_size && j < S.nb_ostreams(); ++j) {
      TAVOutputStream* ost = S.ost_table[j];
      if (ost->encoding_needed == 0 || ost->encoder_flushed) continue;
      ost->encoder_flushed = true;
      FlushEncoder(Foutput_files[ost->file_index], ost);
    }
  }

  // 2. trailers
  PausePoint();
  std::string trailerError;
  const int count = FJoinMode ? std::min(1, Fnb_output_files) : Fnb_output_files;
  for (int i = 0; i < count; ++i) {
    int ret = ff::av_write_trailer(Foutput_files[i]);
    if (ret >= 0) {
      if (const POutputFileSetup& setup = Foutput_setups[i]) setup->TrailerWritten = true;
    }
    if (ret < 0 && trailerError.empty()) {
      trailerError = FormatAVError(FormatText("Could not write trailer for output file #%d", i), ret);
      DefaultLogger()->Log(this, llError, trailerError);
    }
  }

  // 3. - 6.
  PrintReport(Foutput_files.data(), S.ost_table.data(), S.nb_ostreams(), -1, true);
  CloseOutputEncoders(S);
  CloseInputDecoders(S);
  // An output that received no packet, or no picture in a video stream, holds not what the user asked
  // for: a failure, not a result.
  const std::string emptyOutput = FBroken ? std::string() : MissingContentText(count);
  if (!emptyOutput.empty()) DefaultLogger()->Log(this, llError, emptyOutput);
  // An output no longer under its name was written for nobody: on Linux the writes into a removed file
  // (or a file in a removed folder) all succeed.
  const std::string vanishedOutput = VanishedOutputText(count);
  if (!vanishedOutput.empty()) DefaultLogger()->Log(this, llError, vanishedOutput);
  FFinished = !FBroken && !S.read_failed && trailerError.empty() && vanishedOutput.empty() && emptyOutput.empty();
  const std::string failure = S.read_failed             ? S.read_error
                              : !trailerError.empty()   ? trailerError
                              : !vanishedOutput.empty() ? vanishedOutput
                                                        : emptyOutput;
  FreeTranscodeTables(S);
  // An input that broke off or an output that could not be finished fails the run, after everything
  // that was read has been written out.
  if (!failure.empty()) throw FFmpegException(failure);
}
