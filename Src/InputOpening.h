// Opening an input file with its stream information: the one way the player, the media information
// probe and the conversions open their inputs.
//
// OpenInputWithStreamInfo opens the file (OpenInputWithUnicodeName), reads its stream information
// (avformat_find_stream_info), probes further where a stream still lacks what its decoding needs, and
// counts the pictures of video tracks whose headers do not tell one picture from many
// (CountPicturesWhereUntold). Afterwards the input reads on from its first packet.
//
// Probing further: FFmpeg's first probing reads at most 5 MB and a few seconds of a file. Where a stream
// it announced (a transport or program stream lists its streams before their packets come) has not
// shown a packet by then, it is left without sample rate and channels, or without picture size and
// format (sound that starts half a minute into a film; a one-picture track whose only packet a
// transport stream gives out at its end). Such an input is opened a second time with larger limits
// (kFurtherProbeBytes, kFurtherProbeDuration) and the second opening is kept when it found more: a
// stream that never comes costs one bounded reading, never the whole of a large file. Only a file
// (an input that can be read again) is probed further.
//
// Threads: any thread; the whole opening runs on the caller's thread, and the setup's interrupt
// callback (installed by its Prepare) cuts off every read of it, the further probing's too.
// AVCodecLock() is held around each reading of stream information (it may open decoders), not around
// the opens or the count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Src/FFmpegLoader/FFmpegApi.h"

class TOnePicturePackets;

// The further probing's limits: bytes read, and the span of the input's time read.
inline constexpr std::int64_t kFurtherProbeBytes = 256 * 1024 * 1024;
inline constexpr std::int64_t kFurtherProbeDuration = 10LL * 60 * AV_TIME_BASE;  // ten minutes

// How an input is opened. The opening may open the file twice (see probing further): each time on a
// new format context, with the same setup.
struct TInputOpenSetup {
  const AVInputFormat* Format = nullptr;  // forced demuxer; nullptr: probed from the file
  // Demuxer options; each open takes a copy (the caller keeps and frees its own). Options that the
  // demuxer does not use are dropped.
  const AVDictionary* Options = nullptr;
  // Sets up a newly allocated context before it opens: its flags, its interrupt callback, forced
  // decoders. Empty: nothing.
  std::function<void(AVFormatContext*)> Prepare;
  // Runs on the opened context before its stream information is read (a choice of program); a
  // negative result ends the opening (TInputOpenStep::BeforeStreamInfo). Empty: nothing.
  std::function<int(AVFormatContext*)> BeforeStreamInfo;
  // A failed reading of the stream information is no failure: the opening goes on with what the
  // demuxer's header told (no further probing then).
  bool StreamInfoOptional = false;
  // Where given, receives the packet of each track the count found to hold one picture (see
  // CountPicturesWhereUntold).
  TOnePicturePackets* OnePictures = nullptr;
};

// The step of the opening that failed.
enum class TInputOpenStep {
  None,
  Allocate,          // no memory for a format context
  Open,              // the file did not open (OpenInputWithUnicodeName)
  BeforeStreamInfo,  // the setup's BeforeStreamInfo refused the input
  StreamInfo,        // its stream information could not be read
  PictureCount,      // the count of pictures could not go back to the first packet
};

struct TInputOpenResult {
  int Error = 0;  // 0, or the negative FFmpeg error code of the step that failed
  TInputOpenStep FailedStep = TInputOpenStep::None;
  bool Ok() const { return FailedStep == TInputOpenStep::None; }
};

// Opens AFileName (our form of a file name) into *AInput, which must be nullptr. When the open itself
// fails *AInput stays nullptr; once the input opened it is the caller's, whatever fails afterwards
// (close it with CloseInput). After a success the next packet read is the input's first.
TInputOpenResult OpenInputWithStreamInfo(AVFormatContext** AInput, const std::string& AFileName,
                                         const TInputOpenSetup& ASetup);

// True when AStream (not discarded, not an attached picture, with a decoder) lacks what its decoding is
// set up from: sound without sample rate, channels or sample format, pictures without size or pixel
// format. Other streams lack nothing.
bool LacksStreamParameters(const AVStream* AStream);

// MPEG transport and program streams: packetised at fixed places, so that their demuxers find every
// packet again from any byte on; a picture's packet is given out only once the next one of its stream
// starts (a track of one picture gives it at the input's end).
bool IsMpegStream(const AVInputFormat* AFormat);

// Puts AInput's reading back to its first packet after something read on (the packets that a reading
// of stream information buffered are dropped). Transport and program streams (AVFMT_TS_DISCONT) are
// searched by time stamp, which cannot land before the first packets of every stream (a packet that
// began before the start time, as a picture given out only at the file's end, is passed over): they go
// back to their first byte, where the demuxer finds every packet again. Other inputs are sought to
// their start time. 0, or a negative FFmpeg error code (the reading position is then unknown).
int SeekToFirstPacket(AVFormatContext* AInput);
