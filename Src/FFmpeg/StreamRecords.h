// Records of the transcoder's stream tables: the stream and metadata maps that the "map" options fill,
// and the per-file and per-stream records of one conversion (the working state of Transcode).
//
// Ownership: the records are created by the loop's set-up (new) and deleted by FreeTranscodeTables.
// They do NOT own the FFmpeg streams (the format contexts do) nor the decoder contexts (borrowed from
// the openers' records, FileSetup.h, which the transcoder's Cleanup frees). Everything else a record
// points at (its encoder context, work frames, scaler, resampler, FIFO, filter graph, bitstream
// filters, log file) is owned by the record through the smart pointers below and released with it.
//
// Threads: the records exist only while Transcode runs and are used only by the conversion thread
// (or the caller's thread for an inline run). Nothing here is locked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Src/FFmpegLoader/CrtApi.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/TimeLine.h"

// Number of streams per file throughout the transcoder's tables.
inline constexpr int kMaxStreams = 20;

// One explicit stream map entry ("map").
struct TAVStreamMap {
  int file_index = 0;         // input file of the mapped stream
  int stream_index = 0;       // stream within that file
  int sync_file_index = 0;    // input file of the stream to synchronise against
  int sync_stream_index = 0;  // stream within that file
};

// One metadata map entry ("map_meta_data").
struct TAVMetaDataMap {
  int out_file = 0;  // output file that receives the metadata
  int in_file = 0;   // input file that gives it
};

// ---- owning handles of FFmpeg objects ---------------------------------------------------------------

struct TAVFrameFree {
  void operator()(AVFrame* p) const { ff::av_frame_free(&p); }
};
struct TAVPacketFree {
  void operator()(AVPacket* p) const { ff::av_packet_free(&p); }
};
struct TSwsContextFree {
  void operator()(SwsContext* p) const { ff::sws_freeContext(p); }
};
struct TSwrContextFree {
  void operator()(SwrContext* p) const { ff::swr_free(&p); }
};
struct TAVAudioFifoFree {
  void operator()(AVAudioFifo* p) const { ff::av_audio_fifo_free(p); }
};
struct TAVFilterGraphFree {
  void operator()(AVFilterGraph* p) const { ff::avfilter_graph_free(&p); }
};
struct TAVBSFContextFree {
  void operator()(AVBSFContext* p) const { ff::av_bsf_free(&p); }
};
struct TAVCodecContextFree {
  void operator()(AVCodecContext* p) const { ff::avcodec_free_context(&p); }
};
struct TCFileClose {
  void operator()(std::FILE* p) const {
    if (crt::fclose != nullptr) crt::fclose(p);
  }
};

using TAVFramePtr = std::unique_ptr<AVFrame, TAVFrameFree>;
using TAVPacketPtr = std::unique_ptr<AVPacket, TAVPacketFree>;
using TSwsContextPtr = std::unique_ptr<SwsContext, TSwsContextFree>;
using TSwrContextPtr = std::unique_ptr<SwrContext, TSwrContextFree>;
using TAVAudioFifoPtr = std::unique_ptr<AVAudioFifo, TAVAudioFifoFree>;
using TAVFilterGraphPtr = std::unique_ptr<AVFilterGraph, TAVFilterGraphFree>;
using TAVBSFContextPtr = std::unique_ptr<AVBSFContext, TAVBSFContextFree>;
using TAVCodecContextPtr = std::unique_ptr<AVCodecContext, TAVCodecContextFree>;
using TCFilePtr = std::unique_ptr<std::FILE, TCFileClose>;

// ---- input -------------------------------------------------------------------------------------------

// One input file during a conversion.
struct TAVInputFile {
  int eof_reached = 0;  // 1 once reading the file has ended (or failed)
  int ist_index = 0;    // position of the file's first stream in the input stream table
  int buffer_size = 0;  // not used
  int nb_streams = 0;   // streams the file had when the table was built; later ones are ignored
  // How far reading has come in the file's used audio and video streams (ReadTimeOfPacket, microseconds
  // with the offsets applied): the latest time read; AV_NOPTS_VALUE before the first.
  std::int64_t read_time = AV_NOPTS_VALUE;
  // Where the reading of the file is on its time line (Src/TimeLine.h): which gaps in its time stamps
  // are jumps and which are holes, and how far each stretch is moved back to close the jumps before it.
  // Its sound and moving pictures are watched (WatchTimeLines).
  TTimeLine time_line;
};

