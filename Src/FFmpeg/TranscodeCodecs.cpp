// The later set-up steps of a run: opening the decoders and encoders under the process-wide codec lock,
// the first input times, file metadata and chapters, the bitstream filters, the headers and the stream
// mapping; and closing the codecs at the end. Conversion thread.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstring>

#include "Src/FFUtils.h"
#include "Src/FFmpeg/EncoderGlobals.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/TranscodeUtils.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/MyUtils.h"

namespace {

// Walks the linked list and compares record addresses, so an empty list simply gives false. The
// lists name the codecs that are open now; a record's encoding_needed or decoding_needed flag only
// says that one is wanted.
bool IsListed(PCodecItem AList, const void* AStream) {
  for (PCodecItem item = AList; item != nullptr; item = item->Next)
    if (item->st == AStream) return true;
  return false;
}

// The encoder's context is asked first because the stream's parameters are copied from it only
// after the encoder has opened. The stream's type answers for records without a context or with
// one of unknown type.
AVMediaType TypeOf(const TAVOutputStream* AOst) {
  if (AOst->enc_ctx != nullptr && AOst->enc_ctx->codec_type != AVMEDIA_TYPE_UNKNOWN) return AOst->enc_ctx->codec_type;
  return AOst->st->codecpar->codec_type;
}

// In join mode only the first block's records own their encoder.
int EncoderRecords(const TTranscodeState& S, bool AJoinMode) { return AJoinMode ? S.block_size : S.nb_ostreams(); }

}  // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The result must fit
// 64 bits, as the cast does no range check.
std::int64_t transcode::RoundHalfEven(double AValue) {
  double r = std::nearbyint(AValue);  // the default rounding mode: to nearest, ties to even
  return static_cast<std::int64_t>(r);
}

// ---- codecs ----------------------------------------------------------------------------------------

void TCustomFFmpeg::OpenDecoder(TTranscodeState& S, TAVInputStream* ist) {
  if (IsListed(FDecoderList, ist)) return;  // opened already (the source of a text subtitle)
  const AVCodecParameters* par = ist->st->codecpar;
  // A decoder chosen earlier for the stream wins; otherwise the library's default for the codec id
  // is taken.
  const AVCodec* decoder = ist->decoder != nullptr ? ist->decoder : ff::avcodec_find_decoder(par->codec_id);
  if (decoder == nullptr || ist->dec_ctx == nullptr) {
    DumpStreamMapping(S);
    std::string message = FormatText("Decoder (codec id %d) not found for input stream #%d.%d (%s)", par->codec_id,
                                     ist->file_index, ist->index, CodecTypeName(par->codec_type).c_str());
    DefaultLogger()->Log(this, llError, message);
    throw FFmpegException(message);
  }
  // Set before the decoder opens, since libavcodec reads packet times in this unit.
  ist->dec_ctx->pkt_timebase = ist->st->time_base;
  int ret = 0;
  {
    // The lock covers both the opening and the listing, so the list gains an entry only for a
    // decoder that did open. One that failed is never listed, and the closing code passes over it.
    platform::CriticalSectionGuard lock(AVCodecLock());
    ret = ff::avcodec_open2(ist->dec_ctx, decoder, nullptr);
    if (ret >= 0) AddCodecItem(FDecoderList, ist);
  }
  if (ret < 0) {
    DumpStreamMapping(S);
    std::string message = FormatText("Error while opening decoder for input stream #%d.%d (%s)", ist->file_index,
                                     ist->index, CodecTypeName(par->codec_type).c_str());
    // The log line carries the library's error text, while the exception carries the plain
    // message.
    DefaultLogger()->Log(this, llError, FormatAVError(message, ret));
    throw FFmpegException(message);
  }
  // One frame per decoder, allocated once. The decoder is already listed here, so if this throws,
  // the handler in Transcode still closes it.
  ist->decoded_frame.reset(ff::av_frame_alloc());
  if (!ist->decoded_frame) throw FFmpegException("av_frame_alloc fail");
}

