// TAVProbe: seeking, decoding single video frames and copying the held frame into a bitmap.
#include "Src/MyUtils.h"
#include "Src/AVProbe/AVProbe.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/InputOpening.h"
#include "platform/Exception.h"

namespace {

constexpr int kLevelError = AV_LOG_ERROR;
constexpr int kLevelWarning = AV_LOG_WARNING;
constexpr int kLevelInfo = AV_LOG_INFO;
constexpr int kLevelDebug = AV_LOG_DEBUG;

constexpr const char* kEOFReached = "stream eof reached.";
constexpr const char* kReadOnlyHandle = "file cannot be seeked, handle is readonly.";

// How long a non-blocking input may keep answering "not yet" before a read counts as failed.
constexpr int kAgainRetries = 500;
// Microseconds, so 10 ms: 500 retries add up to about five seconds of sleeping before a silent
// input counts as failed. The count starts again at each packet that arrives.
constexpr unsigned kAgainWaitMicroseconds = 10000;

}  // namespace

TAVProbe::TAVProbe() = default;

// The qualified call names this class's CloseFile, which in turn runs the base's. ResetPicture
// only clears the fields of the held frame, so its pixel buffer is freed here, together with the
// receive frame and the packet that are kept across files.
TAVProbe::~TAVProbe() {
  TAVProbe::CloseFile();
  FPicture.Buffer.Free();
  if (FFrame != nullptr) ff::av_frame_free(&FFrame);
  if (FPacket != nullptr) ff::av_packet_free(&FPacket);
}

// Forgets the held frame but moves its time and byte position to FLastPTS and FLastPos first.
// DecodePreviousFrame and DecodePreviousKeyFrame still need a point to step back from after a seek
// has cleared the picture. An unset time or position leaves the older remembered one in place.
void TAVProbe::ResetPicture() {
  if (FPicture.PTS != AV_NOPTS_VALUE) FLastPTS = FPicture.PTS;
  if (FPicture.Position != -1) FLastPos = FPicture.Position;
  FPicture.PixFmt = FPicture.Width = FPicture.Height = -1;
  FPicture.IsKeyFrame = false;
  FPicture.PictureType = ptUnknown;
  FPicture.PTS = FPicture.OriginalDTS = FPicture.OriginalPTS = AV_NOPTS_VALUE;
  FPicture.StreamIndex = -1;
  FPicture.Position = -1;
  FPicture.Ready = false;
}

// FDraining describes the decoder's state, so it is cleared together with the decoder. The lock is
// needed only around the freeing, and with no decoder the method merely resets the fields.
void TAVProbe::CloseDecoder() {
  if (FCodec != nullptr) {
    platform::CriticalSectionGuard lock(AVCodecLock());
    ff::avcodec_free_context(&FCodec);
  }
  FCodec = nullptr;
  FCodecIndex = -1;
  FDraining = false;
}

void TAVProbe::CloseFile() {
  FSeekIndex = -1;
  FStartTime = -1;
  FDecodeIndex = -1;
  FEOF = false;
  ResetPicture();
  // These two must be cleared after ResetPicture, which has just saved the old file's time and
  // position in them. Otherwise a step back in the next file would start from a time of this one.
  FLastPTS = AV_NOPTS_VALUE;
  FLastPos = -1;
  CloseDecoder();
  ResetRGBConvertContext(FRGBContext);
  TCustomAVProbe::CloseFile();
}

void TAVProbe::RefreshFileInfo() {
  // The base must run first, because it computes the stream indexes that the next line reads.
  TCustomAVProbe::RefreshFileInfo();
  FSeekIndex = PictureStreamIndex() >= 0 ? PictureStreamIndex() : FirstAudioStreamIndex();
  AVFormatContext* input = FileHandle();
  if (input == nullptr) return;
  // Kept in the unit Seek works in: the time base of the seek stream, or FFmpeg's microseconds
  // when there is neither a video nor an audio stream and FSeekIndex is -1. An unknown start
  // becomes 0, so Seek adds nothing for it.
  FStartTime = FSeekIndex >= 0 ? input->streams[FSeekIndex]->start_time : input->start_time;
  if (FStartTime == AV_NOPTS_VALUE) FStartTime = 0;
}

