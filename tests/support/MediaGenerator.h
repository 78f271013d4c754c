// Test media made at test time, and a probe that checks what a file holds.
//
// MakeClip encodes a small synthetic clip (moving picture, sine tones, text subtitles) through the
// FFmpeg libraries bound by the loader, so the libraries must be loaded first:
//     ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
//     testing_support::TempDir dir;
//     std::string file = testing_support::MakeClipOrFail(dir, "in.mp4", testing_support::Mp4Clip());
//     testing_support::ProbeResult probe = testing_support::ProbeFile(file);
//
// Pictures can carry their frame number as a row of black and white cells (FrameNumberPattern), read
// back with ReadFrameNumber even after lossy compression and scaling, and horizontal bands of known
// colours (ColourBands) for crop tests.
//
// Threads: every function here runs on the calling thread and keeps no state between calls, so tests
// may call them from any thread. Codec opens and stream-info reads take AVCodecLock().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Src/FFmpegLoader/FFmpegApi.h"
#include "platform/Bitmap.h"

namespace testing_support {

class TempDir;

using OptionList = std::vector<std::pair<std::string, std::string>>;

// One video stream. The picture is a moving colour gradient, with the overlays below on top.
struct VideoTrackSpec {
  std::string Codec = "mpeg4";           // encoder name (avcodec_find_encoder_by_name)
  int Width = 160;
  int Height = 120;
  AVRational FrameRate{25, 1};           // also the encoder's time base (its inverse)
  std::string PixelFormat;               // empty: the encoder's first (preferred) format, else yuv420p
  int GopSize = 12;                      // a key frame every GopSize frames exactly (scene cuts are off)
  // B-frames between the reference pictures at most; < 0: as the encoder writes them by default, as
  // users' files have them: libx264 as x264's own defaults (up to three, placed adaptively, the middle
  // one a reference), the other encoders none.
  int MaxBFrames = -1;
  std::int64_t BitRate = 0;              // bit/s; 0: the encoder's default
  AVRational SampleAspect{1, 1};         // pixel aspect ratio
  bool FrameNumberPattern = false;       // draw the frame number (see ReadFrameNumber)
  int ColourBands = 0;                   // 0: none; 1..8 horizontal bands of BandColour(0..n-1)
  // Four quadrants of BandColour(0..3) (instead of bands): red top left, green top right, blue bottom
  // left, yellow bottom right, so that any turn or mirror image of the picture can be told.
  bool Quadrants = false;
  // A display matrix in the stream (kept by mp4 and mov): the picture is to be shown turned DisplayTurn
  // degrees clockwise, then mirrored left to right (DisplayMirrorX) and top to bottom (DisplayMirrorY),
  // as a phone records it. No matrix when all are 0 / false.
  int DisplayTurn = 0;
  bool DisplayMirrorX = false;
  bool DisplayMirrorY = false;
  // Fine noise over the picture (under the frame-number strip), new in every picture and the same in
  // every run, so that a lossy encoder needs all the bitrate it is given.
  bool Noise = false;
  std::string Language;                  // stream metadata "language" when not empty
  OptionList CodecOptions;               // encoder options handed to avcodec_open2; all must be used
  // From picture ResizeAt on (0: never) the pictures are ResizeWidth x ResizeHeight: the encoder is
  // drained and opened again, now sending its headers in band, so that decoders of mpeg2video, mpeg4
  // and h264 follow the change (the stream's own parameters keep the first size). Best in mpegts.
  int ResizeAt = 0;
  int ResizeWidth = 0;
  int ResizeHeight = 0;
  // The first N encoded packets are not written, so the stream starts with pictures that depend on a
  // missing key frame, as in a recording cut at a random point.
  int DropFirstPackets = 0;
  // The pictures from this time on (seconds of the clip) are written after every other packet, at the
  // file's end, as an encoder that gives its last pictures only once the whole file is done leaves
  // them (FFmpeg's command line does so with x264 and a longer sound); < 0: in time order. Held back in
  // decoding order: with B-frames, the packets decoded after the first one held back go with it.
  double WrittenLastFrom = -1;
  // With WrittenLastFrom: the clip time at which those pictures are written, once every stream has
  // come that far (and the pictures have ended), as a muxer that takes an encoder's last pictures while
  // minutes of sound are still to come leaves them; < 0: at the file's end.
  double WrittenLateAt = -1;
  // > 0: the track holds only its first PictureCount pictures, each lasting one frame, whatever the
  // pictures' span (1: a cover stored as an ordinary track of one picture, unmarked, as FFmpeg's command
  // line writes an MP3's cover into Matroska); 0: pictures over the whole span.
  int PictureCount = 0;
  // > 0: every FlashEvery-th picture (the first one too) is all white, the others all dark grey (under the
  // frame-number strip, when drawn): a flash that tells one picture's time, for syncing with a beep.
  int FlashEvery = 0;
};

// One audio stream: a sine tone, channel c at ToneHz * (c + 1).
struct AudioTrackSpec {
  std::string Codec = "pcm_s16le";
  int SampleRate = 44100;
  int Channels = 2;
  std::uint64_t ChannelMask = 0;         // AV_CH_* bits of the stream's layout (Channels of them); 0: FFmpeg's default
  double ToneHz = 440.0;                 // 0: silence
  double Amplitude = 0.5;                // peak, 0..1 of full scale
  std::int64_t BitRate = 0;              // bit/s; 0: the encoder's default
  std::string Language;
  OptionList CodecOptions;
  // Peak of white noise added to the tone (0..1 of full scale), the same in every run: a lossless
  // encoder then needs about as many bytes as the samples take uncompressed, a lossy one its bit rate.
  double Noise = 0;
  // > 0: the tone sounds only BeepLength seconds from every BeepEvery seconds of the track's sound on
  // (from its first sample), silence in between: a beep that tells a sample's time.
  double BeepEvery = 0;
  double BeepLength = 0.04;
  // > 0: every DropEvery-th encoded packet (the DropEvery-th, the 2 x DropEvery-th...) is left out, the
  // others keep their time stamps: the short drop-outs that weak reception leaves in a recording.
  int DropEvery = 0;
  // Sound whose time stamps lie off where its samples go, as captures that stamp by the wall clock and
  // muxers that round leave them (the samples themselves unchanged; each packet's presentation and
  // decoding times moved together, kept rising as FFmpeg's command line keeps them, in the stream's time
  // base). StampJitter > 0: every packet moved by a random amount within +-StampJitter seconds, the same
  // in every run. LateEvery > 0: every LateEvery-th packet (the LateEvery/2-th, then every LateEvery-th)
  // stamped LateBy seconds late. StampPace != 1: the stamps count StampPace seconds for each second of
  // samples (1.001: a sound clock 0.1 % fast against its samples).
  double StampJitter = 0;
  int LateEvery = 0;
  double LateBy = 0;
  double StampPace = 1;
  // > 0: the tone and the noise sound only for the first LoudFor seconds of the track's sound, silence
  // after: a VBR encoder writes the first frames at a high rate and the rest at its lowest, so that a
  // length estimated from the first frames' rate falls far short.
  double LoudFor = 0;
};

// What of a cover's encoded picture is damaged, as in a file whose cover went bad (the damaged bytes hold
// a fixed pattern, the same in every run).
enum class CoverDamage {
  None,
  // All but the first two bytes (a JPEG's start marker): the picture's size and format cannot be read.
  AllButStart,
  // The compressed picture data, from its third byte on (JPEG: after the start-of-scan header; PNG: in
  // the first IDAT chunk, after zlib's header): the size and format are read, a PNG's picture does not
  // decode.
  PictureData,
};

// The cover of a sound file: one still picture in a video stream of its own, marked as an attached
// picture (AV_DISPOSITION_ATTACHED_PIC) and written as that stream's single packet, right after the
// header. The picture is the moving gradient of picture Number with Number drawn as a frame-number
// strip (ReadFrameNumber reads it back). Kept by the mp3 muxer (an ID3v2 APIC frame) and by mp4 and
// ipod (.m4a: the "covr" item of the iTunes metadata); mov drops it without an error. The demuxers
// present it as a video stream after the sound, whose one packet comes first after opening.
struct CoverSpec {
  std::string Codec;                     // empty: no cover; "mjpeg" (JPEG) or "png"
  int Width = 160;
  int Height = 120;
  int Number = 0;                        // drawn with the frame-number pattern
  std::string PixelFormat;               // empty: the encoder's first (JPEG: yuvj420p, PNG: rgb24)
  CoverDamage Damage = CoverDamage::None;
};

struct SubtitleCue {
  double Start = 0;                      // seconds
  double End = 0;                        // seconds
  std::string Text;                      // plain UTF-8 text
  // Bitmap subtitle codecs ("dvdsub") draw a filled rectangle instead of the text: picture pixels,
  // palette index 1 of a four-colour palette {transparent, Colour, opaque black, opaque white}.
  int X = 0, Y = 0, Width = 8, Height = 8;
  std::uint32_t Colour = 0xffff0000;     // ARGB
};

// A text subtitle stream ("subrip"/"srt", "ass"/"ssa" or "mov_text"), or a DVD-style bitmap one
// ("dvdsub", needs a video stream for its size).
struct SubtitleTrackSpec {
  std::string Codec = "subrip";
  std::vector<SubtitleCue> Cues;         // in time order
  std::string Language;
};

// A jump of the timestamps: every packet decoded at At seconds or later is stamped By seconds later, its
// presentation and decoding times alike (By may be negative as long as the timestamps stay increasing;
// with B-frames, the pictures decoded before At and shown after it keep their times). The content
// itself is continuous, as in a transport stream whose clock jumps.
struct TimestampJump {
  double At = -1;                        // < 0: no jump
  double By = 0;
  bool Video = true;
  bool Audio = true;
  // Every packet of the streams moved, also those decoded before At (pictures decoded ahead of the first
  // by their reordering, an encoder's first frames): a stream stamped apart from the others all along.
  bool WholeStreams = false;
};

struct ChapterSpec {
  double Start = 0;                      // seconds
  double End = 0;
  std::string Title;
};

struct ClipSpec {
  std::string Format;                    // muxer name ("matroska", "mp4"...); empty: from the extension
  double Duration = 1.0;                 // seconds, when FrameCount is 0
  int FrameCount = 0;                    // > 0: that many video frames; the audio lasts as long
  bool HasVideo = true;
  VideoTrackSpec Video;
  // Further video tracks after Video (when HasVideo), each with its own encoder, size, shape and rate,
  // over the same span as Video (FrameCount counts Video's pictures only).
  std::vector<VideoTrackSpec> MoreVideo;
  std::vector<AudioTrackSpec> Audio;     // zero or more audio streams, in this order after the video
  // What part of the clip the pictures and the sound cover, in seconds of the clip's time. The clip
  // ends at Duration, or, when FrameCount > 0 (with HasVideo), at VideoStart + FrameCount / FrameRate.
  // The pictures run from VideoStart for VideoLength seconds (< 0: to the clip's end; FrameCount > 0
  // fixes their number instead, VideoLength must then stay < 0); every audio track runs from
  // AudioStart for AudioLength seconds (< 0: to the clip's end). The first picture is stamped
  // VideoStart and the first sound AudioStart (plus StartOffset); the frame-number strip still counts
  // the pictures from 0 at the first one. With the defaults both cover the whole clip. The starts are
  // added to the packets in the stream's time base (exact to the millisecond in matroska and mp4).
  // Note for readers: with few pictures (Video.FrameRate {1, 5}: one every 5 s) starting late, the
  // matroska demuxer may stop reading ahead before the first picture and report the stream's
  // start_time as the file's (0); the packets themselves carry VideoStart.
  double VideoStart = 0;
  double VideoLength = -1;
  double AudioStart = 0;
  double AudioLength = -1;
  CoverSpec Cover;                       // an attached picture after the audio tracks; none by default
  bool HasSubtitle = false;
  SubtitleTrackSpec Subtitle;            // the last stream when present
  double StartOffset = 0;                // seconds added to every timestamp
  TimestampJump Jump;
  // A hole in the audio: the samples from AudioHoleAt for AudioHoleLength seconds are left out, the
  // following ones keep their real timestamps. Both edges snap to the encoder's frame boundaries.
  double AudioHoleAt = -1;               // < 0: no hole
  double AudioHoleLength = 0.5;
  // A data stream (SMPTE KLV, e.g. in mpegts) with that many small packets spread over the clip;
  // 0: none. It is the last stream.
  int DataPackets = 0;
  std::vector<ChapterSpec> Chapters;     // for muxers that keep chapters (matroska, mp4)
  OptionList Metadata;                   // file metadata ("title", "artist"...)
  OptionList FormatOptions;              // muxer options handed to avformat_write_header
};

// Writes the clip to APath. False with *AError (when given) set to the reason on failure; a partly
// written file may be left behind then. Needs the converter libraries loaded.
//
// Stream order: video (when HasVideo: Video, then MoreVideo), the audio tracks, the cover, the subtitle
// track, the data stream. Video frame n has timestamp VideoStart + n / FrameRate (+ StartOffset, + the jump); the audio
// lasts the video's length (or Duration) unless its span is given; an encoder that takes only whole
// frames gets its last frame padded with silence. Audio encoders with priming samples (aac, mp3) stamp
// them before the sound's start where the muxer stores negative timestamps and the sound starts at 0
// (mp4: an edit list hides them); elsewhere (and for AudioStart > 0 in every muxer) their packets start
// at the sound's start, priming included, so the tone itself begins one priming later.
bool MakeClip(const std::string& APath, const ClipSpec& ASpec, std::string* AError);

// MakeClip into ADir / AName; records a test failure and returns "" when it fails, else the path.
std::string MakeClipOrFail(const TempDir& ADir, const std::string& AName, const ClipSpec& ASpec);

// Recordings joined end to end, as a recorder's restart or `cat` leaves them (MPEG-TS, MPEG-PS): each
// part made as its own clip (AName with the part's number before it), then all of them put one after
// another byte for byte into ADir / AName. The parts' time stamps are their own (StartOffset moves a
// part's clock on, or back). Records a test failure and returns "" when a part cannot be made.
std::string MakeJoinedClipOrFail(const TempDir& ADir, const std::string& AName, const std::vector<ClipSpec>& AParts);

// ---- ready-made clips (1 s at 160x120, 25 fps, 44.1 kHz stereo unless said) -----------------------
ClipSpec AviClip();               // avi: mpeg4 + mp3 (libmp3lame)
ClipSpec AviPcmClip();            // avi: mpeg4 + pcm_s16le
ClipSpec Mp4Clip();               // mp4: libx264 + aac
ClipSpec Mp4Mpeg4Clip();          // mp4: mpeg4 + aac
ClipSpec MkvClip();               // matroska: libx264 + mp3 (libmp3lame)
ClipSpec MpegTsClip();            // mpegts (one program): mpeg2video + mp2, 48 kHz
ClipSpec WavClip();               // wav: pcm_s16le, no video
ClipSpec Mp3Clip();               // mp3: libmp3lame, no video
ClipSpec TwoAudioClip();          // matroska: mpeg4 + aac 44.1 kHz stereo + mp3 22.05 kHz mono
ClipSpec SubtitleClip();          // matroska: mpeg4 + aac + subrip, three cues
ClipSpec AssSubtitleClip();       // matroska: mpeg4 + aac + ass, three cues
ClipSpec OddSizeClip();           // avi: 175x97 mpeg4 + pcm_s16le
ClipSpec FrameNumberClip();       // matroska: 40 frames of mpeg4 with frame numbers, key frame every 10
ClipSpec JpegImage();             // image2: one 160x120 mjpeg picture (a .jpg file)
ClipSpec PngImage();              // image2: one 160x120 png picture
ClipSpec Mp3CoverClip();          // mp3: libmp3lame with a JPEG (mjpeg) cover numbered 0
ClipSpec M4aCoverClip();          // ipod (.m4a): aac with a PNG cover numbered 0
ClipSpec FlacCoverClip();         // flac: flac with a JPEG (mjpeg) cover numbered 0
// A downloaded video that carries a cover: mp4 of 320x180 (16:9, square pixels) libx264 in yuv420p and
// aac, with a square 120x120 JPEG cover numbered 0 (kept as the file's "covr" item).
ClipSpec Mp4CoverClip();
// Long sound files with covers, for seeking past the player's read-ahead: more than 15 MB of packets
// lie after the middle. Each is made in one to three seconds.
ClipSpec LongMp3Clip();           // mp3: 15 min of libmp3lame at 320 kbit/s CBR (32 kHz mono, fastest
                                  // quality setting), JPEG cover: 36 MB
ClipSpec LongM4aClip();           // ipod (.m4a): 20 min of alac (24-bit, the encoder's first format), 16 kHz
                                  // mono, a tone in loud noise (which alac cannot shrink), PNG cover: 57 MB
// Streams that FFmpeg's first probing of an MPEG transport ("mpegts") or program ("mpeg") stream misses
// (it reads 5 MB and 7 s): the stream is listed, but its first packet comes later.
// 14 s of numbered MPEG-2 pictures, 640x360 at a constant 8 Mbit/s (the encoder pads the plain pictures
// out), and a tone (mp2) from 12 s on: 12 MB of pictures before the sound. Made in about a second.
ClipSpec LateSoundMpegClip(const std::string& AFormat);
// ASeconds of 160x120 pictures, 25 a second, that flash white for one picture every 2 s from the first
// on, with a mono beep of 40 ms at 48 kHz at the same instants (the sound's first sample at the first
// picture's time): the sound's offset to the pictures can be measured all along. AVideoCodec:
// libx264 writes B-frames as x264's defaults do.
ClipSpec FlashAndBeepClip(const std::string& AFormat, const std::string& AVideoCodec, const std::string& AAudioCodec,
                          double ASeconds);
// A song of 10 s (mp2) with its cover as a track of one picture numbered 0 (160x120, AVideoCodec: h264
// or mpeg2video): the demuxer gives the picture's packet out at the input's end.
ClipSpec OnePictureSongMpegClip(const std::string& AFormat, const std::string& AVideoCodec);
// The same late sound in an M2TS as a camera writes it (192-byte packets, mpegts_m2ts_mode): AAC at
// 48 kHz stereo from 12 s on.
ClipSpec LateSoundM2tsClip();
// 2 s of numbered MPEG-2 pictures (160x120) in a transport stream with ASounds mp2 sound tracks: the
// first at 44.1 kHz and 440 Hz, each further one at 32 kHz and 440 Hz times its number. PIDs: the
// pictures 0x100, the sounds 0x101 on.
ClipSpec SoundTracksMpegTsClip(int ASounds);
// Leaves every packet of PID APid out of the MPEG transport stream APath (188-byte packets, or the
// 192-byte ones of an M2TS), in place: the PMT still lists the stream, as in the recording of a channel
// whose second language is off the air. FFmpeg's muxer numbers the streams' PIDs from 0x100 (the
// first stream 0x100, the second 0x101...). False with *AError (when given) on failure.
bool DropTransportStreamPid(const std::string& APath, int APid, std::string* AError = nullptr);

// ---- damaged time stamps ------------------------------------------------------------------------
// Edits of a written file's time stamps in place, as a weak reception, a failing disk or a broken muxer
// leaves them; the content stays as it was. Each returns false with *AError (when given) set when the
// file cannot be read or written or holds nothing to edit.

// MPEG-TS (188-byte packets): every PES header that carries a presentation time is handed to AEdit with
// its PID, its number among that PID's PES headers (from 1), and its times in 90 kHz ticks (ADts -1:
// none); what AEdit leaves in them is written back, modulo 2^33. AEdit returns whether it changed them.
using TransportStampEdit = std::function<bool(int APid, int APes, std::int64_t& APts, std::int64_t& ADts)>;
bool EditTransportStreamStamps(const std::string& APath, const TransportStampEdit& AEdit, std::string* AError = nullptr);
// MPEG-PS (MPEG-1 or MPEG-2 system headers, as FFmpeg's "mpeg", "vob" and "dvd" muxers write them): every
// PES header of the pictures (AVideo, stream ids E0..EF) and of the sound (C0..DF) that carries a
// presentation time is handed to AEdit with its number among that kind's PES headers (from 1) and its
// times in 90 kHz ticks (ADts -1: none); what AEdit leaves in them is written back, modulo 2^33. AEdit
// returns whether it changed them.
using ProgramStampEdit = std::function<bool(bool AVideo, int APes, std::int64_t& APts, std::int64_t& ADts)>;
bool EditProgramStreamStamps(const std::string& APath, const ProgramStampEdit& AEdit, std::string* AError = nullptr);
// FLV: the time stamp of every audio (AVideo false) and video tag, in milliseconds, is replaced by what
// AEdit makes of it, modulo 2^32 (a tag holds 32 bits).
using FlvStampEdit = std::function<std::uint32_t(bool AVideo, std::uint32_t ATime)>;
bool EditFlvStamps(const std::string& APath, const FlvStampEdit& AEdit, std::string* AError = nullptr);
// Matroska as FFmpeg's muxer writes it (each cluster begins with a CRC-32 element, then its time stamp):
// the time stamp of the ACluster-th cluster (from 1) moved on by AAddMs milliseconds. The CRC-32 element
// gives the room for the longer number (the cluster keeps its size).
bool ShiftMatroskaCluster(const std::string& APath, int ACluster, std::int64_t AAddMs, std::string* AError = nullptr);
// The same Matroska files: every cluster's time stamp (milliseconds) is handed to AEdit with the cluster's
// number (from 1); what AEdit leaves in it is written back. AEdit returns whether it changed it.
using MatroskaClusterEdit = std::function<bool(int ACluster, std::uint64_t& ATimeMs)>;
bool EditMatroskaClusters(const std::string& APath, const MatroskaClusterEdit& AEdit, std::string* AError = nullptr);
// AVI: the 32-bit field at byte AOffset of the stream header ("strh") of every stream of the type AType
// ("vids" the pictures, "auds" the sound) set to AValue, as a broken muxer or a damaged disk leaves it.
// Fields: kAviScaleField, kAviRateField (a stream's time base is scale / rate), kAviLengthField (its
// length in those units).
constexpr int kAviScaleField = 20, kAviRateField = 24, kAviLengthField = 32;
bool SetAviStreamHeaderField(const std::string& APath, const std::string& AType, int AOffset, std::uint32_t AValue,
                             std::string* AError = nullptr);
// MP4 or QuickTime: the media time of the first entry of the edit list of the first track whose handler
// is AHandler ("vide" the pictures, "soun" the sound), where the track's presentation starts in its
// media (in the track's time scale), set to AMediaTime (a version 0 list holds 32 bits of it). Through
// AWas (when given), the media time the entry held.
bool SetMp4EditListStart(const std::string& APath, const std::string& AHandler, std::int64_t AMediaTime,
                         std::int64_t* AWas = nullptr, std::string* AError = nullptr);
// The length a file's header tells, as a live recorder or a cutter leaves it stale: a Matroska file's
// Duration (as FFmpeg's muxer writes it: an 8-byte float in the segment's info), an FLV file's
// "duration" in its onMetaData. ASeconds < 0: the header tells no length (Matroska: the element becomes
// a Void one of its size; FLV: the entry is renamed, so the demuxer does not know it).
bool SetHeaderLength(const std::string& APath, double ASeconds, std::string* AError = nullptr);

// ---- reading the pictures back ------------------------------------------------------------------
// The frame-number strip: 16 equal cells across the picture (cell width W / 16) over the rows
// [3H/8, 5H/8): cell 0 white, cell 1 black (markers), cells 2..15 the number's 14 bits, most
// significant first, white for 1. Numbers count modulo kFrameNumberModulo.
constexpr int kFrameNumberModulo = 1 << 14;

// The number drawn in the picture, or -1 when the markers are not found (no strip, or too small:
// under 16x8). Any pixel format; planes with 8-bit luma are read in place, others through swscale.
int ReadFrameNumber(const AVFrame* AFrame);
// The same from one 8-bit luma plane.
int ReadFrameNumberFromLuma(const std::uint8_t* APlane, std::ptrdiff_t AStride, int AWidth, int AHeight);
// The same from a 24-bit BGR picture (rows AStride bytes apart; a negative stride walks upwards).
int ReadFrameNumberFromBGR(const std::uint8_t* AFirstRow, std::ptrdiff_t AStride, int AWidth, int AHeight);
int ReadFrameNumber(const TBitmap& ABitmap);

struct Rgb {
  int R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

// Colour of band ABand (0..7): red, green, blue, yellow, cyan, magenta, white, black.
Rgb BandColour(int ABand);
// The colours (band indices) of the four quadrants of a picture: top left, top right, bottom left,
// bottom right, each read as the nearest band colour of the average of the quadrant's middle.
std::array<int, 4> QuadrantColours(const AVFrame* AFrame);
std::array<int, 4> QuadrantColours(const TBitmap& ABitmap);
// Index of the band colour nearest to AColour. (Band b of n covers the rows [b * H / n, (b + 1) * H / n).)
int NearestBand(const Rgb& AColour);
// Average colour of the rectangle [AX0, AX1) x [AY0, AY1) of a frame of any pixel format (clipped to
// the picture); black for an empty rectangle.
Rgb AverageColour(const AVFrame* AFrame, int AX0, int AY0, int AX1, int AY1);
Rgb AverageColour(const TBitmap& ABitmap, int AX0, int AY0, int AX1, int AY1);
// Whether every pixel of the bitmap is exactly black (the player's capture before it has a picture).
bool AllBlack(const TBitmap& ABitmap);

// ---- probing ------------------------------------------------------------------------------------
struct ProbedStream {
  AVMediaType Kind = AVMEDIA_TYPE_UNKNOWN;
  std::string CodecName;                 // avcodec_get_name of the stream's codec id
  int Disposition = 0;                   // the stream's AV_DISPOSITION_* bits
  std::string Language;
  AVRational TimeBase{0, 1};
  double StartTime = -1;                 // the stream's start_time in seconds; -1 unknown
  double Duration = -1;                  // the stream's duration in seconds; -1 unknown
  std::int64_t BitRate = 0;              // the codec parameters' bit_rate (bit/s; from the stream's headers,
                                         // e.g. an MPEG audio or AC-3 frame header); 0 unknown
  // video
  int Width = 0, Height = 0;
  std::string PixelFormat;
  AVColorRange ColorRange = AVCOL_RANGE_UNSPECIFIED;  // AVCOL_RANGE_MPEG: limited, AVCOL_RANGE_JPEG: full
  AVRational FrameRate{0, 1};            // avg_frame_rate, else r_frame_rate
  AVRational SampleAspect{0, 1};         // the stream's, else the codec parameters'; 0/1 unknown
  std::vector<std::int32_t> DisplayMatrix;  // the stream's display matrix (9 values), empty when none
  // audio
  int SampleRate = 0, Channels = 0;
  std::string SampleFormat;
  // read and decoded
  std::int64_t Packets = 0;
  std::int64_t Bytes = 0;                // sum of the packets' sizes
  std::vector<int> PacketSizes;          // size of each packet, in file order
  std::int64_t KeyPackets = 0;
  bool FirstPacketKey = false;           // the stream's first packet is flagged as a key frame
  std::int64_t Frames = 0;               // decoded pictures / audio frames / subtitles
  std::int64_t Samples = 0;              // decoded audio samples per channel
  std::vector<double> FrameTimes;        // per decoded frame: best-effort timestamp in seconds (NaN none)
  std::vector<double> FrameDurations;    // per decoded frame, seconds (audio: samples / rate)
  std::vector<std::int64_t> KeyFrames;   // indices of decoded pictures flagged as key frames
  std::vector<int> FrameNumbers;         // ReadFrameNumber of each decoded picture
  std::vector<std::pair<int, int>> FrameSizes;  // width and height of each decoded picture
  std::vector<std::string> SubtitleTexts;  // decoded cues: text (ass dialogue text field)
  std::vector<double> SubtitleStarts;    // decoded cues: start in seconds

