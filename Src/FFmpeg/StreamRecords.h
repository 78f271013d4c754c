// Records of the transcoder's stream tables: the stream and metadata maps that the "map" options fill,
// and the per-stream records of a conversion as far as the lists of opened codecs need them. The
// transcoding loop adds its own working fields to TAVInputStream and TAVOutputStream.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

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

// One stream of an input file during a conversion.
struct TAVInputStream {
  int file_index = 0;                  // the input file
  int index = 0;                       // the stream's index within its file
  AVStream* st = nullptr;              // FFmpeg's stream (owned by the input's format context)
  AVCodecContext* dec_ctx = nullptr;   // the decoder context; owned by this record
  int discard = 1;                     // 1 until an output stream takes this stream as its source
  int decoding_needed = 0;             // 1 when an encoded output stream is fed by it
};

// One stream of an output file during a conversion.
struct TAVOutputStream {
  int file_index = 0;                  // the output file
  int index = 0;                       // the stream's index within that file
  int source_index = 0;                // index of the feeding stream in the input stream table
  AVStream* st = nullptr;              // FFmpeg's stream (owned by the output's format context)
  AVCodecContext* enc_ctx = nullptr;   // the encoder context; owned by this record
  int encoding_needed = 0;             // 1 when encoded, 0 for stream copy
};

// A node of a list of opened codecs (doubly linked, new nodes at the head). st is the TAVOutputStream of
// an encoder list or the TAVInputStream of a decoder list; the list does not own it.
struct TCodecItem {
  void* st = nullptr;
  TCodecItem* Prev = nullptr;
  TCodecItem* Next = nullptr;
};
using PCodecItem = TCodecItem*;
