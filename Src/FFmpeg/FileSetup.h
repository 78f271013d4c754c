// What the input and output openers of the transcoder prepare for the transcoding loop.
//
// FFmpeg 5.1 streams carry only codec parameters. The settings that a stream's codec needs beyond them
// (encoder options, rate control, flags, the chosen encoder or forced decoder) live in a codec context
// that the transcoder owns, one per opened input stream and one per created output stream:
//
//   TCustomFFmpeg::Finput_setups[f].streams[s]    input file f (entry of Finput_files), its stream s
//   TCustomFFmpeg::Foutput_setups[f]->streams[s]  output file f (entry of Foutput_files), its stream s
//
// The contexts are allocated but never opened here, and the transcoder's Cleanup frees them together
// with the format contexts. The loop opens a decoder context as it is (avcodec_open2 with `decoder`,
// under AVCodecLock()) and closes it, but does not free it. An encoder context is a template: the loop
// opens a copy made by TCustomFFmpeg::NewEncoderContext (its own, freed by the loop), because a context
// cannot be opened again after it was closed, as join mode needs at every input boundary.
//
// Join mode: the output opener enters one output context once per input file into Foutput_files; the
// matching entries of Foutput_setups hold the same TOutputFileSetup (shared_ptr), so every block of
// the loop reaches the same streams and codec contexts through its own file index.
//
// Threads: the records are written by the configuring thread while the transcoder is idle (opening
// files, the new-stream options) and used by the conversion thread while it runs; never both at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// One stream of an opened input file.
struct TInputStreamSetup {
  // Decoder context for the stream (owned): the stream's codec parameters, the thread count and the
  // generic decoding options applied; not opened. nullptr for data, attachment and unknown streams.
  AVCodecContext* dec_ctx = nullptr;
  // The decoder for it: the one forced by name, else the library's decoder for the codec id; nullptr
  // when there is none (the loop then reports the missing decoder if it needs one).
  const AVCodec* decoder = nullptr;
  // A cover whose picture cannot be decoded, or a stream whose parameters no probing found: no output
  // takes it, as if the file had no such stream (its stream discards everything).
  bool left_out = false;
};

// One opened input file (the format context itself is the matching entry of Finput_files).
struct TInputFileSetup {
  std::vector<TInputStreamSetup> streams;  // by stream index
};

// One stream of an output file, set up from the pending options when it was created.
struct TOutputStreamSetup {
  AVStream* st = nullptr;  // the stream (owned by the output's format context)
  // What the older library kept in the stream's codec context: codec type and id, picture size, time
  // base, frame rate, aspect, pixel or sample format, rates, channel layout, flags, quantiser,
  // matrices, rate-control overrides and the generic encoding options (private options of the encoder
  // included). Owned. Allocated for `encoder` when there is one. For stream copy it holds only the few
  // values the options gave (type, aspect, channels, rate); the loop fills the rest from the source.
  // Its parameters are also copied into st->codecpar at creation, so the stream shows its kind and
  // codec before the run; the loop copies them again after opening the encoder.
  AVCodecContext* enc_ctx = nullptr;
  // The encoder: chosen by name (also entered in Foutput_codecs), else the library's encoder for the
  // codec id the format suggests; nullptr for stream copy or when the library has no such encoder.
  const AVCodec* encoder = nullptr;
  bool stream_copy = false;                     // "copy" was the codec name
  float quality = 0.0f;                         // fixed quantiser in lambda units (qscale x 118), 0 = none
  std::vector<std::string> bitstream_filters;   // names for av_bsf_get_by_name, in order
  std::int64_t PacketsWritten = 0;              // packets of the stream the muxer took in the run (conversion thread)
};

// One output file as OpenOutputFile set it up.
struct TOutputFileSetup {
  AVFormatContext* ctx = nullptr;     // the muxer context (also in Foutput_files); owned by the transcoder
  std::string FileName;               // the caller's file name (UTF-8)
  std::string Url;                    // the name handed to FFmpeg (ctx->url), see FFmpegFileName
  bool NeedsFile = false;             // the muxer writes through ctx->pb (no AVFMT_NOFILE)
  bool IOOpened = false;              // OpenOutputIO created the file; Cleanup deletes it when empty or
                                      // left unfinished by a failed run
  bool HeaderStarted = false;         // the run began to write the container's header (conversion thread)
  std::int64_t HeaderEnd = 0;         // write position right after the header (bytes)
  // Packets the muxer took in this run (conversion thread). Its interleaving queue may still hold them:
  // they are in the file only once the trailer went out or the file grew past the header.
  std::int64_t PacketsWritten = 0;
  bool TrailerWritten = false;        // the trailer went out, with every packet the muxer took
  // FileIdentity of the file OpenOutputIO created when that is a plain file, else empty: the file the
  // run writes, which the end of the run expects still to find under its name and which alone the
  // clean-up may delete. Written and read by the thread that runs the task.
  std::string Identity;
  // A created file that holds a header, or the part of one a refusing muxer wrote, and no written packet
  // is deleted like an empty one, and so is one that a failed run left without its trailer.
  std::vector<TOutputStreamSetup> streams;  // by stream index
};

using POutputFileSetup = std::shared_ptr<TOutputFileSetup>;
