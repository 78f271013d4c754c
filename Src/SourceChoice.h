// Which video stream of an input shows its pictures, and which stream feeds an output stream of its kind
// when no stream map names one. One choice serves the conversions (TCustomFFmpeg::FindSourceStream at
// the start of a run, and the opening of an input, which takes the outputs' picture defaults from the
// stream that will feed their pictures), the player (the video and the sound stream it plays) and the
// media information probe (the video stream it describes first and decodes), so that all three take the
// same pictures and sound of a file. Any thread; reads only the streams' parameters, dispositions and
// tags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// False when the stream's parameters lack what its decoding and conversion are set up from: a video
// stream without pixel format or size, an audio stream without sample rate or channels. (The sample
// format of audio is taken from the decoded frames.)
bool HasDecodableParameters(const AVCodecParameters* APar);

// Seconds of "HH:MM:SS.fraction" (the per-track time a Matroska file keeps as its DURATION tag); NaN
// when the text is not such a time.
double ParseClockText(const char* AText);

// True when AStream (a stream of AInput) is a video track of one picture beside sound that lasts longer:
// a song's cover or a video's thumbnail stored as an ordinary track (Matroska and MP4 files keep an
// attached picture that way). Told from what the container and the probing read of the input say,
// without decoding: the container's frame count, else the track's length (its own duration, or its
// Matroska DURATION tag) none or no longer than one of its frames. Where neither tells (ASF, Ogg, a
// transport stream without frame rate), the count CountPicturesWhereUntold recorded as the frame count
// decides; where that is unknown too (a read cut off, a track with a frame rate), the track is not taken for
// one picture: a slide show of a picture every few seconds and a short video stay videos.
bool IsOnePictureTrack(const AVFormatContext* AInput, const AVStream* AStream);

// Counts the packets of the video streams of AInput whose headers do not tell one picture from a slide
// show (ASF, Ogg, MPEG-TS where the probing found no frame rate): a stream not marked as attached
// picture, without frame count (nb_frames 0) and without average frame rate (0/0), in an input with
// sound and a known length. OpenInputWithStreamInfo (InputOpening.h) calls it right after the stream
// information is read, before anything else reads or seeks the input, on the thread that opened it;
// its interrupt callback applies to the read.
// The read is bounded: it stops once every such stream has a second packet (no single picture), at
// the input's end (the count is known), or after kPictureCountBudget bytes (unknown). A stream found
// to hold one packet gets nb_frames 1 and, as its length, that packet's duration (AV_NOPTS_VALUE where
// the packet has none; ASF gives every stream the whole file's), which IsOnePictureTrack then reads;
// every other stream is left as it was. The input is then sought back to its first packet
// (SeekToFirstPacket), so that the next packet read is the file's first, in every container.
// Nothing is read when no stream needs it (a movie with a frame rate, a file without sound, an input
// that cannot seek). Returns 0, also when the count stopped early or was cut off by the interrupt
// callback; a negative AVERROR when the input could not be sought back to its start (the caller closes
// it: its reading position is lost).
// Where AOnePictures is given and AInput is an MPEG transport or program stream (IsMpegStream), it
// receives the one packet of each stream found to hold one picture: those demuxers give it out only at
// the input's end, too late for a reader of the input to show it for the sound it stands for.
// A stream found to hold one picture that still lacks its parameters (LacksStreamParameters: the search
// of InputOpening.h reads stretches of a large transport stream, and the one packet begins at its start
// but is given out at its end) gets them from that packet (TakeParametersFromPacket).
inline constexpr std::int64_t kPictureCountBudget = 64 * 1024 * 1024;  // bytes: a song of an hour at 128 kbit/s
class TOnePicturePackets;
int CountPicturesWhereUntold(AVFormatContext* AInput, TOnePicturePackets* AOnePictures = nullptr);

// The packet of each video track that CountPicturesWhereUntold found to hold one picture, by stream
// index; owns them. Filled on the thread that opens the input, read-only afterwards.
class TOnePicturePackets {
public:
  TOnePicturePackets() = default;
  TOnePicturePackets(const TOnePicturePackets&) = delete;
  TOnePicturePackets& operator=(const TOnePicturePackets&) = delete;
  ~TOnePicturePackets() { Clear(); }
  // The packet of stream AStream; nullptr when none was found for it.
  const AVPacket* Of(int AStream) const;
  // Takes APacket over as stream AStream's (it is freed with the others).
  void Put(int AStream, AVPacket* APacket);
  void Clear();

private:
  std::vector<std::pair<int, AVPacket*>> FPackets;
};

// A cover of AInput: a picture marked as attached (IsAttachedPicture) or a one-picture track
// (IsOnePictureTrack). Its frame rate tells nothing; it stands for the whole sound of its file.
bool IsCoverStream(const AVFormatContext* AInput, const AVStream* AStream);

// Whether AInput has a video stream of moving pictures: one that is not a cover.
bool HasMovingPictures(const AVFormatContext* AInput);

// The rank of AStream (a stream of AInput) among the candidate sources of its kind; higher wins, ties go
// to the earlier stream. First come streams whose parameters can be decoded; then moving pictures
// before a cover (a video's thumbnail is no source for its pictures); then the stream FFmpeg itself
// names the best of its kind in its file.
int SourceRank(AVFormatContext* AInput, const AVStream* AStream);

// The index of the stream of AType of AInput that an output of that kind takes from that input when no
// map names one, and that the player plays: the best ranked of those not wholly discarded (AVDISCARD_ALL:
// another program's, a stream left out), the earlier on equal rank; -1 when there is none.
int SourceOf(AVFormatContext* AInput, AVMediaType AType);

// The video stream whose pictures an output takes, the player plays and the probe describes.
inline int PictureSourceOf(AVFormatContext* AInput) { return SourceOf(AInput, AVMEDIA_TYPE_VIDEO); }

// True when AStream is sound or pictures for which a decoder exists but whose parameters lack what its
// decoding is set up from (HasDecodableParameters): no probing of the file met a packet of it (a stream
// a recording lists but never carries). The conversions leave it out of their automatic map and the
// player out of its choice, each with a log line that names it (UnknownParametersText). Covers (attached
// pictures, left out for their own faults) and wholly discarded streams do not count.
bool StreamParametersUnknown(const AVStream* AStream);

// What AStream (StreamParametersUnknown) does not tell, for the log: "sound ..." or "pictures ...".
std::string UnknownParametersText(const AVStream* AStream);