  bool AttachedPicture() const { return (Disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }
  double FirstFrameTime() const { return FrameTimes.empty() ? -1 : FrameTimes.front(); }
  // End of the last decoded frame (its time plus duration), -1 when nothing decoded.
  double EndTime() const;
  // Largest step between the end of one decoded frame and the start of the next (seconds, 0 when none).
  double LargestGap() const;
};

struct ProbedChapter {
  double Start = 0, End = 0;             // seconds
  std::string Title;
};

struct ProbeResult {
  bool Ok = false;
  std::string Error;
  std::string FormatName;
  double Duration = -1;                  // seconds; -1 unknown
  double StartTime = -1;                 // seconds; -1 unknown
  int ProgramCount = 0;
  int DecodeErrors = 0;                  // packets the decoders refused
  OptionList Metadata;
  std::vector<ProbedChapter> Chapters;
  std::vector<ProbedStream> Streams;

  int Count(AVMediaType AKind) const;
  // The first stream of that kind, or nullptr.
  const ProbedStream* First(AVMediaType AKind) const;
  std::string Describe() const;          // a few lines for failure messages
};

// Called with every decoded picture and audio frame (stream index, frame), in decoding order.
using FrameVisitor = std::function<void(int AStreamIndex, const AVFrame* AFrame)>;

// The samples of the first channel of a decoded audio frame, -1..1 of full scale; false for a sample
// format the tests cannot read.
bool FirstChannel(const AVFrame* AFrame, std::vector<double>& ASamples);
// Seconds: the longest run of samples quieter than AQuiet (of full scale, on the first channel) inside
// the sound of the file's first sound stream, decoded: between loud samples, so that the quiet before
// the sound begins and after it ends does not count. -1 when the file holds no sound it can read.
double LongestQuietInside(const std::string& APath, double AQuiet);

// Opens the file, reads its stream information and, when ADecode, decodes every stream to the end,
// handing each decoded frame to AVisitor when one is given. Never throws; Ok false with Error set when
// the file cannot be opened or read (a decoding error of one packet is counted, not fatal:
// DecodeErrors).
ProbeResult ProbeFile(const std::string& APath, bool ADecode = true, const FrameVisitor& AVisitor = {});

// The files of a folder that a test's program wrote, each opened and decoded to the end (ProbeFile).
struct FolderDecoding {
  int Files = 0;        // files in the folder
  int NotDecoding = 0;  // of those, the ones that did not open or had packets the decoders refused
};
// Checks every file of AFolder; each file that does not decode is described on standard error (the
// tests that call it run in a process of their own and report through their output).
FolderDecoding DecodeEveryFile(const std::string& AFolder);

}  // namespace testing_support