std::int64_t TAVProbe::IOPosition() const {
  AVFormatContext* input = FileHandle();
  if (input == nullptr || input->pb == nullptr) return -1;
  // A seek by 0 from the current place moves nothing and returns the byte offset.
  return ff::avio_seek(input->pb, 0, SEEK_CUR);
}

std::int64_t TAVProbe::Position() {
  if (!CheckFileLoaded()) return -1;
  if (FileHandle()->pb == nullptr) {
    DoLog(kLevelWarning, "cannot get position");
    return -1;
  }
  return IOPosition();
}

// There are two kinds of refusal: a missing input gives false, an adopted one throws. Reading or
// seeking moves the context itself, which an adopted input shares with its owner.
bool TAVProbe::CheckOwnHandle() {
  if (!CheckFileLoaded()) return false;
  if (OwnHandle()) return true;
  DoLog(kLevelWarning, kReadOnlyHandle);
  throw Exception(kReadOnlyHandle);
}

bool IsPictureInputFormat(const AVInputFormat* AFormat) {
  if (AFormat == nullptr || AFormat->name == nullptr) return false;
  std::string name = AFormat->name;
  if (strcasecmp(name.c_str(), "image2") == 0) return true;
  // The length test keeps compare within the name and demands something before the suffix.
  // "png_pipe" matches from offset 3, while "image2pipe" does not, as its last five characters are
  // "2pipe".
  return name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0;
}

bool TAVProbe::IsPictureInput() const {
  AVFormatContext* input = FileHandle();
  return input != nullptr && IsPictureInputFormat(input->iformat);
}

bool TAVProbe::CanSeek() {
  if (!CheckOwnHandle()) return false;
  if (IsPictureInput()) {
    DoLog(kLevelInfo, "\"image2\" format cannot to be seeked.");
    return false;
  }
  return true;
}

bool TAVProbe::Seek(std::int64_t APTS, TSeekFlags ASeekFlags) {
  if (!CanSeek()) return false;
  AVFormatContext* input = FileHandle();
  if (input->pb != nullptr) DoLog(kLevelDebug, FormatText("currunt position %lld bytes", static_cast<long long>(IOPosition())));

  std::int64_t ts = APTS < 0 ? 0 : APTS;
  // A byte position is passed on unchanged. A time is converted to the seek stream's time base and
  // moved by the stream's start: 2000000 microseconds at 1/90000 with a start of 126000 become
  // 180000 + 126000 = 306000. Without a seek stream the value stays in microseconds, the unit
  // FFmpeg expects for index -1.
  if (!ASeekFlags.Contains(sfByte)) {
    if (FSeekIndex >= 0) ts = ff::av_rescale_q(ts, AVRational{1, 1000000}, input->streams[FSeekIndex]->time_base);
    if (FStartTime > 0) ts += FStartTime;
  }

  // The decoder still holds frames and references from the old place, which would otherwise come
  // out after the seek. Flushing also ends draining, hence the reset of FDraining. All this
  // happens before the seek is tried, so a failed seek loses the held frame too, and only its time
  // and position are remembered.
  if (FCodec != nullptr) ff::avcodec_flush_buffers(FCodec);
  FDraining = false;
  FEOF = false;
  ResetPicture();

  int flags = SeekFlagsToInt(ASeekFlags);
  int r;
  if (APTS > 0) {
    r = ff::av_seek_frame(input, FSeekIndex, ts, flags);
  } else {
    // The start: the last key frame at or before 0, else the first one after it.
    r = ff::av_seek_frame(input, FSeekIndex, 0, flags | AVSEEK_FLAG_BACKWARD);
    if (r < 0) r = ff::av_seek_frame(input, FSeekIndex, APTS, flags & ~AVSEEK_FLAG_BACKWARD);
  }

  bool result = r >= 0;
  if (!result) {
    if (ASeekFlags.Contains(sfByte))
      DoLog(kLevelError, FormatText("could not seek to position %lld bytes", static_cast<long long>(APTS)));
    else
      DoLog(kLevelError, FormatText("could not seek to position %0.3f seconds", APTS / 1000000.0));
  }
  if (input->pb != nullptr) {
    DoLog(kLevelDebug, FormatText("seek to position %lld bytes", static_cast<long long>(IOPosition())));
    // Landing at the end counts as a failure even when FFmpeg accepted the seek. FEOF then makes
    // Decode refuse until another seek clears it.
    if (ff::avio_feof(input->pb)) {
      if (result) DoLog(kLevelInfo, kEOFReached);
      FEOF = true;
      return false;
    }
  }
  return result;
}

