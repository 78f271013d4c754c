// Writing synthetic clips: one encoder per stream, fed in time order, packets interleaved by the muxer.
#include "tests/support/MediaGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/MediaDrawing.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Header of the text subtitle encoders (and the extradata of an ass stream).
const char kAssHeader[] =
    "[Script Info]\r\n"
    "ScriptType: v4.00+\r\n"
    "PlayResX: 384\r\n"
    "PlayResY: 288\r\n"
    "ScaledBorderAndShadow: yes\r\n"
    "\r\n"
    "[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\r\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\r\n"
    "\r\n"
    "[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// A failure inside the writer; MakeClip turns it into its error text.
struct ClipError {
  std::string Text;
};

// MakeClip is where the ClipError is caught. The ClipWriter there lives inside the try block, so
// its destructor has released encoders, packets and the output before the error text is stored.
// Code holding a raw FFmpeg pointer that no Track or ClipWriter owns must free it before calling
// this.
[[noreturn]] void Fail(const std::string& AText) { throw ClipError{AText}; }

// Results of zero or more pass through, so a call can be checked and used in one expression;
// WriteSubtitles takes the encoded size this way.
int Check(int AResult, const std::string& AWhat) {
  if (AResult < 0) Fail(AWhat + ": " + ff::ErrorText(AResult));
  return AResult;
}

// Returns a dictionary the caller must free, or null for an empty list. A name given twice keeps
// the later value, because av_dict_set without flags replaces an entry; OpenEncoder relies on this
// to let the caller's options override its own defaults.
AVDictionary* ToDictionary(const OptionList& AOptions) {
  AVDictionary* dict = nullptr;
  for (const auto& [name, value] : AOptions)
    if (ff::av_dict_set(&dict, name.c_str(), value.c_str(), 0) < 0) {
      // The dictionary is a raw pointer that nothing else owns, so it has to go before Fail
      // throws.
      ff::av_dict_free(&dict);
      Fail("cannot store option " + name);
    }
  return dict;
}

// Fails naming the options an open call did not use (left in ADict), then frees it.
void RequireAllUsed(AVDictionary*& ADict, const OptionList& AGiven, const std::string& AWhere) {
  // Only the names in AGiven are looked up. OpenEncoder passes the caller's options alone, so a
  // default it added itself that the encoder ignores is freed without an error, while a mistyped
  // option in a test's spec stops the clip.
  std::string unused;
  for (const auto& [name, value] : AGiven)
    if (ff::av_dict_get(ADict, name.c_str(), nullptr, 0) != nullptr) unused += (unused.empty() ? "" : ", ") + name;
  // Freed before the possible throw, and the reference parameter leaves the caller's pointer null.
  ff::av_dict_free(&ADict);
  if (!unused.empty()) Fail(AWhere + " did not take the option(s) " + unused);
}

// Rounds halves away from zero: 37.5 becomes 38 and -37.5 becomes -38.
std::int64_t Round(double AValue) { return static_cast<std::int64_t>(std::llround(AValue)); }

// One stream being written; owns its encoder, frame and converter.
struct Track {
  Track() = default;
  ~Track();
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  AVMediaType Kind = AVMEDIA_TYPE_UNKNOWN;
  // Replaced in mid-track when the picture size changes, so nothing should keep a copy of this
  // pointer across OpenVideo.
  AVCodecContext* Enc = nullptr;
  // Belongs to the output context and is not freed by the track.
  AVStream* Stream = nullptr;
  AVFrame* Frame = nullptr;
  // Set once the track has nothing more for the main loop to encode. The subtitle and cover tracks
  // are set so when added, which keeps NextTime from being asked of a subtitle track, whose Audio
  // is null.
  bool Done = false;
  // video: pictures [0, Total), Next the one to encode; Video holds the current picture size
  VideoTrackSpec Video;
  SwsContext* Sws = nullptr;
  int Dropped = 0;               // packets left out so far (DropFirstPackets)
  std::int64_t Encoded = 0;      // audio packets the encoder gave so far (AudioTrackSpec::DropEvery)
  std::vector<AVPacket*> Deferred;  // packets written at the file's end (WrittenLastFrom), owned
  std::vector<std::uint8_t> Rgb;
  // audio: samples [0, Total) in frames of FrameSize, Next the first sample of the next frame
  const AudioTrackSpec* Audio = nullptr;
  int FrameSize = 0;
  bool WholeFramesOnly = false;
  // In samples, both multiples of FrameSize when a hole is set. At -1 HoleStart can't equal Next,
  // which counts up from 0, so there is no hole.
  std::int64_t HoleStart = -1, HoleEnd = -1;
  std::int64_t Next = 0, Total = 0;
  // The fixed seed makes the noise the same on every run. It must not be zero, since xorshift maps
  // zero to zero and the noise would become a constant.
  std::uint32_t NoiseState = 2463534242u;  // AudioTrackSpec::Noise
  // AudioTrackSpec's StampJitter, LateEvery and StampPace: the packets moved so far, the random state of
  // the jitter, and the last stamp written (stream time base), which the next one stays above.
  std::int64_t Moved = 0;
  std::uint32_t JitterState = 2891336453u;
  std::int64_t LastMovedStamp = AV_NOPTS_VALUE;
  // Clip time of unit 0 in seconds (VideoStart, AudioStart): the encoder counts from 0, the packets are
  // moved by this much in the stream's time base.
  double Start = 0;
  // timestamps in the encoder's time base
  std::int64_t Offset = 0;       // StartOffset
  // The jump of the time stamps: every packet decoded from unit JumpFrom on (a picture or a sample;
  // -1 none; the least 64-bit number: every packet) is stamped JumpBy later, its presentation and decoding times together, as a muxer stamps
  // them at a clock's jump (with B-frames, pictures decoded before it and shown after it keep their
  // times).
  std::int64_t JumpFrom = -1;
  std::int64_t JumpBy = 0;

  // Real time of the next unit, in seconds.
  double NextTime() const {
    // Leaves out Offset and the jump, so shifted stamps don't change the order in which the main
    // loop feeds the encoders. With Start 0, picture 50 at 25 pictures a second and sample 88200
    // at 44100 Hz both give 2.0 s.
    return Start +
           (Kind == AVMEDIA_TYPE_VIDEO ? Next * av_q2d(av_inv_q(Video.FrameRate)) : Next / double(Audio->SampleRate));
  }
  std::int64_t Stamp(std::int64_t AUnit) const { return AUnit + Offset; }
  // Moves APacket (in the encoder's time base) across the jump when it is decoded after it.
  void Jump(AVPacket* APacket) const {
    // The decoding time decides, with the presentation time as a stand-by where there is none.
    // Offset is taken off because JumpFrom counts units from 0. With JumpFrom 50 and no offset, a
    // packet decoded at 48 and shown at 51 stays, while one decoded at 50 and shown at 52 moves.
    // For the least 64-bit number the comparison is never true, so every stamped packet moves.
    const std::int64_t decoded = APacket->dts != AV_NOPTS_VALUE ? APacket->dts : APacket->pts;
    if (JumpFrom == -1 || decoded == AV_NOPTS_VALUE || decoded - Offset < JumpFrom) return;
    if (APacket->pts != AV_NOPTS_VALUE) APacket->pts += JumpBy;
    if (APacket->dts != AV_NOPTS_VALUE) APacket->dts += JumpBy;
  }
};

// Runs on success and on failure alike. Deferred still holds packets only when writing stopped
// early, as WriteDeferredPictures frees and clears them. Encoders are opened and freed under
// AVCodecLock throughout, and the guard here covers just that one call.
Track::~Track() {
  if (Enc != nullptr) {
    platform::CriticalSectionGuard guard(AVCodecLock());
    ff::avcodec_free_context(&Enc);
  }
  ff::av_frame_free(&Frame);
  ff::sws_freeContext(Sws);
  for (AVPacket*& packet : Deferred) ff::av_packet_free(&packet);
}

// Builds one clip from one spec and is meant for a single call of Write. The Add methods create
// streams and opened encoders, the Encode methods draw or compute one unit and pass it to Send,
// and WritePackets adjusts whatever the encoder gives back and hands it to the muxer. Any step may
// throw ClipError, after which the destructor alone cleans up.
class ClipWriter {
public:
  ClipWriter(const std::string& APath, const ClipSpec& ASpec) : FPath(APath), FSpec(ASpec) {}
  ~ClipWriter();
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  void Write();

private:
  void Validate() const;
  void AddVideo(const VideoTrackSpec& ASpec, bool AFirst);
  void OpenVideo(Track& ATrack, bool AFirst);
  void AddData();
  void AddChapters();
  void WriteData();
  void AddAudio(const AudioTrackSpec& ATrack);
  void AddSubtitle();
  void AddCover();
  void WriteCover();
  double ClipEnd() const;
  void OpenEncoder(Track& ATrack, const OptionList& AOptions, const std::string& AName, bool AGlobalHeader = true);
  AVStream* NewStream(Track& ATrack, const std::string& ALanguage);
  void WriteSubtitles();
  void EncodeVideo(Track& ATrack);
  void EncodeAudio(Track& ATrack);
  void Send(Track& ATrack, AVFrame* AFrame);
  // Writes the pictures held back (VideoTrackSpec::WrittenLastFrom) and lets them go.
  void WriteDeferredPictures();
  void WritePackets(Track& ATrack);
  // An audio packet's stamps (stream time base) moved as AudioTrackSpec's StampJitter, LateEvery and
  // StampPace ask.
  void MoveSoundStamp(Track& ATrack, AVPacket* APacket);
  std::int64_t UnitsPerSecondScaled(double ASeconds, AVRational ATimeBase) const;