// One stream of an input file during a conversion. Times are microseconds.
struct TAVInputStream {
  int file_index = 0;                  // the input file
  // What its file holds, as its time line counts the packets read (TTimeLine::Length; the file's record
  // owns it); nullptr before the loop watches the time lines. Read by the loop's thread.
  const TInputLength* input_length = nullptr;
  int index = 0;                       // the stream's index within its file
  AVStream* st = nullptr;              // FFmpeg's stream (owned by the input's format context)
  AVCodecContext* dec_ctx = nullptr;   // the decoder context (borrowed from the openers' record); may be
                                       // nullptr for a stream that has none (data, attachment)
  const AVCodec* decoder = nullptr;    // the decoder chosen by the opener, nullptr = by codec id
  int discard = 1;                     // 1 until an output stream takes this stream as its source
  int decoding_needed = 0;             // 1 when an encoded output stream is fed by it
  std::int64_t sample_index = 0;       // not used
  std::int64_t start = 0;              // av_gettime at set-up, for rate emulation
  // Two clocks, microseconds with the input's offsets applied. The decoding clock follows the packets'
  // dts (and the packet durations between them): it tells timestamp jumps and is the time of copied
  // packets. The presentation clock is the time of the data being handed to the outputs: of each
  // decoded frame (its own timestamp, else predicted from the one before), or of the copied packet.
  std::int64_t next_dts = AV_NOPTS_VALUE;  // predicted dts of the next packet
  std::int64_t dts = 0;                    // dts of the packet being handled
  std::int64_t next_pts = AV_NOPTS_VALUE;  // predicted time of the next decoded data
  std::int64_t pts = 0;                    // time of the data being handed on
  int is_start = 0;                    // 1 until the audio path made its first sync correction
  int showed_multi_packet_warning = 0; // the multiple-frames warning was logged for this stream
  int is_past_recording_time = 0;      // a packet at or past the recording end was read
  int decoder_flushed = 0;             // the decoder was drained at a join boundary
  // The latest time read in this stream (ReadTimeOfPacket, microseconds with the offsets applied);
  // AV_NOPTS_VALUE before its first packet with a time.
  std::int64_t read_time = AV_NOPTS_VALUE;
  float quality = 0.0f;                // quality of the last decoded picture, lambda units ("sameq")
  TAVFramePtr decoded_frame;           // the loop's work frame for this stream's decoder
  // A cover (IsCoverStream: a picture marked as attached, or a track of one picture): its one decoded
  // picture, kept once decoded, stands as the picture of the encoded videos it feeds for as long as the
  // sound of its file runs (ShowCovers).
  bool attached_picture = false;
  TAVFramePtr still_picture;
};

// ---- output ------------------------------------------------------------------------------------------

// The running state of an output stream: what belongs to the FFmpeg output stream and its encoder
// rather than to the input that feeds it. In join mode one FFmpeg output stream and its encoder are fed
// by one record per input (one block of records per input file); at each input boundary the loop MOVES
// this state from the finished block's record to the next block's record, so that the counters, the
// samples waiting in the FIFO, the bitstream filters and the two-pass log carry on; the finished record
// is left with a fresh state. What depends on the input (scaler, resampler, filter graph, crop and
// resample geometry) stays with each block's record; the samples its resampler still holds are put into
// the FIFO before the move.
struct TOutputStreamState {
  TOutputStreamState() = default;
  TOutputStreamState(TOutputStreamState&&) = default;
  TOutputStreamState& operator=(TOutputStreamState&&) = default;

  // ---- counters -------------------------------------------------------------------------------------
  int frame_number = 0;          // frames (packets, for stream copy) written; frame limits, report
  std::int64_t sync_opts = 0;    // output frame / sample counter of the audio and video sync
  bool encoder_flushed = false;  // the encoder was drained (FlushEncoder ran); set by the loop

  // ---- muxing (WriteFrame and MuxPacket) -------------------------------------------------------------
  // Time base of the packets handed to WriteFrame: the encoder's time base for an encoded stream, the
  // stream's own (pre-header) time base for a copied one. WriteFrame runs the bitstream filters in it;
  // MuxPacket rescales to st->time_base (which the muxer may change when it writes its header).
  AVRational mux_timebase{0, 1};
  std::vector<TAVBSFContextPtr> bsfs;  // the stream's bitstream filter chain, initialised by the loop
  // End (pts + duration) of the latest packet handed to the muxer, in st->time_base; AV_NOPTS_VALUE
  // before the first. Read as the stream's output time by the loop and the report.
  std::int64_t last_mux_end = AV_NOPTS_VALUE;
  std::int64_t last_mux_dts = AV_NOPTS_VALUE;  // dts of that packet, in st->time_base
  // Figures of the latest encoded packet (its AV_PKT_DATA_QUALITY_STATS side data), for the report:
  bool has_coded_stats = false;
  int coded_quality = 0;                       // lambda units (quantiser x 118)
  int coded_pict_type = 0;                     // AVPictureType
  std::uint64_t coded_error[4] = {0, 0, 0, 0}; // per-plane squared error (PSNR), when the encoder gives it
  std::uint64_t total_error[4] = {0, 0, 0, 0}; // their sums over the run