// Runs after OpenSubtitleHeaderDecoders and OpenEncoders. Decoders opened for their subtitle
// header are found in FDecoderList by OpenDecoder and are not opened a second time.
void TCustomFFmpeg::OpenDecoders(TTranscodeState& S) {
  for (TAVInputStream* ist : S.ist_table)
    if (ist->decoding_needed != 0) OpenDecoder(S, ist);
}

// Must run before OpenEncoders, which copies subtitle_header from the decoder's context into the
// encoder's. Only the sources of encoded subtitles are opened here; the rest wait for
// OpenDecoders.
void TCustomFFmpeg::OpenSubtitleHeaderDecoders(TTranscodeState& S) {
  const int count = EncoderRecords(S, FJoinMode);
  for (int i = 0; i < count; ++i) {
    const TAVOutputStream* ost = S.ost_table[i];
    if (ost->encoding_needed == 0 || TypeOf(ost) != AVMEDIA_TYPE_SUBTITLE) continue;
    TAVInputStream* ist = S.ist_table[ost->source_index];
    if (ist->decoding_needed != 0) OpenDecoder(S, ist);
  }
}

void TCustomFFmpeg::OpenEncoders(TTranscodeState& S) {
  // With three joined inputs and a block size of 2 there are six records, but only records 0 and 1
  // have their encoders opened. EndOfJoinInput later hands the running state on from block to
  // block.
  const int count = EncoderRecords(S, FJoinMode);
  for (int i = 0; i < count; ++i) {
    TAVOutputStream* ost = S.ost_table[i];
    if (ost->encoding_needed == 0) continue;
    AVCodecContext* enc = ost->enc_ctx;
    const AVMediaType type = TypeOf(ost);
    // 1.
    const AVCodec* encoder = ost->encoder != nullptr ? ost->encoder : ff::avcodec_find_encoder(enc->codec_id);
    if (encoder == nullptr) {
      DumpStreamMapping(S);
      std::string message = FormatText("Encoder (codec id %d) not found for output stream #%d.%d (%s)", enc->codec_id,
                                       ost->file_index, ost->index, CodecTypeName(type).c_str());
      DefaultLogger()->Log(this, llError, message);
      throw FFmpegException(message);
    }
    // Kept in the record, so a default found by codec id is from now on treated like an encoder
    // that was chosen.
    ost->encoder = encoder;
    if (type == AVMEDIA_TYPE_SUBTITLE) {
      // Subtitle times travel in microseconds; text subtitles take the decoder's header (styles).
      enc->time_base = AVRational{1, AV_TIME_BASE};
      TAVInputStream* ist = S.ist_table[ost->source_index];
      // A header the encoder's context already has is kept, and a decoder without one leaves the
      // encoder without one too.
      if (ist->dec_ctx != nullptr && ist->dec_ctx->subtitle_header != nullptr && enc->subtitle_header == nullptr) {
        // The extra byte stays zero, because av_mallocz clears the block, so the header text is
        // terminated; subtitle_header_size does not count it. The buffer is a copy of its own,
        // independent of the decoder's life.
        enc->subtitle_header = static_cast<std::uint8_t*>(ff::av_mallocz(ist->dec_ctx->subtitle_header_size + 1));
        if (enc->subtitle_header == nullptr) throw FFmpegException("av_mallocz fail");
        std::memcpy(enc->subtitle_header, ist->dec_ctx->subtitle_header, ist->dec_ctx->subtitle_header_size);
        enc->subtitle_header_size = ist->dec_ctx->subtitle_header_size;
      }
    }
    // 2.
    int ret = 0;
    {
      platform::CriticalSectionGuard lock(AVCodecLock());
      // The context's id comes first; when it is AV_CODEC_ID_NONE, the id of the encoder found
      // above stands in.
      ost->codec_id = enc->codec_id != AV_CODEC_ID_NONE ? enc->codec_id : encoder->id;
      // Declared after the lock and therefore destroyed before it, so this guard is both taken and
      // released while the codec lock is held.
      encoder_globals::TOpenGuard tables(encoder);
      ret = ff::avcodec_open2(enc, encoder, nullptr);
      // Only an opened encoder is listed. CloseOutputEncoders relies on this to skip records whose
      // encoder never opened.
      if (ret >= 0) AddCodecItem(FEncoderList, ost);
    }
    if (ret < 0) {
      DumpStreamMapping(S);
      std::string message = FormatText(
          "Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect parameters such as "
          "bit_rate, rate, width or height. Please check error log message to find out more detail information.",
          ost->file_index, ost->index, CodecTypeName(type).c_str());
      // Two lines are logged: the encoder's name with the library's own error, then the longer
      // message that the exception also carries.
      DefaultLogger()->Log(this, llError, FormatAVError(encoder->name, ret));
      DefaultLogger()->Log(this, llError, message);
      throw FFmpegException(message);
    }
    // The stream takes the opened encoder's parameters (extradata, frame size, delay...).
    ret = ff::avcodec_parameters_from_context(ost->st->codecpar, enc);
    if (ret < 0) throw FFmpegException(FormatAVError("avcodec_parameters_from_context", ret));
    // The encoder's stream-wide side data (its buffer and rate figures) goes to the stream: the MPEG-PS
    // muxer sizes its buffers and its mux rate from it, and from the nominal bit rate without it, which
    // leaves too little room and stamps audio packs with the time of a later frame.
    for (int k = 0; k < enc->nb_coded_side_data; ++k) {
      const AVPacketSideData& sd = enc->coded_side_data[k];
      // The stream gets its own memory for each entry, so the data does not depend on the encoder
      // staying open.
      std::uint8_t* data = ff::av_stream_new_side_data(ost->st, sd.type, sd.size);
      if (data == nullptr) throw FFmpegException("av_stream_new_side_data fail");
      std::memcpy(data, sd.data, sd.size);
    }
    // The stream's time base is only a proposal, which the muxer may change when the header is
    // written. mux_timebase keeps the encoder's unit, and InitBitstreamFilters starts its chain
    // from it.
    ost->st->time_base = enc->time_base;
    ost->mux_timebase = enc->time_base;
    if (type == AVMEDIA_TYPE_VIDEO && enc->framerate.num > 0 && enc->framerate.den > 0)
      ost->st->avg_frame_rate = enc->framerate;
    // 3.
    Fextra_size += enc->extradata_size;
  }
}