  std::string FPath;
  // Held by reference, and the audio tracks point into its Audio list, so the spec must outlive
  // the writer and stay unchanged while it works.
  const ClipSpec& FSpec;
  AVFormatContext* FOutput = nullptr;
  bool FNegativeTimestamps = false;  // the muxer stores timestamps below zero
  std::vector<std::unique_ptr<Track>> FTracks;
  // This and FCover point at tracks owned by FTracks. They stay valid as the vector grows because
  // the tracks are held through unique_ptr.
  Track* FSubtitle = nullptr;
  Track* FCover = nullptr;
  AVStream* FData = nullptr;
  // The one packet shared by all writing methods. av_interleaved_write_frame takes over its data
  // and leaves it blank, so it can be filled again straight after each write.
  AVPacket* FPacket = nullptr;
};

// The tracks go first, while the streams they point to still exist. The file is closed before the
// context is freed, because avformat_free_context does not close it. After a complete Write pb is
// already null and the closing is skipped.
ClipWriter::~ClipWriter() {
  FTracks.clear();
  ff::av_packet_free(&FPacket);
  if (FOutput != nullptr) {
    if (FOutput->pb != nullptr && (FOutput->oformat->flags & AVFMT_NOFILE) == 0) ff::avio_closep(&FOutput->pb);
    ff::avformat_free_context(FOutput);
  }
}

// Runs before anything is allocated or created on disk, so a bad spec leaves no file behind.
// Comparisons such as !(x > 0) are written that way round because they also reject a NaN, which x
// <= 0 would let through.
void ClipWriter::Validate() const {
  if (!FSpec.HasVideo && FSpec.Audio.empty() && !FSpec.HasSubtitle) Fail("the clip has no stream");
  if (FSpec.FrameCount <= 0 && !(FSpec.Duration > 0)) Fail("the clip needs a duration or a frame count");
  if (FSpec.HasVideo) {
    std::vector<VideoTrackSpec> tracks = {FSpec.Video};
    tracks.insert(tracks.end(), FSpec.MoreVideo.begin(), FSpec.MoreVideo.end());
    for (const VideoTrackSpec& v : tracks) {
      if (v.Width <= 0 || v.Height <= 0) Fail("bad picture size");
      if (v.FrameRate.num <= 0 || v.FrameRate.den <= 0) Fail("bad frame rate");
      // ResizeAt at zero or below means the size never changes, and the new size is then not
      // looked at.
      if (v.ResizeAt > 0 && (v.ResizeWidth <= 0 || v.ResizeHeight <= 0)) Fail("bad size to change to");
    }
  }
  for (const AudioTrackSpec& a : FSpec.Audio)
    if (a.SampleRate <= 0 || a.Channels <= 0) Fail("bad audio sample rate or channel count");
  if (!(FSpec.VideoStart >= 0) || !(FSpec.AudioStart >= 0)) Fail("the pictures and the sound cannot start before 0");
  if (FSpec.HasVideo) {
    // A VideoLength of zero or more counts as given; a negative one means the pictures run to the
    // clip's end.
    if (FSpec.FrameCount > 0 && FSpec.VideoLength >= 0) Fail("give either FrameCount or VideoLength");
    if (FSpec.FrameCount <= 0 && !((FSpec.VideoLength >= 0 ? FSpec.VideoLength : ClipEnd() - FSpec.VideoStart) > 0))
      Fail("the pictures start at or after the clip's end");
  }
  if (!FSpec.Audio.empty() && !((FSpec.AudioLength >= 0 ? FSpec.AudioLength : ClipEnd() - FSpec.AudioStart) > 0))
    Fail("the sound starts at or after the clip's end");
  if (!FSpec.Cover.Codec.empty() && (FSpec.Cover.Width <= 0 || FSpec.Cover.Height <= 0)) Fail("bad cover size");
}

// With a frame count the pictures set the end and Duration is ignored: 40 pictures at 25 a second
// starting at 0.5 s end at 0.5 + 1.6 = 2.1 s. Sound without a length of its own is measured
// against the same end.
double ClipWriter::ClipEnd() const {
  if (FSpec.FrameCount > 0 && FSpec.HasVideo)
    return FSpec.VideoStart + FSpec.FrameCount * av_q2d(av_inv_q(FSpec.Video.FrameRate));
  return FSpec.Duration;
}

// Turns seconds into whole ticks of ATimeBase, to the nearest tick: 1.5 s in a base of 1/25 is
// 37.5, which gives 38 ticks.
std::int64_t ClipWriter::UnitsPerSecondScaled(double ASeconds, AVRational ATimeBase) const {
  return Round(ASeconds * ATimeBase.den / ATimeBase.num);
}

void ClipWriter::OpenEncoder(Track& ATrack, const OptionList& AOptions, const std::string& AName, bool AGlobalHeader) {
  // Muxers with this flag want the codec headers in the stream's parameters instead of in the
  // packets. OpenVideo passes false when it reopens an encoder, since the file header is already
  // written and the new headers can travel only with the pictures.
  if (AGlobalHeader && (FOutput->oformat->flags & AVFMT_GLOBALHEADER) != 0) ATrack.Enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Defaults that keep the clips small, quick and exactly as asked; the caller's options come last.
  OptionList options;
  // Both branches below switch off key frames at scene changes, so key frames follow the GOP size.
  // For libx264 a threshold of 0 does this; for other video encoders that have the option, a huge
  // threshold puts a scene change out of reach.
  const std::string codec = ATrack.Enc->codec->name;
  // libx264 with its B-frames left to it (max_b_frames < 0) writes them as x264's defaults do, at the
  // fastest preset that keeps them.
  if (codec == "libx264")
    options = {{"preset", ATrack.Enc->max_b_frames < 0 ? "veryfast" : "ultrafast"}, {"sc_threshold", "0"}};
  else if (ATrack.Kind == AVMEDIA_TYPE_VIDEO && ff::av_opt_find(ATrack.Enc->priv_data, "sc_threshold", nullptr, 0, 0) != nullptr)
    options = {{"sc_threshold", "1000000000"}};
  // Appended after the defaults so that, for a repeated name, the caller's value is the one
  // ToDictionary keeps.
  options.insert(options.end(), AOptions.begin(), AOptions.end());
  AVDictionary* dict = ToDictionary(options);
  int result;
  {
    // The lock covers the opening alone and is released before any error is raised. avcodec_open2
    // replaces the dictionary with the options it did not use, which RequireAllUsed inspects
    // below.
    platform::CriticalSectionGuard guard(AVCodecLock());
    result = ff::avcodec_open2(ATrack.Enc, ATrack.Enc->codec, &dict);
  }
  if (result < 0) {
    ff::av_dict_free(&dict);
    Check(result, "cannot open encoder " + AName);
  }
  RequireAllUsed(dict, AOptions, "encoder " + AName);
}

// The encoder must be open already, because opening fills in the headers and frame size that are
// copied into the stream here.
AVStream* ClipWriter::NewStream(Track& ATrack, const std::string& ALanguage) {
  AVStream* stream = ff::avformat_new_stream(FOutput, nullptr);
  if (stream == nullptr) Fail("cannot add a stream");
  Check(ff::avcodec_parameters_from_context(stream->codecpar, ATrack.Enc), "cannot copy codec parameters");
  // Only a wish: the muxer may choose another time base while writing the header. Stamps are
  // therefore converted with the stream's value at the time of each packet, not with this one.
  stream->time_base = ATrack.Enc->time_base;
  if (!ALanguage.empty()) Check(ff::av_dict_set(&stream->metadata, "language", ALanguage.c_str(), 0), "metadata");
  ATrack.Stream = stream;
  return stream;
}

// The type check catches a valid encoder used for the wrong kind of track, such as an audio
// encoder named as a video codec, before its context is set up with fields that don't apply.
const AVCodec* FindEncoder(const std::string& AName, AVMediaType AKind) {
  const AVCodec* codec = ff::avcodec_find_encoder_by_name(AName.c_str());
  if (codec == nullptr) Fail("no encoder named " + AName);
  if (codec->type != AKind) Fail("encoder " + AName + " is not a " + ff::av_get_media_type_string(AKind) + " encoder");
  return codec;
}