  // ---- two-pass ----------------------------------------------------------------------------------------
  TCFilePtr logfile;  // pass-1 statistics file, when this stream writes one

  // ---- encoding (paths) --------------------------------------------------------------------------------
  TAVAudioFifoPtr fifo;          // encoder input (in the encoder's format) collected into whole encoder frames
  bool sound_started = false;    // the audio path has taken samples (DoAudioOut)
  // Where the samples the audio path has taken end on the input's time line (seconds, the time of the
  // last frame taken plus its length): the next frame's time stamp steps on from here.
  double sound_input_end = 0;
  TAVFramePtr audio_frame;       // one encoder frame taken from the FIFO (reused)
  TAVFramePtr enc_frame;         // the picture handed to the encoder (a reference, reused)
  // The picture encoded last, as the encoder was given it (cropped and scaled; a reference), shown again
  // in the frames of a gap after it and held at the end of the pictures; with its time, its duration and
  // its distance from the picture encoded before it (microseconds, the input's time; 0 when unknown).
  TAVFramePtr last_picture;
  std::int64_t last_picture_time = AV_NOPTS_VALUE;
  std::int64_t last_picture_duration = 0;
  std::int64_t last_picture_spacing = 0;
  // Where the last picture is held to at the end of the pictures (microseconds, the input's time;
  // AV_NOPTS_VALUE: not held), set by the loop before the encoder is drained (PictureHoldEnd).
  std::int64_t hold_until = AV_NOPTS_VALUE;
  int encoded_frames = 0;        // packets the video encoder gave (statistics line numbers)
  TAVPacketPtr enc_pkt;          // work packet for what the encoder gives
  // Figures of encoded packets whose line of the statistics file is not written yet (DoVideoStats).
  struct TVideoStatsEntry {
    int frame_number;          // encoded_frames after the packet
    int size;                  // bytes
    int quality;               // lambda units
    int pict_type;             // AVPictureType
    std::uint64_t error;       // squared error of the first plane (PSNR)
    double end_time;           // seconds: end of the packet in the stream
    std::int64_t video_size;   // Fvideo_size after the packet
  };
  std::vector<TVideoStatsEntry> vstats_pending;
};

// One stream of an output file during a conversion. Fields marked (paths) belong to the audio and video
// output paths: the set-up fills them where it says so, the paths create the rest on first need, and
// the record releases them.
struct TAVOutputStream : TOutputStreamState {
  int file_index = 0;                  // the output file (in join mode: the block, = its input file)
  int index = 0;                       // the stream's index within that file
  int source_index = 0;                // index of the feeding stream in the input stream table
  AVStream* st = nullptr;              // FFmpeg's stream (owned by the output's format context)
  // The encoder context. For an encoded stream a copy of the openers' prepared context, made by the
  // set-up and owned by enc_owned (in join mode block 0's record owns it and every block shares it);
  // for a copied stream the openers' context itself (borrowed, never opened).
  AVCodecContext* enc_ctx = nullptr;
  TAVCodecContextPtr enc_owned;
  const AVCodec* encoder = nullptr;    // the encoder to open (set-up), nullptr for stream copy
  int encoding_needed = 0;             // 1 when encoded, 0 for stream copy
  bool stream_copy = false;            // "copy" was the codec name
  float quality = 0.0f;                // fixed quantiser of the stream in lambda units, 0 = none
  AVCodecID codec_id = AV_CODEC_ID_NONE;  // the encoder's codec id, remembered when it is opened
  TAVInputStream* sync_ist = nullptr;  // the input stream this one synchronises against
  int show_fps = 0;                    // the stream may supply the report's frame number and rate
  // Set by the loop before each progress report: the input gives this stream nothing now (its file has
  // ended or has not begun, it is past the recording time, it has had no packet yet, or its file's
  // reading has gone on without it, SourceHasEnded). Such a stream does not hold the report's time back.
  bool source_ended = false;