// The closing on the normal path, called by EndOfRun after the trailers. A record is closed only
// while it is listed and is unlisted under the same lock, so a second call finds nothing to do.
// When a run fails, Transcode closes from the lists instead.
void TCustomFFmpeg::CloseOutputEncoders(TTranscodeState& S) {
  const int count = EncoderRecords(S, FJoinMode);
  for (int i = 0; i < count && i < S.nb_ostreams(); ++i) {
    TAVOutputStream* ost = S.ost_table[i];
    if (ost->encoding_needed == 0 || ost->enc_ctx == nullptr || !IsListed(FEncoderList, ost)) continue;
    // For an encoder, libavcodec leaves stats_in to the caller, so closing the codec would not
    // free it. av_freep also sets the pointer to null.
    ff::av_freep(&ost->enc_ctx->stats_in);
    platform::CriticalSectionGuard lock(AVCodecLock());
    ff::avcodec_close(ost->enc_ctx);
    RemoveCodecItem(FEncoderList, ost);
  }
}

// Goes through the streams of all inputs, in join mode too: decoders belong to their own input,
// unlike the encoders, which the blocks share.
void TCustomFFmpeg::CloseInputDecoders(TTranscodeState& S) {
  for (TAVInputStream* ist : S.ist_table) {
    if (ist->decoding_needed == 0 || ist->dec_ctx == nullptr || !IsListed(FDecoderList, ist)) continue;
    platform::CriticalSectionGuard lock(AVCodecLock());
    ff::avcodec_close(ist->dec_ctx);
    RemoveCodecItem(FDecoderList, ist);
  }
}