// Opens the video encoder for the track's current size, with a picture buffer and a converter to match.
// A later opening (a size change) leaves the stream's parameters alone and keeps the headers in band.
void ClipWriter::OpenVideo(Track& ATrack, bool AFirst) {
  const VideoTrackSpec& spec = ATrack.Video;
  const AVCodec* codec = FindEncoder(spec.Codec, AVMEDIA_TYPE_VIDEO);
  AVPixelFormat format = AV_PIX_FMT_NONE;
  if (!spec.PixelFormat.empty()) {
    format = ff::av_get_pix_fmt(spec.PixelFormat.c_str());
    if (format == AV_PIX_FMT_NONE) Fail("unknown pixel format " + spec.PixelFormat);
  } else {
    // The first format the encoder lists is its default choice; an encoder without a list gets
    // YUV420P.
    format = codec->pix_fmts != nullptr ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
  }
  if (ATrack.Enc != nullptr) {
    platform::CriticalSectionGuard guard(AVCodecLock());
    ff::avcodec_free_context(&ATrack.Enc);
  }
  ATrack.Enc = ff::avcodec_alloc_context3(codec);
  if (ATrack.Enc == nullptr) Fail("cannot allocate an encoder");
  AVCodecContext* enc = ATrack.Enc;
  enc->width = spec.Width;
  enc->height = spec.Height;
  enc->pix_fmt = format;
  // One tick is one picture, so picture numbers serve directly as time stamps: at 25 pictures a
  // second the base is 1/25 and picture 50 is stamped 50.
  enc->time_base = av_inv_q(spec.FrameRate);
  enc->framerate = spec.FrameRate;
  enc->sample_aspect_ratio = spec.SampleAspect;
  enc->gop_size = std::max(spec.GopSize, 1);
  enc->keyint_min = enc->gop_size;
  const bool x264 = std::string(codec->name) == "libx264";
  // A negative MaxBFrames leaves the choice to libx264, passed on as -1, and means no B-frames for
  // the other encoders. OpenEncoder reads the -1 again to pick the preset, so this must be set
  // before it is called.
  enc->max_b_frames = spec.MaxBFrames >= 0 ? spec.MaxBFrames : x264 ? -1 : 0;
  // Without B-frames, hand each picture out at once (the decoder of a size change drops a held one).
  if (codec->id == AV_CODEC_ID_MPEG2VIDEO && enc->max_b_frames == 0) enc->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // A single thread keeps the encoded bytes from depending on how many cores the machine has.
  enc->thread_count = 1;
  if (spec.BitRate > 0) enc->bit_rate = spec.BitRate;
  OpenEncoder(ATrack, spec.CodecOptions, spec.Codec, AFirst);
  if (AFirst) {
    AVStream* stream = NewStream(ATrack, spec.Language);
    stream->avg_frame_rate = spec.FrameRate;
    stream->r_frame_rate = spec.FrameRate;
    stream->sample_aspect_ratio = spec.SampleAspect;
    if (spec.DisplayTurn != 0 || spec.DisplayMirrorX || spec.DisplayMirrorY) {
      // The matrix is side data owned by the stream and has to be there before the header is
      // written. The rotation comes first because setting it overwrites the whole matrix, while
      // the flip alters what is already in it.
      auto* matrix = reinterpret_cast<std::int32_t*>(
          ff::av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
      if (matrix == nullptr) Fail("cannot add a display matrix");
      ff::av_display_rotation_set(matrix, spec.DisplayTurn);
      ff::av_display_matrix_flip(matrix, spec.DisplayMirrorX ? 1 : 0, spec.DisplayMirrorY ? 1 : 0);
    }
  }

  // The converter changes only the pixel layout; source and target have the same size. The old
  // one, if any, was built for the previous size and can't be used again.
  ff::sws_freeContext(ATrack.Sws);
  ATrack.Sws = nullptr;
  ATrack.Sws = ff::sws_getContext(spec.Width, spec.Height, AV_PIX_FMT_RGB24, spec.Width, spec.Height, format,
                                  SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (ATrack.Sws == nullptr) Fail(std::string("cannot convert pictures to ") + ff::av_get_pix_fmt_name(format));
  ff::av_frame_free(&ATrack.Frame);
  ATrack.Frame = ff::av_frame_alloc();
  if (ATrack.Frame == nullptr) Fail("out of memory");
  ATrack.Frame->format = format;
  ATrack.Frame->width = spec.Width;
  ATrack.Frame->height = spec.Height;
  // The format and size above must be set first, since the buffer's layout is worked out from
  // them.
  Check(ff::av_frame_get_buffer(ATrack.Frame, 0), "cannot allocate a picture");
}

// A video track of ASpec over the pictures' span; AFirst: the clip's Video, whose pictures FrameCount
// counts.
void ClipWriter::AddVideo(const VideoTrackSpec& ASpec, bool AFirst) {
  auto track = std::make_unique<Track>();
  track->Kind = AVMEDIA_TYPE_VIDEO;
  track->Video = ASpec;
  OpenVideo(*track, true);
  const VideoTrackSpec& spec = ASpec;
  const double frameSeconds = av_q2d(av_inv_q(spec.FrameRate));
  // Each track counts pictures at its own rate over the same span. If 50 pictures at 25 a second
  // make the clip 2 s long, a further track at 30 a second gets 2 / (1/30) = 60. At least one
  // picture is made, and PictureCount can only lower the number.
  const double seconds = FSpec.VideoLength >= 0 ? FSpec.VideoLength : ClipEnd() - FSpec.VideoStart;
  track->Total = FSpec.FrameCount > 0 && AFirst ? FSpec.FrameCount
                                                : std::max<std::int64_t>(1, Round(seconds / frameSeconds));
  if (spec.PictureCount > 0) track->Total = std::min<std::int64_t>(track->Total, spec.PictureCount);
  track->Start = FSpec.VideoStart;
  track->Offset = UnitsPerSecondScaled(FSpec.StartOffset, track->Enc->time_base);
  if (FSpec.Jump.At >= 0 && FSpec.Jump.Video) {
    // The first picture at or after the jump: at 0.1 s and 25 pictures a second the quotient is
    // 2.5, so picture 3. The 1e-9 keeps a quotient that floating point left a hair above a whole
    // number from moving on to the next picture. Clamping to 0 keeps the result from ever being
    // -1, which stands for no jump.
    track->JumpFrom = FSpec.Jump.WholeStreams
                          ? std::numeric_limits<std::int64_t>::min()
                          : std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(
                                                          (FSpec.Jump.At - FSpec.VideoStart) / frameSeconds - 1e-9)));
    track->JumpBy = UnitsPerSecondScaled(FSpec.Jump.By, track->Enc->time_base);
  }
  FTracks.push_back(std::move(track));
}

// Has no encoder and no Track, so the main loop does not see this stream; WriteData fills it in
// one go after the header.
void ClipWriter::AddData() {
  AVStream* stream = ff::avformat_new_stream(FOutput, nullptr);
  if (stream == nullptr) Fail("cannot add a stream");
  stream->codecpar->codec_type = AVMEDIA_TYPE_DATA;
  stream->codecpar->codec_id = AV_CODEC_ID_SMPTE_KLV;
  stream->time_base = AVRational{1, 1000};
  FData = stream;
}

void ClipWriter::AddChapters() {
  for (const ChapterSpec& chapter : FSpec.Chapters) {
    // The array is grown with FFmpeg's allocator because the output context frees it. The count
    // rises only when the new entry is in place, so a failure in between leaves a list that can
    // still be freed.
    void* grown = ff::av_realloc(FOutput->chapters, (FOutput->nb_chapters + 1) * sizeof(AVChapter*));
    if (grown == nullptr) Fail("out of memory");
    FOutput->chapters = static_cast<AVChapter**>(grown);
    auto* entry = static_cast<AVChapter*>(ff::av_mallocz(sizeof(AVChapter)));
    if (entry == nullptr) Fail("out of memory");
    FOutput->chapters[FOutput->nb_chapters++] = entry;  // freed with the context from here on
    entry->id = static_cast<std::int64_t>(FOutput->nb_chapters);
    entry->time_base = AVRational{1, 1000};
    // Chapters shift with StartOffset as the streams do: a start of 1.5 s with an offset of 10 s
    // is stored as 11500.
    entry->start = Round((chapter.Start + FSpec.StartOffset) * 1000);
    entry->end = Round((chapter.End + FSpec.StartOffset) * 1000);
    if (!chapter.Title.empty()) Check(ff::av_dict_set(&entry->metadata, "title", chapter.Title.c_str(), 0), "metadata");
  }
}

// Small KLV items (a 16-byte key, a one-byte length, the value) spread evenly over the clip.
void ClipWriter::WriteData() {
  if (FData == nullptr) return;
  const double seconds = FSpec.FrameCount > 0 && FSpec.HasVideo ? FSpec.FrameCount * av_q2d(av_inv_q(FSpec.Video.FrameRate))
                                                                 : FSpec.Duration;
  const std::uint8_t key[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x0b, 0x01, 0x01, 0x0e, 0x01, 0x03, 0x01, 0x01, 0, 0, 0};
  // Item i is stamped at i / DataPackets of the span, so the first is at the start and none at the
  // end: 4 items over 2 s fall at 0, 500, 1000 and 1500 ms, before the offset is added.
  for (int i = 0; i < FSpec.DataPackets; ++i) {
    Check(ff::av_new_packet(FPacket, 16 + 1 + 4), "out of memory");
    std::memcpy(FPacket->data, key, sizeof key);
    FPacket->data[16] = 4;
    // The value is the item's number with the highest byte first: item 258 is stored as 0, 0, 1,
    // 2.
    for (int b = 0; b < 4; ++b) FPacket->data[17 + b] = static_cast<std::uint8_t>(i >> (8 * (3 - b)));
    const std::int64_t ms = Round((seconds * i / FSpec.DataPackets + FSpec.StartOffset) * 1000);
    FPacket->pts = FPacket->dts = ff::av_rescale_q(ms, AVRational{1, 1000}, FData->time_base);
    FPacket->stream_index = FData->index;
    FPacket->flags |= AV_PKT_FLAG_KEY;
    Check(ff::av_interleaved_write_frame(FOutput, FPacket), "cannot write a data packet");
  }
}