int TAVProbe::SelectDecodeStream(int AStreamIndex) {
  if (!CheckOwnHandle()) return -1;
  int index = AStreamIndex;
  if (index < 0) {
    // The stream decoded last has priority, so repeated calls with -1 stay on a stream that was
    // once chosen explicitly.
    index = FDecodeIndex >= 0 ? FDecodeIndex : PictureStreamIndex();
    if (index < 0) {
      DoLog(kLevelError, "no video stream.");
      return -1;
    }
  } else {
    if (!CheckStreamIndex(index)) return -1;
    if (StreamType(index) != AVMEDIA_TYPE_VIDEO) {
      DoLog(kLevelError, FormatText("stream #%d is not video stream.", index));
      return -1;
    }
  }
  // The held frame belongs to the former stream and must not pass for one of the new stream.
  // FDecodeIndex has to be set before a frame is stored, because StorePicture takes the time base
  // and start time from that stream.
  if (index != FDecodeIndex) ResetPicture();
  FDecodeIndex = index;
  return index;
}

AVCodecContext* TAVProbe::OpenDecoder(int AIndex) {
  AVStream* stream = FileHandle()->streams[AIndex];
  const AVCodecParameters* par = stream->codecpar;
  if (par->codec_type != AVMEDIA_TYPE_VIDEO) return nullptr;  // SelectDecodeStream chose a video stream
  if (par->width == 0 || par->height == 0) {
    DoLog(kLevelError, "frame size of codec is invalid.");
    return nullptr;
  }
  // Reusing the open decoder keeps its reference frames and delayed pictures, which decoding frame
  // after frame depends on. For another stream the old decoder is closed first, so a failure
  // further down leaves none open.
  if (FCodec != nullptr && FCodecIndex == AIndex) return FCodec;
  CloseDecoder();

  const AVCodec* decoder = ff::avcodec_find_decoder(par->codec_id);
  if (decoder == nullptr) {
    DoLog(kLevelError, FormatText("Unsupported codec (id=%d) for input file stream #%d", static_cast<int>(par->codec_id), AIndex));
    return nullptr;
  }
  AVCodecContext* context = ff::avcodec_alloc_context3(decoder);
  bool opened = false;
  if (context != nullptr && ff::avcodec_parameters_to_context(context, par) >= 0) {
    // Tells the decoder the unit of the packet timestamps; the stream parameters copied above do
    // not carry it.
    context->pkt_timebase = stream->time_base;
    platform::CriticalSectionGuard lock(AVCodecLock());
    opened = ff::avcodec_open2(context, decoder, nullptr) >= 0;
    if (!opened) ff::avcodec_free_context(&context);
  } else if (context != nullptr) {
    ff::avcodec_free_context(&context);
  }
  if (!opened) {
    DoLog(kLevelError, FormatText("Error while opening codec for input file stream #%d", AIndex));
    return nullptr;
  }
  // Allocated once and reused by later decoders until the destructor. FPacket may already exist,
  // since FindKeyPacketBefore allocates it as well.
  if (FFrame == nullptr) FFrame = ff::av_frame_alloc();
  if (FPacket == nullptr) FPacket = ff::av_packet_alloc();
  if (FFrame == nullptr || FPacket == nullptr) {
    platform::CriticalSectionGuard lock(AVCodecLock());
    ff::avcodec_free_context(&context);
    DoLog(kLevelError, FormatText("Error while opening codec for input file stream #%d", AIndex));
    return nullptr;
  }
  // Set only when the context is open and both buffers exist, so a non-null FCodec means that
  // Decode can use FFrame and FPacket without testing them.
  FCodec = context;
  FCodecIndex = AIndex;
  FDraining = false;
  return FCodec;
}