  // ---- video (paths; the set-up computes the flags, bands and geometry and makes pict_tmp and the
  //      scaler when video_resample is set and no filter graph is used) ----------------------------------
  int video_resample = 0;             // the picture must be rescaled or converted
  TAVFramePtr pict_tmp;               // the rescaled picture (encoder size and pixel format)
  TSwsContextPtr img_resample_ctx;    // the scaler
  int resample_height = 0;            // source geometry the scaler was made for (after cropping)
  int resample_width = 0;
  AVPixelFormat resample_pix_fmt = AV_PIX_FMT_NONE;
  int original_height = 0;            // source size the crop bands were set for
  int original_width = 0;
  int video_crop = 0;                 // any crop band is non-zero
  int topBand = 0, bottomBand = 0, leftBand = 0, rightBand = 0;  // crop bands in use
  int original_topBand = 0, original_bottomBand = 0, original_leftBand = 0, original_rightBand = 0;
  // Encoder frames the gaps of this record's pictures that the input cannot hold (GapFitsTheInput) were
  // closed by: the picture after such a gap follows the one before it, and the pictures after it keep
  // their own pace from there. The input's times of the pictures less this make the output's frames.
  double closed_gap_frames = 0;

  // ---- video filter graph, one per output stream record (paths; built by ConfigureFilters) -----------
  TAVFilterGraphPtr filter_graph;
  AVFilterContext* buffersrc_ctx = nullptr;   // belongs to filter_graph
  AVFilterContext* buffersink_ctx = nullptr;  // belongs to filter_graph
  TAVFramePtr filtered_frame;                 // work frame for pictures taken from the sink
  int filter_in_width = 0;                    // picture geometry the graph was built for
  int filter_in_height = 0;
  AVPixelFormat filter_in_pix_fmt = AV_PIX_FMT_NONE;

  // ---- audio (paths) -----------------------------------------------------------------------------------
  int audio_resample = 0;  // the set-up's decision: rates differ or audio sync method > 1
  TSwrContextPtr swr;      // the resampler / sample-format converter (made on first need)
  // The input the resampler was made for: sample format, rate, channel count and layout mask (0 for
  // a layout without a mask).
  AVSampleFormat swr_in_format = AV_SAMPLE_FMT_NONE;
  int swr_in_rate = 0;
  int swr_in_channels = 0;
  std::uint64_t swr_in_mask = 0;
  // The decoded frames the audio path holds before it places them, in their order: a frame's place is
  // judged by the stamps of the frames after it (PlaceHeldSound). Each a reference of the decoder's
  // frame, with its time stamp (seconds of the output's time line) and the input stream that gave it.
  // They belong to this record's input: the path places them all before the running state moves on to
  // the next input's record, and before the encoder is drained.
  struct THeldSound {
    TAVFramePtr Frame;
    double Stamp = 0;
    const TAVInputStream* Ist = nullptr;
  };
  std::deque<THeldSound> held_sound;
  double held_sound_seconds = 0;  // the samples of the held frames, seconds
  // The resampler stretches or squeezes the sound a little toward its stamps (swr_set_compensation);
  // sound_compensation_refused: it cannot, and the path no longer asks it. Both are reset with the
  // resampler.
  bool sound_compensating = false;
  bool sound_compensation_refused = false;
};

// A node of a list of opened codecs (doubly linked, new nodes at the head). st is the TAVOutputStream of
// an encoder list or the TAVInputStream of a decoder list; the list does not own it.
struct TCodecItem {
  void* st = nullptr;
  TCodecItem* Prev = nullptr;
  TCodecItem* Next = nullptr;
};
using PCodecItem = TCodecItem*;

// The working state of one call of Transcode, shared by its steps. Owns the stream records.
struct TTranscodeState {
  TTranscodeState() = default;
  TTranscodeState(const TTranscodeState&) = delete;
  TTranscodeState& operator=(const TTranscodeState&) = delete;

  std::vector<TAVInputFile> input_files;   // one per input file, in input order
  std::vector<TAVInputStream*> ist_table;  // every stream of every input, by file then stream index
  std::vector<TAVOutputStream*> ost_table; // every stream of every output, by file then stream index
  int block_size = 0;                      // stream count of output file 0 (join mode's block)
  std::vector<char> no_packet;             // per input file: its last read asked to try again
  int no_packet_count = 0;                 // such reads since the last packet
  int file_index = 0;                      // the input being read (join mode) / chosen last
  int join_block = 0;                      // join mode: the block whose records hold the running state
  std::int64_t last_report_time = 0;       // av_gettime of the last progress report
  TAVPacketPtr read_packet;                // the packet being read (reused)
  TAVPacketPtr copy_packet;                // the packet being copied to an output (reused)
  bool headers_written = false;            // WriteHeaders succeeded
  bool size_limit_reached = false;         // the loop ended at the output size limit
  bool read_failed = false;                // a read ended an input with an error other than its end
  std::string read_error;                  // the message of the first such error

  int nb_istreams() const { return static_cast<int>(ist_table.size()); }
  int nb_ostreams() const { return static_cast<int>(ost_table.size()); }
};