// ---- times, metadata, chapters ---------------------------------------------------------------------

void TCustomFFmpeg::InitInputTimestamps(TTranscodeState& S) {
  for (TAVInputStream* ist : S.ist_table) {
    const AVRational rate = ist->st->avg_frame_rate;
    const int delay = ist->st->codecpar->video_delay;
    // The clock starts early by the pictures the decoder holds back for reordering, in
    // microseconds. A delay of 2 at 25 frames per second gives 2 * 1000000 / 25 = 80000, so pts
    // starts at -80000. An unknown frame rate gives 0. RunLoop compares these times when it
    // chooses which input to read.
    ist->pts = rate.num != 0 && rate.den != 0 ? -transcode::RoundHalfEven(delay * 1000000.0 / av_q2d(rate)) : 0;
    ist->next_pts = AV_NOPTS_VALUE;
    ist->dts = ist->pts;
    ist->next_dts = AV_NOPTS_VALUE;
    ist->is_start = 1;
  }
}

// Must run before WriteHeaders, which writes the metadata out. Keys already present in the output
// win, so when several maps name the same output, the earlier map's value for a key stays.
void TCustomFFmpeg::CopyFileMetadata(TTranscodeState& S) {
  for (int i = 0; i < Fnb_meta_data_maps; ++i) {
    const TAVMetaDataMap& map = Fmeta_data_maps[i];
    std::string message;
    // Both indexes are checked before either is used. The output is tested first, so if both are
    // wrong the message names the output.
    if (map.out_file < 0 || map.out_file >= Fnb_output_files)
      message = FormatText("Invalid output file index %d map_meta_data(%d,%d)", map.out_file, map.out_file, map.in_file);
    else if (map.in_file < 0 || map.in_file >= Fnb_input_files)
      message = FormatText("Invalid input file index %d map_meta_data(%d,%d)", map.in_file, map.out_file, map.in_file);
    if (!message.empty()) {
      DumpStreamMapping(S);
      DefaultLogger()->Log(this, llError, message);
      throw FFmpegException(message);
    }
    // The muxers of this library generation convert the keys themselves.
    ff::av_dict_copy(&Foutput_files[map.out_file]->metadata, Finput_files[map.in_file]->metadata, AV_DICT_DONT_OVERWRITE);
  }
}

void TCustomFFmpeg::CopyChapters(TTranscodeState& S) {
  (void)S;
  if (FJoinMode) {
    // The inputs follow each other in the one output: each input's chapters once, moved to where that
    // input starts (the durations of the inputs before it, as far as they are known now).
    std::int64_t shift = 0;
    for (int i = 0; i < Fnb_input_files; ++i) {
      if (Finput_files[i]->nb_chapters > 0) CopyChaptersOf(i, 0, shift);
      // Two inputs of 10 s and 5 s put the second one's chapters at a shift of 10000000
      // microseconds. An input of unknown duration adds nothing, so the chapters after it are not
      // moved for it.
      if (Finput_files[i]->duration != AV_NOPTS_VALUE && Finput_files[i]->duration > 0) shift += Finput_files[i]->duration;
    }
    return;
  }
  // Without joining, every output receives the chapters of every input, appended in input order
  // and not shifted.
  for (int i = 0; i < Fnb_input_files; ++i) {
    if (Finput_files[i]->nb_chapters == 0) continue;
    for (int j = 0; j < Fnb_output_files; ++j) CopyChaptersOf(i, j, 0);
  }
}