bool TAVProbe::Decode(int AStreamIndex) {
  int index = SelectDecodeStream(AStreamIndex);
  if (index < 0) return false;
  if (FPicture.Ready && IsPictureInput()) return true;  // a picture file holds one frame
  if (FEOF) {
    DoLog(kLevelInfo, kEOFReached);
    return false;
  }
  AVCodecContext* codec = OpenDecoder(index);
  if (codec == nullptr) return false;

  AVFormatContext* input = FileHandle();
  // Taken before this call reads a packet, because the loop moves the position onward.
  // StorePicture records it with the frame.
  std::int64_t pos = IOPosition();
  int again = 0;
  for (;;) {
    // Asks for a frame before feeding another packet: one packet can yield several frames, and
    // those already waiting must come out first.
    int r = ff::avcodec_receive_frame(codec, FFrame);
    if (r >= 0) {
      DefaultLogger()->LogF(this, llDebug, "pkt.st_idx=%d, dts=%lld, pts=%lld, flags=%d, pict_type=%d", index,
                            static_cast<long long>(FFrame->pkt_dts), static_cast<long long>(FFrame->pts),
                            FFrame->key_frame ? AV_PKT_FLAG_KEY : 0, static_cast<int>(FFrame->pict_type));
      StorePicture(FFrame, pos);
      // StorePicture has made its own copy of the pixels, so the decoder's buffers can be given
      // back here.
      ff::av_frame_unref(FFrame);
      return true;
    }
    // While draining, EAGAIN has to count as the end too: no more packets are sent in that state,
    // so waiting for input would loop forever.
    if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && FDraining)) {
      // Every frame, also those the decoder held back at the end of the input, was delivered.
      DoLog(kLevelInfo, kEOFReached);
      FEOF = true;
      return false;
    }
    // r is EAGAIN (the decoder wants input) or the error of one picture, which is skipped.
    if (FDraining) continue;

    r = ff::av_read_frame(input, FPacket);
    if (r == AVERROR(EAGAIN)) {
      // A non-blocking input without data yet.
      if (++again > kAgainRetries) {
        DoLog(kLevelError, FormatAVError(FileName(), r));
        return false;
      }
      ff::av_usleep(kAgainWaitMicroseconds);
      continue;
    }
    again = 0;
    if (r < 0) {
      // End of the input (or a read error): let the decoder give out what it still holds.
      ff::avcodec_send_packet(codec, nullptr);
      FDraining = true;
      continue;
    }
    if (FPacket->stream_index == index) ff::avcodec_send_packet(codec, FPacket);  // a bad packet is skipped
    // Each packet read carries a reference to its data, also one of another stream that was not
    // sent, so it is released on both paths.
    ff::av_packet_unref(FPacket);
  }
}

void TAVProbe::StorePicture(const AVFrame* AFrame, std::int64_t APos) {
  AVFormatContext* input = FileHandle();
  AVStream* stream = input->streams[FDecodeIndex];
  AVPixelFormat format = static_cast<AVPixelFormat>(AFrame->format);
  FPicture.PixFmt = AFrame->format;
  FPicture.Width = AFrame->width;
  FPicture.Height = AFrame->height;
  FPicture.IsKeyFrame = AFrame->key_frame == 1;
  int type = static_cast<int>(AFrame->pict_type);
  // The range test keeps a number outside 0 to 7 from being cast to an enumerator that does not
  // exist.
  FPicture.PictureType = type >= 0 && type <= 7 ? static_cast<TPictureType>(type) : ptUnknown;

  // The decoder's best guess of the presentation time, else the frame's own or its packet's time.
  std::int64_t timestamp = AFrame->best_effort_timestamp;
  if (timestamp == AV_NOPTS_VALUE) timestamp = AFrame->pts;
  if (timestamp == AV_NOPTS_VALUE) timestamp = AFrame->pkt_dts;
  if (FPicture.PTS != AV_NOPTS_VALUE) FLastPTS = FPicture.PTS;
  if (timestamp == AV_NOPTS_VALUE) {
    FPicture.PTS = AV_NOPTS_VALUE;
  } else {
    // The reverse of the conversion in Seek: a timestamp of 306000 at 1/90000 with a stream start
    // of 126000 gives 180000, thus 2000000 microseconds. A held PTS can therefore be handed back
    // to Seek as it is.
    if (stream->start_time != AV_NOPTS_VALUE) timestamp -= stream->start_time;
    FPicture.PTS = ff::av_rescale_q(timestamp, stream->time_base, AVRational{1, 1000000});
    ff::av_log(nullptr, AV_LOG_DEBUG, "decode PTS: %0.3f\n", FPicture.PTS / 1000000.0);
  }
  FPicture.OriginalDTS = AFrame->pkt_dts;
  FPicture.OriginalPTS = AFrame->pts;
  FPicture.StreamIndex = FDecodeIndex;
  if (FPicture.Position != -1) FLastPos = FPicture.Position;
  FPicture.Position = APos;

  // The copy is padded as FFmpeg pads its pictures: CopyToBitmap hands it to the scaler.
  FPicture.Ready = FPicture.Buffer.CopyFrom(AFrame->data, AFrame->linesize, format, AFrame->width, AFrame->height);
  // The planes point into FPicture.Buffer and own nothing, so they last only as long as that copy.
  // When copying failed they are nulled, so that no pointer to an earlier frame remains.
  for (int i = 0; i < 4; ++i) {
    FPicture.Picture.data[i] = FPicture.Ready ? FPicture.Buffer.Data()[i] : nullptr;
    FPicture.Picture.linesize[i] = FPicture.Ready ? FPicture.Buffer.Linesize()[i] : 0;
  }
}