void ClipWriter::AddAudio(const AudioTrackSpec& ASpec) {
  auto track = std::make_unique<Track>();
  track->Kind = AVMEDIA_TYPE_AUDIO;
  // Points into the spec's Audio list instead of copying, unlike Video, whose size changes during
  // the writing.
  track->Audio = &ASpec;
  const AVCodec* codec = FindEncoder(ASpec.Codec, AVMEDIA_TYPE_AUDIO);
  // The list ends with a zero; a null list means the encoder names no limits, and the rate is then
  // left to the opening to accept or refuse.
  if (codec->supported_samplerates != nullptr) {
    bool found = false;
    for (const int* r = codec->supported_samplerates; *r != 0; ++r) found = found || *r == ASpec.SampleRate;
    if (!found) Fail("encoder " + ASpec.Codec + " does not take " + std::to_string(ASpec.SampleRate) + " Hz");
  }
  track->Enc = ff::avcodec_alloc_context3(codec);
  if (track->Enc == nullptr) Fail("cannot allocate an encoder");
  AVCodecContext* enc = track->Enc;
  enc->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  enc->sample_rate = ASpec.SampleRate;
  if (ASpec.ChannelMask != 0) {
    Check(ff::av_channel_layout_from_mask(&enc->ch_layout, ASpec.ChannelMask), "channel layout");
    // The mask sets the channel count by the bits in it, so a mask that disagrees with Channels is
    // refused here.
    if (enc->ch_layout.nb_channels != ASpec.Channels) Fail("the channel mask does not hold Channels channels");
  } else {
    ff::av_channel_layout_default(&enc->ch_layout, ASpec.Channels);
  }
  enc->time_base = AVRational{1, ASpec.SampleRate};
  enc->thread_count = 1;
  if (ASpec.BitRate > 0) enc->bit_rate = ASpec.BitRate;
  OpenEncoder(*track, ASpec.CodecOptions, ASpec.Codec);
  NewStream(*track, ASpec.Language);

  // Encoders with a fixed frame size report it once opened, so this has to follow OpenEncoder. The
  // others take any length and get 1024 samples at a time. WholeFramesOnly marks fixed-size
  // encoders that also refuse a shorter last frame; EncodeAudio fills that one up with silence.
  const bool variable = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || enc->frame_size <= 0;
  track->FrameSize = variable ? 1024 : enc->frame_size;
  track->WholeFramesOnly = !variable && (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0;
  track->Frame = ff::av_frame_alloc();
  if (track->Frame == nullptr) Fail("out of memory");
  track->Frame->format = enc->sample_fmt;
  track->Frame->sample_rate = enc->sample_rate;
  track->Frame->nb_samples = track->FrameSize;
  Check(ff::av_channel_layout_copy(&track->Frame->ch_layout, &enc->ch_layout), "channel layout");
  Check(ff::av_frame_get_buffer(track->Frame, 0), "cannot allocate audio samples");

  const double seconds = FSpec.AudioLength >= 0 ? FSpec.AudioLength : ClipEnd() - FSpec.AudioStart;
  track->Total = std::max<std::int64_t>(1, Round(seconds * ASpec.SampleRate));
  track->Start = FSpec.AudioStart;
  track->Offset = UnitsPerSecondScaled(FSpec.StartOffset, enc->time_base);
  const std::int64_t frame = track->FrameSize;
  if (FSpec.Jump.At >= 0 && FSpec.Jump.Audio) {
    // From the first whole frame at or after the jump's time.
    const std::int64_t at = Round((FSpec.Jump.At - FSpec.AudioStart) * ASpec.SampleRate);
    // Rounded up to a frame's start: a jump at 1 s in 48000 Hz sound with frames of 1152 gives
    // (48000 + 1151) / 1152 = 42 whole frames, so sample 48384.
    track->JumpFrom = FSpec.Jump.WholeStreams ? std::numeric_limits<std::int64_t>::min()
                                              : std::max<std::int64_t>(0, (at + frame - 1) / frame * frame);
    track->JumpBy = UnitsPerSecondScaled(FSpec.Jump.By, enc->time_base);
  }
  if (FSpec.AudioHoleAt >= 0) {
    const std::int64_t at = Round((FSpec.AudioHoleAt - FSpec.AudioStart) * ASpec.SampleRate);
    // Rounded down to a frame's start, because EncodeAudio looks for the hole by equality and Next
    // moves in whole frames. At 48000 Hz with frames of 1152, a hole at 1 s starts at 41 * 1152 =
    // 47232. A length of 0.5 s is 20.8 frames, rounded to 21, so it ends at 71424. A hole is at
    // least one frame long.
    track->HoleStart = std::max<std::int64_t>(0, at / frame * frame);
    track->HoleEnd = track->HoleStart + std::max<std::int64_t>(1, Round(FSpec.AudioHoleLength * ASpec.SampleRate / frame)) * frame;
  }
  FTracks.push_back(std::move(track));
}

void ClipWriter::AddSubtitle() {
  const SubtitleTrackSpec& spec = FSpec.Subtitle;
  auto track = std::make_unique<Track>();
  track->Kind = AVMEDIA_TYPE_SUBTITLE;
  const AVCodec* codec = FindEncoder(spec.Codec, AVMEDIA_TYPE_SUBTITLE);
  track->Enc = ff::avcodec_alloc_context3(codec);
  if (track->Enc == nullptr) Fail("cannot allocate an encoder");
  track->Enc->time_base = AVRational{1, 1000};
  const std::size_t headerSize = sizeof kAssHeader - 1;
  // The header has to be in place before the encoder is opened. It comes from FFmpeg's allocator
  // because the codec context frees it, and the extra zeroed byte ends the text without being
  // counted in the size.
  track->Enc->subtitle_header = static_cast<std::uint8_t*>(ff::av_mallocz(headerSize + 1));
  if (track->Enc->subtitle_header == nullptr) Fail("out of memory");
  std::memcpy(track->Enc->subtitle_header, kAssHeader, headerSize);
  track->Enc->subtitle_header_size = static_cast<int>(headerSize);
  if (FSpec.HasVideo) track->Enc->width = FSpec.Video.Width, track->Enc->height = FSpec.Video.Height;
  OpenEncoder(*track, {}, spec.Codec);
  NewStream(*track, spec.Language);
  track->Done = true;  // written in one go before the pictures and the sound
  FSubtitle = track.get();
  FTracks.push_back(std::move(track));
}

void ClipWriter::AddCover() {
  const CoverSpec& spec = FSpec.Cover;
  auto track = std::make_unique<Track>();
  track->Kind = AVMEDIA_TYPE_VIDEO;
  // Filling a video spec from the cover's lets OpenVideo, the converter and DrawPicture serve the
  // cover unchanged.
  track->Video.Codec = spec.Codec;
  track->Video.Width = spec.Width;
  track->Video.Height = spec.Height;
  track->Video.PixelFormat = spec.PixelFormat;
  track->Video.FrameRate = AVRational{1, 1};
  track->Video.FrameNumberPattern = true;
  OpenVideo(*track, true);
  // Must be set before the header is written, since that is when the muxer learns that this stream
  // is a picture attached to the clip and not a moving one.
  track->Stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
  // The mp3 muxer keeps these as the picture's description and type (APIC: "Cover (front)").
  Check(ff::av_dict_set(&track->Stream->metadata, "title", "Cover", 0), "metadata");
  Check(ff::av_dict_set(&track->Stream->metadata, "comment", "Cover (front)", 0), "metadata");
  track->Done = true;  // written in one go before the sound
  FCover = track.get();
  FTracks.push_back(std::move(track));
}

// Where the compressed picture data of an encoded JPEG or PNG picture starts, plus two bytes (the JPEG
// start-of-scan header's end, or zlib's header in the first PNG IDAT chunk); -1 when not found.
int PictureDataStart(const AVPacket* APacket) {
  const std::string_view data(reinterpret_cast<const char*>(APacket->data), static_cast<std::size_t>(APacket->size));
  const std::size_t idat = data.find("IDAT");
  if (idat != std::string_view::npos) return static_cast<int>(idat + 4 + 2);
  const std::size_t scan = data.find("\xff\xda");
  if (scan == std::string_view::npos || scan + 4 > data.size()) return -1;
  // The header's length is stored high byte first and counts its own two bytes but not the two
  // marker bytes. With the marker at 600 and a length of 12 the header ends at 614, and the result
  // is 616. The casts stop a signed char from turning bytes above 127 negative.
  const int length = (static_cast<std::uint8_t>(data[scan + 2]) << 8) | static_cast<std::uint8_t>(data[scan + 3]);
  return static_cast<int>(scan + 2 + length + 2);
}

// The cover's one picture, stamped 0. The mp3 muxer holds the sound back until it has every picture;
// mp4 keeps it for the metadata it writes at the end.
void ClipWriter::WriteCover() {
  if (FCover == nullptr) return;
  Track& track = *FCover;
  // The encoder may still hold a reference to the buffer from an earlier picture; this makes a
  // private copy in that case, so drawing can't alter a picture already sent.
  Check(ff::av_frame_make_writable(track.Frame), "picture not writable");
  detail::DrawPicture(track.Video, FSpec.Cover.Number, track.Rgb);
  const std::uint8_t* src[4] = {track.Rgb.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {track.Video.Width * 3, 0, 0, 0};
  Check(ff::sws_scale(track.Sws, src, srcStride, 0, track.Video.Height, track.Frame->data, track.Frame->linesize),
        "cannot convert the picture");
  track.Frame->pts = 0;
  track.Frame->pict_type = AV_PICTURE_TYPE_I;
  track.Frame->key_frame = 1;
  Check(ff::avcodec_send_frame(track.Enc, track.Frame), "cannot encode the cover");
  // Ends the stream at once, so an encoder that would hold the picture back gives it out now. The
  // last call of this method then expects the end of the stream, which proves there was exactly
  // one packet.
  Check(ff::avcodec_send_frame(track.Enc, nullptr), "cannot encode the cover");
  Check(ff::avcodec_receive_packet(track.Enc, FPacket), "cannot encode the cover");
  FPacket->pts = FPacket->dts = 0;
  FPacket->duration = 0;
  FPacket->stream_index = track.Stream->index;
  FPacket->flags |= AV_PKT_FLAG_KEY;
  if (FSpec.Cover.Damage != CoverDamage::None) {
    // The packet's data may be shared, so a private copy is made before it is overwritten. The
    // size stays the same and only the content changes, either from the third byte on or from
    // where PictureDataStart ends the headers. The filler depends on the position alone: byte 10
    // becomes 370 mod 256 = 114.
    Check(ff::av_packet_make_writable(FPacket), "cover not writable");
    const int from = FSpec.Cover.Damage == CoverDamage::AllButStart ? 2 : PictureDataStart(FPacket);
    if (from < 0) Fail("the cover's picture data cannot be found");
    for (int i = from; i < FPacket->size; ++i) FPacket->data[i] = static_cast<std::uint8_t>(i * 37);
  }
  Check(ff::av_interleaved_write_frame(FOutput, FPacket), "cannot write the cover");
  if (ff::avcodec_receive_packet(track.Enc, FPacket) != AVERROR_EOF)
    Fail("the cover encoder gave more than one picture");
}

void ClipWriter::WriteSubtitles() {
  if (FSubtitle == nullptr) return;
  std::vector<std::uint8_t> buffer(64 * 1024);
  int order = 0;
  const bool bitmap = FSubtitle->Enc->codec_descriptor != nullptr &&
                      (FSubtitle->Enc->codec_descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
  for (const SubtitleCue& cue : FSpec.Subtitle.Cues) {
    // The line has the form FFmpeg's text subtitle encoders expect, a running number followed by
    // the event's fields without its times. The first cue of SampleCues gives
    // "0,0,Default,,0,0,0,,First line".
    std::string dialogue = std::to_string(order++) + ",0,Default,,0,0,0,," + cue.Text;
    AVSubtitleRect rect{};
    std::vector<std::uint8_t> indexes;
    std::uint32_t palette[4] = {0x00000000u, cue.Colour, 0xff000000u, 0xffffffffu};
    if (bitmap) {
      // Every pixel is index 1, the cue's colour in the palette, so a bitmap cue is a plain filled
      // rectangle.
      indexes.assign(static_cast<std::size_t>(cue.Width) * cue.Height, 1);
      rect.type = SUBTITLE_BITMAP;
      rect.x = cue.X;
      rect.y = cue.Y;
      rect.w = cue.Width;
      rect.h = cue.Height;
      rect.nb_colors = 4;
      rect.data[0] = indexes.data();
      rect.linesize[0] = cue.Width;
      rect.data[1] = reinterpret_cast<std::uint8_t*>(palette);
      rect.linesize[1] = 4 * 4;
    } else {
      rect.type = SUBTITLE_ASS;
      rect.ass = dialogue.data();
    }
    // The rectangle and all it points to are locals of this loop, so the subtitle must not be
    // passed to avsubtitle_free, which would try to free them.
    AVSubtitleRect* rects[1] = {&rect};
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    subtitle.format = bitmap ? 0 : 1;
    subtitle.pts = Round((cue.Start + FSpec.StartOffset) * AV_TIME_BASE);
    subtitle.start_display_time = 0;
    // The display time is unsigned, so a cue that ends before it starts is held at 0 instead of
    // wrapping to a huge number. A cue from 0.1 to 0.4 s gives 300 ms.
    subtitle.end_display_time = static_cast<std::uint32_t>(std::max<std::int64_t>(0, Round((cue.End - cue.Start) * 1000)));
    int size = Check(ff::avcodec_encode_subtitle(FSubtitle->Enc, buffer.data(), static_cast<int>(buffer.size()), &subtitle),
                     "cannot encode a subtitle");
    Check(ff::av_new_packet(FPacket, size), "out of memory");
    std::memcpy(FPacket->data, buffer.data(), static_cast<std::size_t>(size));
    const AVRational ms{1, 1000};
    FPacket->pts = FPacket->dts = ff::av_rescale_q(Round((cue.Start + FSpec.StartOffset) * 1000), ms, FSubtitle->Stream->time_base);
    FPacket->duration = ff::av_rescale_q(subtitle.end_display_time, ms, FSubtitle->Stream->time_base);
    FPacket->stream_index = FSubtitle->Stream->index;
    FPacket->flags |= AV_PKT_FLAG_KEY;
    Check(ff::av_interleaved_write_frame(FOutput, FPacket), "cannot write a subtitle packet");
  }
}

// Empties the encoder of the packets it has ready. The order of the steps matters: the jump and
// the priming shift count in the encoder's time base and must come before the rescaling, while the
// start shift and the sound's stamp changes count in the stream's and must come after it.
void ClipWriter::WritePackets(Track& ATrack) {
  for (;;) {
    int result = ff::avcodec_receive_packet(ATrack.Enc, FPacket);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    Check(result, "encoding failed");
    // The count belongs to the track and not to the encoder, so it carries on across a size
    // change. Later packets keep their stamps, and the stream simply begins later.
    if (ATrack.Kind == AVMEDIA_TYPE_VIDEO && ATrack.Dropped < ATrack.Video.DropFirstPackets) {
      ++ATrack.Dropped;
      ff::av_packet_unref(FPacket);
      continue;
    }
    // With DropEvery 3 the 3rd, 6th and 9th packets are left out. The others keep their stamps, so
    // each one dropped leaves a gap in time.
    if (ATrack.Kind == AVMEDIA_TYPE_AUDIO && ATrack.Audio->DropEvery > 0 && ++ATrack.Encoded % ATrack.Audio->DropEvery == 0) {
      ff::av_packet_unref(FPacket);
      continue;
    }
    // A packet without a duration gets one unit of its track, one picture or one full audio frame,
    // still in the encoder's time base.
    if (FPacket->duration <= 0)
      FPacket->duration = ATrack.Kind == AVMEDIA_TYPE_VIDEO ? 1 : ATrack.FrameSize;
    ATrack.Jump(FPacket);
    if (ATrack.Kind == AVMEDIA_TYPE_AUDIO && (!FNegativeTimestamps || ATrack.Start > 0) &&
        ATrack.Enc->initial_padding > 0) {
      // The encoder stamps its priming samples before zero. A muxer without negative timestamps would
      // shift every stream to make up for it (and avi then misplaces pictures): start the sound at
      // zero instead, priming included, as a plain recording would. So too for a sound that starts
      // later: mp4 then writes an empty edit before it, and its edit list has no room left to hide the
      // priming.
      if (FPacket->pts != AV_NOPTS_VALUE) FPacket->pts += ATrack.Enc->initial_padding;
      if (FPacket->dts != AV_NOPTS_VALUE) FPacket->dts += ATrack.Enc->initial_padding;
    }
    FPacket->stream_index = ATrack.Stream->index;
    // For example, picture 3 in a base of 1/25 becomes 120 in a base of 1/1000.
    ff::av_packet_rescale_ts(FPacket, ATrack.Enc->time_base, ATrack.Stream->time_base);
    if (ATrack.Start > 0) {
      // In the stream's time base, which the muxer chose in writing the header (fine enough for whole
      // milliseconds in matroska and mp4).
      const std::int64_t shift = UnitsPerSecondScaled(ATrack.Start, ATrack.Stream->time_base);
      if (FPacket->pts != AV_NOPTS_VALUE) FPacket->pts += shift;
      if (FPacket->dts != AV_NOPTS_VALUE) FPacket->dts += shift;
    }
    if (ATrack.Kind == AVMEDIA_TYPE_AUDIO) MoveSoundStamp(ATrack, FPacket);
    // In decoding order: once one picture is held back, every later packet is (with B-frames some of
    // them show before WrittenLastFrom).
    if (ATrack.Kind == AVMEDIA_TYPE_VIDEO && ATrack.Video.WrittenLastFrom >= 0 && FPacket->pts != AV_NOPTS_VALUE &&
        (!ATrack.Deferred.empty() || FPacket->pts * av_q2d(ATrack.Stream->time_base) >= ATrack.Video.WrittenLastFrom)) {
      // FPacket is used again for the next packet, so the held one needs its own AVPacket. From
      // here Deferred owns it, until WriteDeferredPictures or the track's destructor frees it.
      AVPacket* kept = ff::av_packet_clone(FPacket);
      if (kept == nullptr) Fail("out of memory");
      ATrack.Deferred.push_back(kept);
      ff::av_packet_unref(FPacket);
      continue;
    }
    Check(ff::av_interleaved_write_frame(FOutput, FPacket), "cannot write a packet");
  }
}

// Adds up the three changes in seconds, applies the sum as ticks, and keeps the result rising.
// Without any of the options the packet is left exactly as it was, with its decoding time
// untouched.
void ClipWriter::MoveSoundStamp(Track& ATrack, AVPacket* APacket) {
  const AudioTrackSpec& audio = *ATrack.Audio;
  if ((audio.StampJitter <= 0 && audio.LateEvery <= 0 && audio.StampPace == 1) || APacket->pts == AV_NOPTS_VALUE) return;
  const double unit = av_q2d(ATrack.Stream->time_base);
  // The pace stretches time from stamp 0: at 1.01 a packet at 10 s moves 0.1 s later.
  double by = (audio.StampPace - 1) * static_cast<double>(APacket->pts) * unit;
  if (audio.StampJitter > 0) {
    // The state is scaled to a fraction from 0 up to 1 and then spread over minus to plus
    // StampJitter, so a fraction of 0.5 moves nothing.
    std::uint32_t& state = ATrack.JitterState;  // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    by += (static_cast<double>(state) / 4294967296.0 - 0.5) * 2 * audio.StampJitter;
  }
  // Picks the middle packet of each group: with LateEvery 4 these are packets 2, 6 and 10, counted
  // from 0. Packets dropped in WritePackets are not counted.
  if (audio.LateEvery > 0 && ATrack.Moved % audio.LateEvery == audio.LateEvery / 2) by += audio.LateBy;
  ++ATrack.Moved;
  std::int64_t stamp = APacket->pts + Round(by / unit);
  // Muxers refuse decoding times that don't rise. If the last stamp was 500 and this one works out
  // at 480, it becomes 501, so a late packet can push the ones after it.
  if (ATrack.LastMovedStamp != AV_NOPTS_VALUE) stamp = std::max(stamp, ATrack.LastMovedStamp + 1);
  ATrack.LastMovedStamp = stamp;
  APacket->dts = APacket->pts = stamp;
}

// A null frame tells the encoder to give out what it still holds. Taking every ready packet after
// each frame keeps the encoder able to accept the next one; a refusal for lack of room would count
// as a failure here.
void ClipWriter::Send(Track& ATrack, AVFrame* AFrame) {
  Check(ff::avcodec_send_frame(ATrack.Enc, AFrame), "cannot encode");
  WritePackets(ATrack);
}

void ClipWriter::EncodeVideo(Track& ATrack) {
  // Next passes this number once, so the change happens once. The old encoder's last packets are
  // written before OpenVideo frees it, and the new size must be in Video by then because OpenVideo
  // reads it from there. Stamps run on, since Next is not reset.
  if (ATrack.Video.ResizeAt > 0 && ATrack.Next == ATrack.Video.ResizeAt) {
    Send(ATrack, nullptr);  // drain the encoder of the old size
    ATrack.Video.Width = ATrack.Video.ResizeWidth;
    ATrack.Video.Height = ATrack.Video.ResizeHeight;
    OpenVideo(ATrack, false);
  }
  // Fetched only now because a size change above replaces the track's frame.
  AVFrame* frame = ATrack.Frame;
  Check(ff::av_frame_make_writable(frame), "picture not writable");
  detail::DrawPicture(ATrack.Video, ATrack.Next, ATrack.Rgb);
  const std::uint8_t* src[4] = {ATrack.Rgb.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {ATrack.Video.Width * 3, 0, 0, 0};
  Check(ff::sws_scale(ATrack.Sws, src, srcStride, 0, ATrack.Video.Height, frame->data, frame->linesize),
        "cannot convert the picture");
  frame->pts = ATrack.Stamp(ATrack.Next);
  frame->pkt_duration = 1;
  // The key frames fall on multiples of the GOP size even where an encoder counts differently.
  const int gop = std::max(ATrack.Video.GopSize, 1);
  // With a GOP size of 10, pictures 0, 10 and 20 are forced to be key frames and the type of the
  // others is left to the encoder.
  frame->pict_type = ATrack.Next % gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  frame->key_frame = ATrack.Next % gop == 0 ? 1 : 0;
  Send(ATrack, frame);
  ++ATrack.Next;
}

// Planar formats keep one array per channel, packed ones a single array with the channels side by
// side. Sample 5 of channel 1 in packed stereo is element 5 * 2 + 1 = 11; in planar stereo it is
// element 5 of the second array.
template <typename T>
void PutSample(AVFrame* AFrame, bool APlanar, int AChannels, int AChannel, int AIndex, T AValue) {
  if (APlanar) reinterpret_cast<T*>(AFrame->extended_data[AChannel])[AIndex] = AValue;
  else reinterpret_cast<T*>(AFrame->extended_data[0])[AIndex * AChannels + AChannel] = AValue;
}

void ClipWriter::EncodeAudio(Track& ATrack) {
  // The samples inside the hole are never encoded, and the next frame carries the stamp of its
  // true position, so the hole is a gap in time and not silence. If it reaches the end, nothing is
  // sent and the main loop finishes the track.
  if (ATrack.Next == ATrack.HoleStart) ATrack.Next = ATrack.HoleEnd;
  if (ATrack.Next >= ATrack.Total) return;
  AVFrame* frame = ATrack.Frame;
  Check(ff::av_frame_make_writable(frame), "audio frame not writable");
  // The samples that belong to the sound: with a total of 48000 and frames of 1152, the last frame
  // starts at 47232 and has 768. When whole frames are needed, the other 384 are written as
  // silence, without tone or noise.
  const int real = static_cast<int>(std::min<std::int64_t>(ATrack.FrameSize, ATrack.Total - ATrack.Next));
  frame->nb_samples = ATrack.WholeFramesOnly ? ATrack.FrameSize : real;
  const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
  const AVSampleFormat packed = ff::av_get_packed_sample_fmt(format);
  const bool planar = ff::av_sample_fmt_is_planar(format) != 0;
  const int channels = ATrack.Enc->ch_layout.nb_channels;
  const AudioTrackSpec& spec = *ATrack.Audio;
  for (int i = 0; i < frame->nb_samples; ++i) {
    const double t = double(ATrack.Next + i) / spec.SampleRate;
    for (int c = 0; c < channels; ++c) {
      // The 1e-9 keeps a sample whose time was rounded to just below a beep's start from being
      // taken as the end of the previous period. BeepEvery at zero or below means a steady tone.
      const bool beeping = spec.BeepEvery <= 0 || std::fmod(t + 1e-9, spec.BeepEvery) < spec.BeepLength;
      const bool loud = spec.LoudFor <= 0 || t < spec.LoudFor;
      // Channel c plays c + 1 times the base tone, so a 440 Hz track has 440 Hz on the first
      // channel and 880 Hz on the second, which lets them be told apart.
      double v = i < real && beeping && loud ? spec.Amplitude * std::sin(2 * kPi * spec.ToneHz * (c + 1) * t) : 0.0;
      if (spec.Noise > 0 && i < real && loud) {
        std::uint32_t& state = ATrack.NoiseState;  // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 and subtracting 1 maps the state to the range from -1 up to 1. The
        // generator steps once per channel and sample, so the channels get different noise.
        v += spec.Noise * (state / 2147483648.0 - 1.0);
      }
      // Tone and noise together can pass full scale, and the integer conversions below would then
      // overflow.
      v = std::clamp(v, -1.0, 1.0);
      // Planar and packed variants share a case, as PutSample sorts out the placing. Silence in
      // unsigned 8-bit samples is 128, with full scale at 1 and 255. The 64-bit factor stays a
      // little below 2^63 so that 1.0 still fits.
      switch (packed) {
        case AV_SAMPLE_FMT_U8: PutSample<std::uint8_t>(frame, planar, channels, c, i, static_cast<std::uint8_t>(std::lround(v * 127 + 128))); break;
        case AV_SAMPLE_FMT_S16: PutSample<std::int16_t>(frame, planar, channels, c, i, static_cast<std::int16_t>(std::lround(v * 32767))); break;
        case AV_SAMPLE_FMT_S32: PutSample<std::int32_t>(frame, planar, channels, c, i, static_cast<std::int32_t>(std::lround(v * 2147483647.0))); break;
        case AV_SAMPLE_FMT_S64: PutSample<std::int64_t>(frame, planar, channels, c, i, static_cast<std::int64_t>(std::llround(v * 9.2e18))); break;
        case AV_SAMPLE_FMT_FLT: PutSample<float>(frame, planar, channels, c, i, static_cast<float>(v)); break;
        case AV_SAMPLE_FMT_DBL: PutSample<double>(frame, planar, channels, c, i, v); break;
        default: Fail(std::string("unsupported sample format ") + ff::av_get_sample_fmt_name(format));
      }
    }
  }
  frame->pts = ATrack.Stamp(ATrack.Next);
  frame->pkt_duration = frame->nb_samples;
  Send(ATrack, frame);
  // Moves on by a full frame even after a short last one. Next therefore stays a multiple of
  // FrameSize and reaches Total or passes it, which is how the main loop knows the track is
  // finished.
  ATrack.Next += ATrack.FrameSize;
}

void ClipWriter::WriteDeferredPictures() {
  // After everything the muxer still holds for interleaving.
  bool deferred = false;
  // A second call finds the lists cleared and returns at once, so Write can call this both in its
  // loop and after it.
  for (auto& track : FTracks) deferred = deferred || !track->Deferred.empty();
  if (!deferred) return;
  // A null packet makes the muxer write everything it has queued. Without it the held pictures
  // would be sorted back in among the waiting packets by their times.
  Check(ff::av_interleaved_write_frame(FOutput, nullptr), "cannot write the packets held");
  for (auto& track : FTracks) {
    for (AVPacket*& packet : track->Deferred) {
      Check(ff::av_interleaved_write_frame(FOutput, packet), "cannot write a packet");
      // The write took the data but not the AVPacket itself. Freeing also nulls the entry, so if a
      // later packet fails the destructor does not free this one again.
      ff::av_packet_free(&packet);
    }
    track->Deferred.clear();
  }
}

// The order is fixed by the muxer: all streams, chapters and metadata before the header, packets
// after it, the trailer last. Video tracks are added first, so when there is video FTracks.front()
// is the clip's main one.
void ClipWriter::Write() {
  Validate();
  FPacket = ff::av_packet_alloc();
  if (FPacket == nullptr) Fail("out of memory");
  // With no format named, the muxer is chosen by the extension of the path.
  Check(ff::avformat_alloc_output_context2(&FOutput, nullptr, FSpec.Format.empty() ? nullptr : FSpec.Format.c_str(),
                                           FPath.c_str()),
        "no muxer for " + (FSpec.Format.empty() ? FPath : FSpec.Format));
  FNegativeTimestamps = (FOutput->oformat->flags & AVFMT_TS_NEGATIVE) != 0;
  if (FSpec.HasVideo) {
    AddVideo(FSpec.Video, true);
    for (const VideoTrackSpec& more : FSpec.MoreVideo) AddVideo(more, false);
  }
  for (const AudioTrackSpec& audio : FSpec.Audio) AddAudio(audio);
  if (!FSpec.Cover.Codec.empty()) AddCover();
  if (FSpec.HasSubtitle) AddSubtitle();
  if (FSpec.DataPackets > 0) AddData();
  AddChapters();
  for (const auto& [name, value] : FSpec.Metadata)
    Check(ff::av_dict_set(&FOutput->metadata, name.c_str(), value.c_str(), 0), "metadata");

  // Muxers with this flag, such as the one for single images, open their files themselves, so
  // there is no pb to open here or to close later.
  if ((FOutput->oformat->flags & AVFMT_NOFILE) == 0)
    Check(ff::avio_open(&FOutput->pb, FPath.c_str(), AVIO_FLAG_WRITE), "cannot create " + FPath);
  AVDictionary* options = ToDictionary(FSpec.FormatOptions);
  int result = ff::avformat_write_header(FOutput, &options);
  if (result < 0) {
    ff::av_dict_free(&options);
    Check(result, "cannot write the header");
  }
  RequireAllUsed(options, FSpec.FormatOptions, "muxer");

  // These three write all their packets before the first picture or sound. The muxer queues and
  // sorts by time, so they still end up in their places among the rest.
  WriteCover();
  WriteSubtitles();
  WriteData();
  // Feed the encoders in time order, so the muxer interleaves as it would for a real recording.
  for (;;) {
    // Picks the unfinished track whose next unit comes earliest. The comparison is strict, so at
    // equal times the track added first goes first, which puts pictures before sound.
    Track* next = nullptr;
    for (auto& track : FTracks)
      if (!track->Done && (next == nullptr || track->NextTime() < next->NextTime())) next = track.get();
    if (next == nullptr) break;
    // The held pictures go out in mid-clip once the feeding has reached WrittenLateAt and the main
    // video has been encoded to its end; before that, more pictures could still be added to the
    // held ones.
    if (FSpec.HasVideo && FSpec.Video.WrittenLateAt >= 0 && next->NextTime() >= FSpec.Video.WrittenLateAt &&
        FTracks.front()->Done)
      WriteDeferredPictures();
    if (next->Kind == AVMEDIA_TYPE_VIDEO) EncodeVideo(*next);
    else EncodeAudio(*next);
    // Every track is drained as soon as its last unit is sent, so delayed packets such as
    // reordered B-frames are written while the other tracks go on.
    if (next->Next >= next->Total) {
      next->Done = true;
      Send(*next, nullptr);  // drain
    }
  }
  WriteDeferredPictures();
  Check(ff::av_write_trailer(FOutput), "cannot write the trailer");
  // Closing flushes the last buffered bytes, so an error here means an incomplete file. It also
  // nulls pb, which keeps the destructor from closing it again.
  if ((FOutput->oformat->flags & AVFMT_NOFILE) == 0) Check(ff::avio_closep(&FOutput->pb), "cannot close " + FPath);
}

// An empty codec name leaves that kind of stream out: without a video codec HasVideo is false, and
// without an audio codec the Audio list stays empty. Everything else keeps the spec's defaults.
ClipSpec BaseClip(const std::string& AFormat, const std::string& AVideoCodec, const std::string& AAudioCodec) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.HasVideo = !AVideoCodec.empty();
  spec.Video.Codec = AVideoCodec;
  if (!AAudioCodec.empty()) {
    AudioTrackSpec audio;
    audio.Codec = AAudioCodec;
    spec.Audio.push_back(audio);
  }
  return spec;
}

// The cues touch without a gap, one ending at 0.4 s where the next begins, and the second holds
// characters of several UTF-8 bytes each.
std::vector<SubtitleCue> SampleCues() {
  return {{0.1, 0.4, "First line"}, {0.4, 0.7, "第二行"}, {0.7, 0.95, "Third line"}};
}

}  // namespace

// Only ClipError becomes a false result; other exceptions pass through. AError may be null and is
// written only on failure. A file already created when the writing fails stays on disk.
bool MakeClip(const std::string& APath, const ClipSpec& ASpec, std::string* AError) {
  try {
    ClipWriter writer(APath, ASpec);
    writer.Write();
    return true;
  } catch (const ClipError& e) {
    if (AError != nullptr) *AError = e.Text;
    return false;
  }
}

// Records a test failure that does not stop the test, so callers have to check for the empty path
// before using it.
std::string MakeClipOrFail(const TempDir& ADir, const std::string& AName, const ClipSpec& ASpec) {
  std::string path = ADir.File(AName);
  std::string error;
  if (MakeClip(path, ASpec, &error)) return path;
  ADD_FAILURE() << "cannot make test clip " << AName << ": " << error;
  return "";
}

// Writes each part to its own file, "1-name", "2-name" and so on, then puts their bytes one after
// the other without remuxing. Stamps and headers of later parts stay as they were, so this suits
// formats that can be read on across such a seam, as MPEG transport streams can.
std::string MakeJoinedClipOrFail(const TempDir& ADir, const std::string& AName, const std::vector<ClipSpec>& AParts) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < AParts.size(); ++i) {
    parts.push_back(MakeClipOrFail(ADir, std::to_string(i + 1) + "-" + AName, AParts[i]));
    if (parts.back().empty()) return "";
  }
  const std::string joined = ADir.File(AName);
  std::ofstream out(joined, std::ios::binary);
  for (const std::string& part : parts) {
    std::ifstream in(part, std::ios::binary);
    out << in.rdbuf();
  }
  out.close();
  // Checked after the close, so an error in flushing the last bytes is noticed as well as one from
  // the copying.
  if (!out) {
    ADD_FAILURE() << "cannot write the joined clip " << AName;
    return "";
  }
  return joined;
}