// Cuts the chapters to the part of the input being converted and appends them to the output. The
// arithmetic is done in each chapter's own time base, which the copy keeps, so chapters of
// different units can stand side by side.
void TCustomFFmpeg::CopyChaptersOf(int AInput, int AOutput, std::int64_t AShift) {
  AVFormatContext* is = Finput_files[AInput];
  AVFormatContext* os = Foutput_files[AOutput];
  for (unsigned c = 0; c < is->nb_chapters; ++c) {
    const AVChapter* in = is->chapters[c];
    // 1.
    const std::int64_t ts_off =
        ff::av_rescale_q(Fstart_time - Finput_files_ts_offset[AInput] - AShift, AV_TIME_BASE_Q, in->time_base);
    // INT64_MAX means no limit and is passed on unscaled, so the test below is skipped and the
    // chapter's end is not cut.
    const std::int64_t rt =
        Frecording_time == INT64_MAX ? INT64_MAX : ff::av_rescale_q(Frecording_time, AV_TIME_BASE_Q, in->time_base);
    // 2.
    if (in->end < ts_off) continue;
    // Stops instead of skipping, which takes the chapters to be ordered by start: once one begins
    // past the limit, the later ones do too.
    if (rt != INT64_MAX && in->start > rt + ts_off) break;
    // 3.
    auto* out = static_cast<AVChapter*>(ff::av_mallocz(sizeof(AVChapter)));
    if (out == nullptr) throw FFmpegException("av_mallocz fail");
    out->id = in->id;
    out->time_base = in->time_base;
    // With a start time of 10 s, a recording time of 10 s, no offset or shift and a time base of
    // 1/1000, ts_off and rt are both 10000. A chapter from 8000 to 25000 becomes 0 to 10000. A
    // join shift of 10 s alone makes ts_off -10000 and moves a chapter from 0 to 5000 to 10000 to
    // 15000.
    out->start = std::max<std::int64_t>(0, in->start - ts_off);
    out->end = std::min(rt, in->end - ts_off);
    // Until it is hung into os->chapters the new chapter has no owner, so each failure path frees
    // its metadata and then the chapter itself.
    if (ff::av_dict_copy(&out->metadata, in->metadata, 0) < 0) {
      ff::av_dict_free(&out->metadata);
      ff::av_free(out);
      throw FFmpegException("av_mallocz fail");
    }
    // 4.
    void* grown = ff::av_realloc(os->chapters, sizeof(AVChapter*) * (os->nb_chapters + 1));
    // A failed av_realloc leaves the old array intact, so the output still holds the chapters
    // added so far.
    if (grown == nullptr) {
      ff::av_dict_free(&out->metadata);
      ff::av_free(out);
      throw FFmpegException("av_realloc fail");
    }
    os->chapters = static_cast<AVChapter**>(grown);
    os->chapters[os->nb_chapters++] = out;
  }
}

// ---- bitstream filters, headers, mapping -----------------------------------------------------------

