// Opening an input file with its stream information: the one way the player, the media information
// probe and the conversions open their inputs.
//
// OpenInputWithStreamInfo opens the file (OpenInputWithUnicodeName), reads its stream information
// (avformat_find_stream_info), searches the parameters of streams that still lack what their decoding
// needs, and counts the pictures of video tracks whose headers do not tell one picture from many
// (CountPicturesWhereUntold), and bounds a length the demuxer computed from damaged stamps by what the
// input's first packets hold (BoundLengthComputedFromStamps, InputLength.h). Afterwards the input reads
// on from its first packet.
//
// Streams without parameters: FFmpeg's first probing reads at most 5 MB and a few seconds of a file.
// Where a stream it announced (a transport or program stream lists its streams before their packets
// come) has not shown a packet by then, it is left without sample rate and channels, or without picture
// size and format (sound that starts half a minute into a film; a one-picture track whose only packet a
// transport stream gives out at its end; a stream a recording lists but never carries). Their
// parameters are then searched:
// - transport and program streams, which their demuxers read from any byte on, by reading stretches of
//   the file: the whole file where it holds at most kSearchWholeInputBytes, else kSearchStretches
//   stretches of kSearchStretchBytes spread over it (a stream that starts late is met wherever it
//   runs), decoding the searched streams' packets until each told its parameters; the input is then
//   put back to its first packet (the start times the stretches would give are not kept);
// - other inputs by opening the file a second time with larger limits (kFurtherProbeBytes,
//   kFurtherProbeDuration) and taking the parameters that opening found.
// What the search found, and which streams it did not find at all, is kept per file (ParameterCache.h):
// a later opening of the same file (the player's at each selection, each conversion's) takes it
// without reading. Only a file (an input that can be read again) is searched.
// An MP4 or QuickTime file one of whose tracks' edit lists leaves none of the track's samples to show
// (an edit starting past the track's own media, as a damaged box or a broken muxer leaves it, while the
// sample table holds every sample) is opened a second time with its edit lists read past (the mov
// demuxer's ignore_editlist): the tracks are then read by their sample tables, the edit lists of the
// other tracks too (a sound's priming is then decoded, a few hundredths of a second). Edit lists that
// leave samples (the priming, the pictures' reordering delay, a cut start) are followed as written.
// Every opening reads every PMT of a transport stream (its demuxer's option scan_all_pmts), as FFmpeg's
// own tools do: a stream listed by a later PMT is met too.
//
// Threads: any thread; the whole opening runs on the caller's thread, and the setup's interrupt
// callback (installed by its Prepare) cuts off every read of it, the search's too (what a cut-off search
// did not find is not kept).
// AVCodecLock() is held around each reading of stream information (it may open decoders) and around
// the search's decoder opens and closes, not around the opens, the search's reading or the count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Src/FFmpegLoader/FFmpegApi.h"

class TOnePicturePackets;

// The search's limits. Where it reads stretches: a transport or program stream up to this size is read
// whole, a larger one in stretches, kSearchStretches * kSearchStretchBytes bytes in all (a stream that
// never comes costs about what the first probing reads).
inline constexpr std::int64_t kSearchWholeInputBytes = 32 * 1024 * 1024;
inline constexpr std::int64_t kSearchStretchBytes = 1024 * 1024;
inline constexpr int kSearchStretches = 8;
// Where it opens the file again: bytes read, and the span of the input's time read.
inline constexpr std::int64_t kFurtherProbeBytes = 256 * 1024 * 1024;
inline constexpr std::int64_t kFurtherProbeDuration = 10LL * 60 * AV_TIME_BASE;  // ten minutes

// How an input is opened. The opening may open the file twice (see the search): each time on a new
// format context, with the same setup.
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
  // demuxer's header told (no search then).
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
  ParameterSearch,   // the search for streams' parameters could not go back to the first packet
  PictureCount,      // the count of pictures could not go back to the first packet
  LengthCheck,       // the check of a length computed from the stamps could not go back to the first packet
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

// Decodes APacket, a packet of AStream, and gives AStream the parameters its decoder then tells, where
// they hold what LacksStreamParameters asks. True then. Opens and closes the decoder under AVCodecLock().
bool TakeParametersFromPacket(AVStream* AStream, const AVPacket* APacket);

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