ClipSpec AviClip() { return BaseClip("avi", "mpeg4", "libmp3lame"); }
ClipSpec AviPcmClip() { return BaseClip("avi", "mpeg4", "pcm_s16le"); }
ClipSpec Mp4Clip() { return BaseClip("mp4", "libx264", "aac"); }
ClipSpec Mp4Mpeg4Clip() { return BaseClip("mp4", "mpeg4", "aac"); }
ClipSpec MkvClip() { return BaseClip("matroska", "libx264", "libmp3lame"); }
ClipSpec WavClip() { return BaseClip("wav", "", "pcm_s16le"); }
ClipSpec Mp3Clip() { return BaseClip("mp3", "", "libmp3lame"); }

ClipSpec MpegTsClip() {
  ClipSpec spec = BaseClip("mpegts", "mpeg2video", "mp2");
  spec.Audio[0].SampleRate = 48000;
  return spec;
}

// The tracks differ in codec and language, and the second sets its own rate, channel count and
// tone, so what a reader reports or decodes shows which track it took.
ClipSpec TwoAudioClip() {
  ClipSpec spec = BaseClip("matroska", "mpeg4", "aac");
  spec.Audio[0].Language = "eng";
  AudioTrackSpec second;
  second.Codec = "libmp3lame";
  second.SampleRate = 22050;
  second.Channels = 1;
  second.ToneHz = 660;
  second.Language = "chi";
  spec.Audio.push_back(second);
  return spec;
}