void TCustomFFmpeg::InitBitstreamFilters(TTranscodeState& S) {
  // Runs after OpenEncoders, which fills the parameters and time base that the first filter takes,
  // and before WriteHeaders, because the filters can change the parameters the header is made
  // from.
  const int count = FJoinMode ? S.block_size : S.nb_ostreams();
  for (int i = 0; i < count; ++i) {
    TAVOutputStream* ost = S.ost_table[i];
    const POutputFileSetup& setup = Foutput_setups[ost->file_index];
    std::vector<TBitstreamFilterUse> chain = CopiedHeaderFilters(ost);
    // The output may have no setup, or a setup listing fewer streams than it has. The filters
    // named there follow the header filters, so they see packets whose headers are already
    // arranged.
    if (setup && static_cast<std::size_t>(ost->index) < setup->streams.size())
      for (const std::string& name : setup->streams[ost->index].bitstream_filters) chain.push_back({name, "", ""});
    const AVCodecParameters* par = ost->st->codecpar;
    AVRational tb = ost->mux_timebase;
    // par and tb carry the result of one filter into the next: each filter's par_out and
    // time_base_out become the input of the one after it.
    for (const TBitstreamFilterUse& use : chain) {
      const AVBitStreamFilter* filter = ff::av_bsf_get_by_name(use.Name.c_str());
      if (filter == nullptr) throw FFmpegException("Unknown bitstream filter " + use.Name);
      AVBSFContext* ctx = nullptr;
      int ret = ff::av_bsf_alloc(filter, &ctx);
      if (ret < 0) throw FFmpegException(FormatAVError("Error initializing bitstream filter: " + use.Name, ret));
      // Given to the record before any later step can fail, so the throws below leave the context
      // with an owner.
      ost->bsfs.emplace_back(ctx);
      ret = ff::avcodec_parameters_copy(ctx->par_in, par);
      // Options and input parameters have to be in place before av_bsf_init, which works out the
      // output side from them. Filters from the setup carry no option and skip this.
      if (ret >= 0 && !use.Option.empty()) ret = ff::av_opt_set(ctx->priv_data, use.Option.c_str(), use.Value.c_str(), 0);
      if (ret >= 0) {
        ctx->time_base_in = tb;
        ret = ff::av_bsf_init(ctx);
      }
      if (ret < 0) throw FFmpegException(FormatAVError("Error initializing bitstream filter: " + use.Name, ret));
      par = ctx->par_out;
      tb = ctx->time_base_out;
    }
    if (!ost->bsfs.empty()) {
      // The stream shows what the last filter gives (extradata of another syntax, for instance).
      int ret = ff::avcodec_parameters_copy(ost->st->codecpar, par);
      if (ret < 0) throw FFmpegException(FormatAVError("avcodec_parameters_copy", ret));
    }
  }
}

std::vector<TCustomFFmpeg::TBitstreamFilterUse> TCustomFFmpeg::CopiedHeaderFilters(const TAVOutputStream* ost) {
  // The headers of a copied picture stream follow the output's wish, as for an encoded one: out of the
  // pictures when the stream keeps them globally (or locally, to be put back just below); in front of
  // every key picture with local headers. H.264 and MPEG-1/2 pictures are copied as they are, and
  // nothing is taken out of a stream whose headers exist nowhere else.
  std::vector<TBitstreamFilterUse> result;
  const AVCodecParameters* par = ost->st->codecpar;
  const AVCodecContext* wish = ost->enc_ctx;
  // Only a copied video stream that has extradata qualifies. The context of a copied stream serves
  // here just for its header flags.
  if (!ost->stream_copy || wish == nullptr || par->codec_type != AVMEDIA_TYPE_VIDEO || par->extradata_size <= 0)
    return result;
  if (par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_MPEG1VIDEO ||
      par->codec_id == AV_CODEC_ID_MPEG2VIDEO)
    return result;
  // Local headers give remove_extra followed by dump_extra, the global flag alone gives
  // remove_extra, and neither flag gives an empty chain. Local decides when both are set.
  const bool local = (wish->flags2 & AV_CODEC_FLAG2_LOCAL_HEADER) != 0;
  if (local || (wish->flags & AV_CODEC_FLAG_GLOBAL_HEADER) != 0) result.push_back({"remove_extra", "freq", "all"});
  // Has to follow the removal: the other way round, the headers just put in front of the key
  // pictures would be taken out again.
  if (local) result.push_back({"dump_extra", "freq", "keyframe"});
  return result;
}