std::int64_t TAVProbe::FrameDurationOf(int AIndex) const {
  // Callers add the result to and subtract it from picture times, so it has to be in microseconds.
  return FrameDuration(FileHandle()->streams[AIndex]->r_frame_rate);
}

bool TAVProbe::DecodeNextKeyFrame(int AStreamIndex) {
  int index = SelectDecodeStream(AStreamIndex);
  if (index < 0) return false;
  // Aims one frame past the held one, so that the seek does not find the same key frame again: at
  // 25 frames per second a frame at 1000000 gives the target 1040000. With no held time, the
  // target is one frame duration from the start.
  std::int64_t target = FrameDurationOf(index);
  if (FPicture.PTS != AV_NOPTS_VALUE && FPicture.PTS > 0) target += FPicture.PTS;
  // Without the backward flag the demuxer goes to the key frame at or after the target.
  return Seek(target) && Decode(index);
}

bool TAVProbe::DecodePreviousFrame(int AStreamIndex) {
  int index = SelectDecodeStream(AStreamIndex);
  if (index < 0) return false;
  std::int64_t d = FrameDurationOf(index);
  // Read before DecodePreviousKeyFrame below, whose seeks clear FPicture.PTS.
  std::int64_t current = FPicture.PTS != AV_NOPTS_VALUE ? FPicture.PTS : FLastPTS != AV_NOPTS_VALUE ? FLastPTS : 0;
  // Decoding runs forward from the key frame until a picture lies later than two frames back. At
  // 25 frames per second, d is 40000: from 1000000 the target is 920000, the frame at 920000 is
  // passed over and the one at 960000 is kept. If the key frame itself is already past the target,
  // nothing more is decoded.
  std::int64_t target = current - 2 * d;
  if (!DecodePreviousKeyFrame(index)) return false;
  while (FPicture.PTS <= target)
    if (!Decode(index)) return false;
  return true;
}

bool TAVProbe::DecodePreviousKeyFrame(int AStreamIndex) {
  int index = SelectDecodeStream(AStreamIndex);
  if (index < 0) return false;
  constexpr std::int64_t kShortestStep = 1000;  // microseconds: a stream without a frame rate still steps
  // Without the lower limit a duration of 0 would stay 0 however often it is doubled, and the loop
  // would never reach the start.
  const std::int64_t d = std::max(FrameDurationOf(index), kShortestStep);
  std::int64_t current;
  // Fixed before the loop, since each seek clears the held picture. With no frame held or
  // remembered, the search goes back from the end of the file, or from 0 when the duration is
  // unknown.
  if (FPicture.PTS != AV_NOPTS_VALUE)
    current = FPicture.PTS;
  else if (FLastPTS != AV_NOPTS_VALUE)
    current = FLastPTS;
  else if (FileHandle()->duration != AV_NOPTS_VALUE)
    current = FileHandle()->duration;
  else
    current = 0;

  // Step back from the current frame, twice as far each round, until a key frame before it turns up in
  // the packets between where the seek landed and the current frame; only that key frame is decoded.
  // The round that seeks to the start of the input decodes the first frame and is the last one.
  for (std::int64_t step = d;; step *= 2) {
    // With d = 40000 and the current frame at 1000000 the targets are 960000, 920000, 840000,
    // 680000, 360000 and then -280000, which Seek treats as the start.
    const std::int64_t target = current - step;
    // The result is not tested: after a failed seek the packet search or the decoding below
    // decides whether this round succeeds.
    Seek(target, {sfBackward});
    if (target > 0) {
      TKeyPacket key;
      // Going on to the next round doubles the step and seeks again, so the place where the search
      // stopped reading does not matter.
      if (!FindKeyPacketBefore(index, current, key)) continue;
      SeekToKeyPacket(key);
    }
    bool decoded = Decode(index);
    // A first frame at or before 0 is accepted even when it is not earlier than the current one,
    // as nothing lies before it. Otherwise a miss leads to a larger step, or to the error once the
    // start has been tried.
    if (decoded && (FPicture.PTS < current || FPicture.PTS <= 0)) return true;
    if (target <= 0) {
      SetLastErrMsg("Could not seek to the previous key-frame. " + (decoded ? std::string() : LastErrMsg()));
      return false;
    }
  }
}