ClipSpec SubtitleClip() {
  ClipSpec spec = BaseClip("matroska", "mpeg4", "aac");
  spec.HasSubtitle = true;
  spec.Subtitle.Codec = "subrip";
  spec.Subtitle.Cues = SampleCues();
  return spec;
}

ClipSpec AssSubtitleClip() {
  ClipSpec spec = SubtitleClip();
  spec.Subtitle.Codec = "ass";
  return spec;
}

ClipSpec OddSizeClip() {
  ClipSpec spec = BaseClip("avi", "mpeg4", "pcm_s16le");
  // Both sides are odd, so chroma planes at half size have to be rounded up: 88 x 49 for a picture
  // of 175 x 97.
  spec.Video.Width = 175;
  spec.Video.Height = 97;
  return spec;
}

ClipSpec JpegImage() {
  ClipSpec spec = BaseClip("image2", "mjpeg", "");
  spec.FrameCount = 1;
  return spec;
}

ClipSpec PngImage() {
  ClipSpec spec = BaseClip("image2", "png", "");
  spec.FrameCount = 1;
  return spec;
}

ClipSpec Mp3CoverClip() {
  ClipSpec spec = BaseClip("mp3", "", "libmp3lame");
  spec.Cover.Codec = "mjpeg";
  return spec;
}