void TCustomFFmpeg::WriteHeaders(TTranscodeState& S) {
  // Stays true only while each output written is in the rtp format; a single other format turns
  // the description off.
  bool want_sdp = true;
  const int count = FJoinMode ? std::min(1, Fnb_output_files) : Fnb_output_files;
  for (int i = 0; i < count; ++i) {
    AVFormatContext* os = Foutput_files[i];
    AVDictionary* options = FFOptionsToDict(FOptions, FOptions.avformat_opts, ff::avformat_get_class(),
                                            AV_OPT_FLAG_ENCODING_PARAM);
    // What the muxer says when it refuses: some say it only as a warning (a stream kind it cannot hold).
    TAVLogCapture reason(llWarning);
    // Set before the call, so the mark also stands when writing the header fails.
    if (const POutputFileSetup& setup = Foutput_setups[i]) setup->HeaderStarted = true;
    int ret = ff::avformat_write_header(os, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    ff::av_dict_free(&options);
    if (ret < 0) {
      // When writing failed, the write error; else the last thing the muxer said.
      std::string why = os->pb != nullptr && os->pb->error < 0 ? AVErrorText(os->pb->error) : reason.Last();
      DumpStreamMapping(S);
      std::string message = FormatText("Could not write header for output file #%d (incorrect codec parameters ?)", i);
      if (!why.empty()) message += ": " + why;
      DefaultLogger()->Log(this, llError, FormatAVError(os->url != nullptr ? os->url : "", ret));
      DefaultLogger()->Log(this, llError, message);
      throw FFmpegException(message);
    }
    if (const POutputFileSetup& setup = Foutput_setups[i]) {
      // A seek by 0 from the current place only asks for the position. An error from it, or an
      // output without an I/O context, is recorded as 0.
      setup->HeaderEnd = os->pb != nullptr ? std::max<std::int64_t>(ff::avio_seek(os->pb, 0, SEEK_CUR), 0) : 0;
    }
    if (os->oformat->name == nullptr || std::strcmp(os->oformat->name, "rtp") != 0) want_sdp = false;
  }
  // Reached only when every header was written, as a failure throws out of the loop.
  S.headers_written = true;
  if (want_sdp && count > 0) {
    char sdp[2048] = {0};
    // A description that cannot be made, for instance because it does not fit the buffer, is
    // merely not logged; the run goes on.
    if (ff::av_sdp_create(Foutput_files.data(), count, sdp, sizeof sdp) >= 0) {
      std::string text = sdp;
      // The cast keeps bytes from 0x80 up from counting as blank where char is signed.
      auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
      while (!text.empty() && blank(text.back())) text.pop_back();
      std::size_t first = 0;
      while (first < text.size() && blank(text[first])) ++first;
      DefaultLogger()->Log(this, llInfo, "SDP:\r\n" + text.substr(first));
    }
  }
}

// Besides its place in the normal set-up, this is called just before a set-up error is thrown, so
// that the log shows the mapping the error belongs to.
void TCustomFFmpeg::DumpStreamMapping(TTranscodeState& S) {
  const int count = FJoinMode ? std::min(1, Fnb_output_files) : Fnb_output_files;
  for (int i = 0; i < count; ++i) ff::av_dump_format(Foutput_files[i], i, Foutput_files[i]->url, 1);
  // A negative Fverbose drops only the mapping list; the format dumps above have been made by
  // then.
  if (Fverbose < 0) return;
  DefaultLogger()->Log(this, llVerbose, "Stream mapping:");
  for (TAVOutputStream* ost : S.ost_table) {
    // Records without a valid source are passed over, as the source index is used to look into
    // ist_table.
    if (ost == nullptr || ost->source_index < 0 || ost->source_index >= S.nb_istreams()) continue;
    const TAVInputStream* ist = S.ist_table[ost->source_index];
    const std::string type = CodecTypeName(TypeOf(ost));
    DefaultLogger()->LogF(this, llVerbose, "  Stream #%d.%d -> #%d.%d (%s)", ist->file_index, ist->index,
                          FJoinMode ? 0 : ost->file_index, ost->index, type.c_str());
    // The sync source is named only when it differs from the stream the data comes from.
    if (ost->sync_ist != nullptr && ost->sync_ist != ist)
      DefaultLogger()->LogF(this, llVerbose, " [sync #%d.%d (%s)]", ost->sync_ist->file_index, ost->sync_ist->index,
                            type.c_str());
  }
}