bool TAVProbe::FindKeyPacketBefore(int AIndex, std::int64_t ABefore, TKeyPacket& AKey) {
  AVFormatContext* input = FileHandle();
  const AVStream* stream = input->streams[AIndex];
  // Subtracting the stream's start puts packet times on the same scale as FPicture.PTS, from which
  // ABefore comes.
  const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  auto microseconds = [&](std::int64_t ATime) {
    // A missing time is passed through unconverted, so that the tests below can still recognise
    // it.
    return ATime == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(ATime - start, stream->time_base, AVRational{1, 1000000});
  };
  // The search can run before a decoder was ever opened, in which case the packet does not exist
  // yet.
  if (FPacket == nullptr && (FPacket = ff::av_packet_alloc()) == nullptr) return false;
  bool found = false;
  int again = 0;
  for (;;) {
    const int r = ff::av_read_frame(input, FPacket);
    if (r == AVERROR(EAGAIN) && ++again <= kAgainRetries) {
      ff::av_usleep(kAgainWaitMicroseconds);
      continue;
    }
    // End of input, a read error or too many empty answers all end the search; a key packet found
    // before that still counts.
    if (r < 0) break;
    again = 0;
    if (FPacket->stream_index == AIndex) {
      // Decoded at or after ABefore: neither this packet nor a later one is shown before it.
      const std::int64_t decoded = microseconds(FPacket->dts != AV_NOPTS_VALUE ? FPacket->dts : FPacket->pts);
      const std::int64_t shown = microseconds(FPacket->pts != AV_NOPTS_VALUE ? FPacket->pts : FPacket->dts);
      if (decoded != AV_NOPTS_VALUE && decoded >= ABefore) {
        ff::av_packet_unref(FPacket);
        break;
      }
      // Reordering can put a key packet's decoding time before ABefore and its display time after
      // it: with ABefore 960000, a packet decoded at 920000 but shown at 1000000 is no candidate.
      // Each later match overwrites AKey, so the last one remains.
      if ((FPacket->flags & AV_PKT_FLAG_KEY) != 0 && shown != AV_NOPTS_VALUE && shown < ABefore) {
        AKey.Position = FPacket->pos;
        AKey.Time = shown;
        found = true;
      }
    }
    ff::av_packet_unref(FPacket);
  }
  return found;
}

void TAVProbe::SeekToKeyPacket(const TKeyPacket& AKey) {
  const AVInputFormat* format = FileHandle()->iformat;
  // AKey.Time counts from the stream's start, which Seek adds again, whereas a byte position is
  // used as it is. Either way Seek also clears the FEOF flag and flushes the decoder before the
  // key frame is decoded.
  if (AKey.Position >= 0 && IsMpegStream(format) && (format->flags & AVFMT_NO_BYTE_SEEK) == 0)
    Seek(AKey.Position, {sfByte});
  else
    Seek(AKey.Time, {sfBackward});
}

bool TAVProbe::CopyToBitmap(TBitmap& ABitmap) {
  if (!FPicture.Ready) {
    DoLog(kLevelError, "picture not ready, please decode first");
    return false;
  }
  // The conversion result lands in FRGBContext.Bitmap. The context is kept from frame to frame and
  // reset in CloseFile.
  bool converted = PictureToBitmap(FRGBContext, FPicture.Picture.data, FPicture.Picture.linesize, FPicture.PixFmt, FPicture.Width, FPicture.Height);
  if (converted) {
    ABitmap.Assign(*FRGBContext.Bitmap);
  } else {
    ABitmap.SetSize(FPicture.Width, FPicture.Height);
    ABitmap.Fill(clBlack);
    ff::av_log(nullptr, AV_LOG_ERROR, "convert picture to bitmap failed\n");
  }
  return converted;
}