ClipSpec M4aCoverClip() {
  ClipSpec spec = BaseClip("ipod", "", "aac");
  spec.Cover.Codec = "png";
  return spec;
}

ClipSpec FlacCoverClip() {
  ClipSpec spec = BaseClip("flac", "", "flac");
  spec.Cover.Codec = "mjpeg";
  return spec;
}

// Holds two video streams, the moving pictures and the attached cover. Their shapes differ, 320 x
// 180 against 120 x 120, so one can't be mistaken for the other.
ClipSpec Mp4CoverClip() {
  ClipSpec spec = Mp4Clip();
  spec.Video.Width = 320;
  spec.Video.Height = 180;
  spec.Video.PixelFormat = "yuv420p";
  spec.Cover.Codec = "mjpeg";
  spec.Cover.Width = 120;
  spec.Cover.Height = 120;
  return spec;
}

// Fifteen minutes at 320 kbit/s come to 900 * 40000 = 36 million bytes of sound.
ClipSpec LongMp3Clip() {
  ClipSpec spec = Mp3CoverClip();
  spec.Duration = 15 * 60;
  AudioTrackSpec& audio = spec.Audio[0];
  audio.SampleRate = 32000;  // the lowest rate that takes 320 kbit/s
  audio.Channels = 1;
  audio.BitRate = 320000;
  audio.CodecOptions = {{"compression_level", "9"}};  // the encoder's fastest search
  return spec;
}

