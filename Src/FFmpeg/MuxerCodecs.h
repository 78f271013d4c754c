// Which audio codecs an output format can carry.
//
// Some presets name an audio encoder that their container cannot carry with this library generation
// (AAC in an MPEG program stream, which the older muxers wrote under an MPEG-audio stream id). The output
// opener then encodes the sound with the container's own audio encoder instead, as it does for a preset
// that names none.
//
// Needs avformat and avcodec bound. Any thread; touches nothing shared (FFmpeg's log lines of the trial
// below are muted on the calling thread only).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// The encoder of the container's own audio codec AOwnCodec, when the muxer of AFormat refuses audio of
// codec ACodec but takes its own codec; nullptr when ACodec may stay (also whenever that cannot be told).
//
// A muxer that says it takes the codec (avformat_query_codec with AStrict as the compliance answers 1)
// keeps it. Otherwise the muxer's header decides, since many muxers cannot tell (the MPEG program stream
// muxers among them) and some that say no write the codec all the same: a header of one audio stream of
// ACodec, and one of AOwnCodec, both with AChannels channels at ASampleRate Hz (2 and 48000 when not
// above 0), is written into a sink that keeps nothing; the codec is refused when the first header fails
// and the second does not. So only a codec whose output would fail at its header is ever replaced.
// Formats without a file of their own (AVFMT_NOFILE: picture sequences, network outputs) are never tried
// that way. ACodec equal to AOwnCodec, or AOwnCodec without an encoder, always stays.
const AVCodec* OwnAudioEncoderInstead(const AVOutputFormat* AFormat, AVCodecID ACodec, AVCodecID AOwnCodec, int AStrict,
                                      int AChannels, int ASampleRate);