// The codec is lossless and noise hardly compresses, so the file stays large for its low rate: 20
// minutes at 16000 Hz are 19.2 million samples. Tone and noise peak at 0.25 + 0.5 = 0.75, so
// nothing is clipped.
ClipSpec LongM4aClip() {
  ClipSpec spec = M4aCoverClip();
  spec.Duration = 20 * 60;
  AudioTrackSpec& audio = spec.Audio[0];
  audio.Codec = "alac";
  audio.SampleRate = 16000;
  audio.Channels = 1;
  audio.Amplitude = 0.25;
  audio.Noise = 0.5;
  return spec;
}

// The sound covers just the last 2 of 14 seconds. With the least and greatest rate both at 8
// Mbit/s, about 12 MB of pictures come before the first sound packet, which a reader has to get
// through to learn about the sound.
ClipSpec LateSoundMpegClip(const std::string& AFormat) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.Duration = 14;
  spec.Video.Codec = "mpeg2video";
  spec.Video.Width = 640;
  spec.Video.Height = 360;
  spec.Video.FrameNumberPattern = true;
  spec.Video.BitRate = 8000000;
  spec.Video.CodecOptions = {{"minrate", "8000000"}, {"maxrate", "8000000"}, {"bufsize", "1000000"}};
  spec.AudioStart = 12;
  AudioTrackSpec audio;
  audio.Codec = "mp2";
  spec.Audio.push_back(audio);
  return spec;
}

ClipSpec FlashAndBeepClip(const std::string& AFormat, const std::string& AVideoCodec, const std::string& AAudioCodec,
                          double ASeconds) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.Duration = ASeconds;
  spec.Video.Codec = AVideoCodec;
  // Counted in pictures, while the beep is timed in seconds. They fall together at 25 pictures a
  // second, where 50 pictures last the 2 s of BeepEvery and the 0.04 s beep lasts one picture.
  spec.Video.FlashEvery = 50;
  AudioTrackSpec beep;
  beep.Codec = AAudioCodec;
  beep.SampleRate = 48000;
  beep.Channels = 1;
  beep.ToneHz = 1000;
  beep.BeepEvery = 2;
  beep.BeepLength = 0.04;
  spec.Audio.push_back(beep);
  return spec;
}

// The video track ends after its single picture while the sound runs on for the full 10 s, as the
// count limits the pictures and not the clip.
ClipSpec OnePictureSongMpegClip(const std::string& AFormat, const std::string& AVideoCodec) {
  ClipSpec spec;
  spec.Format = AFormat;
  spec.Duration = 10;
  spec.Video.Codec = AVideoCodec;
  spec.Video.FrameNumberPattern = true;
  spec.Video.PictureCount = 1;
  AudioTrackSpec audio;
  audio.Codec = "mp2";
  spec.Audio.push_back(audio);
  return spec;
}

ClipSpec LateSoundM2tsClip() {
  ClipSpec spec = LateSoundMpegClip("mpegts");
  // Makes the muxer put 4 bytes before each 188-byte packet; DropTransportStreamPid recognises the
  // resulting 192-byte packets.
  spec.FormatOptions = {{"mpegts_m2ts_mode", "1"}};
  spec.Audio[0].Codec = "aac";
  spec.Audio[0].SampleRate = 48000;
  return spec;
}

ClipSpec SoundTracksMpegTsClip(int ASounds) {
  ClipSpec spec;
  spec.Format = "mpegts";
  spec.Duration = 2;
  spec.Video.Codec = "mpeg2video";
  spec.Video.FrameNumberPattern = true;
  for (int i = 0; i < ASounds; ++i) {
    AudioTrackSpec sound;
    sound.Codec = "mp2";
    // Only the first sound is at 44100 Hz. The tones are multiples of 440 Hz, so the third track
    // plays 1320 Hz and a decoded tone tells which track it came from.
    sound.SampleRate = i == 0 ? 44100 : 32000;
    sound.ToneHz = 440.0 * (i + 1);
    spec.Audio.push_back(sound);
  }
  return spec;
}

// Rewrites the file in place without the packets of one PID, keeping the others byte for byte and
// in order. Tables that list the stream are left alone, so unless their own PID is the one
// dropped, the file still announces a stream that has no data. Nothing is written unless every
// packet was recognised and at least one was dropped.
bool DropTransportStreamPid(const std::string& APath, int APid, std::string* AError) {
  auto fail = [AError](const std::string& AWhy) {
    if (AError != nullptr) *AError = AWhy;
    return false;
  };
  std::ifstream in(APath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return fail("cannot read " + APath);
  constexpr char kSync = 0x47;
  // An M2TS packet: a 4-byte time code, then the 188-byte transport packet.
  const std::size_t size = bytes.size() > 192 && bytes[0] != kSync && bytes[4] == kSync ? 192 : 188;
  // Where the transport packet starts within each unit: 4 bytes in for M2TS, otherwise 0.
  const std::size_t sync = size - 188;
  std::string kept;
  kept.reserve(bytes.size());
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const unsigned char* packet = reinterpret_cast<const unsigned char*>(bytes.data() + at + sync);
    if (packet[0] != kSync) return fail("no transport packet at byte " + std::to_string(at));
    // The PID is 13 bits long, the low five of the second byte and all of the third; the bits
    // masked off are flags. Bytes 0x41 and 0x00 give 0x100, which is 256.
    const int pid = ((packet[1] & 0x1f) << 8) | packet[2];
    if (pid != APid) kept.append(bytes, at, size);
  }
  // Dropping nothing counts as a failure, so a test with the wrong PID does not go on with an
  // unchanged file.
  if (kept.size() == bytes.size()) return fail("no packet of PID " + std::to_string(APid));
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
  return out.good() ? true : fail("cannot write " + APath);
}

// With 40 pictures and a GOP size of 10 the key frames are pictures 0, 10, 20 and 30, and the
// number drawn into each picture shows where a seek has landed.
ClipSpec FrameNumberClip() {
  ClipSpec spec = BaseClip("matroska", "mpeg4", "pcm_s16le");
  spec.FrameCount = 40;
  spec.Video.GopSize = 10;
  spec.Video.FrameNumberPattern = true;
  return spec;
}

}  // namespace testing_support
