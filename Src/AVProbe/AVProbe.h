// The media probe: opens a media file (or adopts an input another component opened) and reports its
// format, size, duration, programs and streams, and one multi-line information text (TCustomAVProbe);
// TAVProbe adds seeking and decoding of single video frames and copying the current frame into a bitmap.
//
// Threads: a probe is used by one thread at a time (the main thread for the main window's and the
// converter's probes). Nothing here locks except AVCodecLock, which is held around reading an input's
// stream information and around opening and closing the probe's decoder, since conversions and the
// player open codecs at the same time.
//
// Reports: every message of the probe goes to DefaultLogger with the probe as sender; messages at error,
// warning and info level also become LastErrMsg. Debug-level traces are logged only, so that they never
// hide the error of the operation that failed.
#pragma once

#include <cstdint>
#include <string>

#include "Src/FFBaseComponent.h"
#include "Src/FFUtils.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/MyUtils.h"
#include "platform/Bitmap.h"

// File information. Numbers are -1 and texts empty when no input is loaded.
struct TFileStreamInfo {
  std::int64_t StartTime = -1;  // microseconds, -1 when unknown
  std::int64_t Duration = -1;   // microseconds, -1 when unknown
  int BitRate = -1;             // bit/s (0 when unknown)
  std::int64_t TimeStamp = -1;  // seconds since 1970-01-01 UTC of the "creation_time" tag, 0 when none
  int Year = -1;                // number of the "year" (else "date") tag, 0 when none
  int Track = -1;               // number of the "track" tag, 0 when none
  std::string Title, Author, Copyright, Comment, Album, Genre;
};

// Per-stream information. StartTime and Duration are in the stream's time base (AV_NOPTS_VALUE passed
// on), the ...Scaled values in microseconds (-1 when unknown). After a failed query every number is -1.
struct TAudioStreamInfo {
  std::string Language, CodecName;
  std::int64_t StartTime = -1, StartTimeScaled = -1, Duration = -1, DurationScaled = -1;
  int BitRate = -1, Channels = -1, SampleRate = -1;
  int SampleFormat = -1;  // AVSampleFormat
};

struct TVideoStreamInfo {
  std::string Language, CodecName;
  std::int64_t StartTime = -1, StartTimeScaled = -1, Duration = -1, DurationScaled = -1;
  int BitRate = -1, Height = -1, Width = -1;
  float AspectRatio = -1.0f;  // display aspect (width x SAR / height); 0 when the SAR is unknown
  int PixFmt = -1;            // AVPixelFormat
  AVRational FrameRate{-1, -1};  // the stream's real base frame rate
};

struct TSubtitleStreamInfo {
  std::string Language, CodecName;
};

// True for the input formats that read picture files: "image2" and the single-codec picture demuxers
// that recognise a file by its content ("png_pipe", "jpeg_pipe"...). Any thread.
bool IsPictureInputFormat(const AVInputFormat* AFormat);

class TCustomAVProbe : public TFFBaseComponent {
public:
  TCustomAVProbe();
  // Closes an input the probe opened itself; an adopted input is left to its owner.
  ~TCustomAVProbe() override;

  // Opens AFileName (a file name or URL, UTF-8) and reads its stream information (never the whole
  // file). AFormatName forces the input format when not empty. Closes the previous input first.
  // False on failure with LastErrMsg: "Unknown input format: %s", the FormatAVError text of the open,
  // or "%s: could not find codec parameters". Raises Exception when a probe library is not loaded.
  bool LoadFile(const std::string& AFileName, const std::string& AFormatName = "");

  // Forgets the input; closes it only when the probe opened it. ForceFormat becomes empty.
  virtual void CloseFile();

  // The loaded input, nullptr when none. Setting adopts AValue (nullptr: none) after closing the
  // previous input; the adopted context stays owned by whoever opened it and must outlive its adoption
  // (until CloseFile, another load or adoption, or the probe's destruction). Raises Exception when a
  // probe library is not loaded.
  AVFormatContext* FileHandle() const { return FFileHandle; }
  virtual void SetFileHandle(AVFormatContext* AValue);
  // True when the loaded input was opened by this probe (only then does it close it).
  bool OwnHandle() const { return FOwnHandle; }

  // Texts of the loaded input; without one "file not loaded." is reported and the text is empty.
  std::string FileName();
  std::string FormatName();
  std::string FormatLongName();

  std::int64_t FileSize() const { return FFileSize; }
  const std::string& ForceFormat() const { return FForceFormat; }
  int StreamCount() const { return FStreamCount; }
  int ProgramCount() const { return FProgramCount; }
  int AudioStreamCount() const { return FAudioStreamCount; }
  int VideoStreamCount() const { return FVideoStreamCount; }
  int SubtitleStreamCount() const { return FSubtitleStreamCount; }
  int FirstAudioStreamIndex() const { return FFirstAudioStreamIndex; }
  int FirstVideoStreamIndex() const { return FFirstVideoStreamIndex; }
  int FirstSubtitleStreamIndex() const { return FFirstSubtitleStreamIndex; }
  // The video stream whose pictures the input shows: the one the player plays and the conversions take
  // (PictureSourceOf: a movie's pictures before a cover beside them), else the first video stream; -1
  // without a video stream. Video's "first stream" below, and the stream decoded and seeked by default.
  int PictureStreamIndex() const { return FPictureStreamIndex; }

  TFileStreamInfo FileStreamInfo();
  // The information text, built anew at each call; every line ends with "\r\n".
  std::string FileInfoText();

  // A negative index means the first stream of the kind (for video PictureStreamIndex). A bad index, a stream of another kind or no
  // input give the reset record (and a report).
  TAudioStreamInfo AudioStreamInfo(int AStreamIndex);
  TVideoStreamInfo VideoStreamInfo(int AStreamIndex);
  TSubtitleStreamInfo SubtitleStreamInfo(int AStreamIndex);
  TAudioStreamInfo FirstAudioStreamInfo() { return AudioStreamInfo(-1); }
  TVideoStreamInfo FirstVideoStreamInfo() { return VideoStreamInfo(-1); }
  TSubtitleStreamInfo FirstSubtitleStreamInfo() { return SubtitleStreamInfo(-1); }

  bool IsAudioStream(int AStreamIndex);
  bool IsVideoStream(int AStreamIndex);
  bool IsSubtitleStream(int AStreamIndex);

  // The last message at error, warning or info level (see the top of this file).
  const std::string& LastErrMsg() const { return FLastErrMsg; }

  // The probe's library set (ProbeLibraries) through the process's loader. LoadAVLib sets the loader's
  // library folder first; on failure LastErrMsg := the loader's message.
  bool AVLibLoaded() const;
  bool LoadAVLib(const TPathFileName& APath);
  void UnloadAVLib();

protected:
  // Recomputes the cached size, counts and first indexes (all -1 without an input).
  virtual void RefreshFileInfo();
  // Logs AMsg at the FFmpeg level ALevel (16 error, 24 warning, 32 info, 48 debug); below debug it
  // also becomes LastErrMsg.
  void DoLog(int ALevel, const std::string& AMsg);
  void SetLastErrMsg(const std::string& AMsg) { FLastErrMsg = AMsg; }
  // Raises Exception "LibAVCodec not loaded." (avformat, avutil, swscale likewise) for the first probe
  // library that is not bound.
  void CheckLibLoaded() const;
  // Reports "file not loaded." and gives false without an input.
  bool CheckFileLoaded();
  // Reports "stream index #%d is invalid." and gives false for an index outside the streams.
  bool CheckStreamIndex(int AStreamIndex);
  // The stream's media type, AVMEDIA_TYPE_UNKNOWN for an index outside the streams or without input.
  AVMediaType StreamType(int AStreamIndex) const;

private:
  bool IsStreamOfType(int AStreamIndex, AVMediaType AType);
  // Finds the stream of AType for a record query: reports and gives -1 for no input, no stream of the
  // kind, a bad index or a stream of another kind.
  int ResolveStreamIndex(int AStreamIndex, AVMediaType AType, const char* AKindName);
  void CloseOwnInput();

  AVFormatContext* FFileHandle = nullptr;
  bool FOwnHandle = false;
  std::string FLastErrMsg;
  std::string FForceFormat;
  std::int64_t FFileSize = -1;
  int FStreamCount = -1;
  int FProgramCount = -1;
  int FAudioStreamCount = -1;
  int FVideoStreamCount = -1;
  int FSubtitleStreamCount = -1;
  int FFirstAudioStreamIndex = -1;
  int FFirstVideoStreamIndex = -1;
  int FFirstSubtitleStreamIndex = -1;
  int FPictureStreamIndex = -1;
};

// Planes of a picture: FFmpeg's data and line sizes.
struct TAVPicture {
  std::uint8_t* data[4] = {};
  int linesize[4] = {};
};

// The frame held by a TAVProbe.
struct TFrameInfo {
  int PixFmt = -1;  // AVPixelFormat
  int Width = -1;
  int Height = -1;
  bool IsKeyFrame = false;
  TPictureType PictureType = ptUnknown;
  std::int64_t PTS = AV_NOPTS_VALUE;          // microseconds from the stream's start
  std::int64_t OriginalDTS = AV_NOPTS_VALUE;  // the frame's own timestamps in the stream time base
  std::int64_t OriginalPTS = AV_NOPTS_VALUE;
  int StreamIndex = -1;
  std::int64_t Position = -1;  // the input's byte position before the frame's packets were read
  bool Ready = false;          // a frame is held
  TAVPicture Picture{};        // planes over Buffer
  TPaddedPicture Buffer;       // copy of the frame, padded for the scaler, owned by the probe
};

class TAVProbe : public TCustomAVProbe {
public:
  TAVProbe();
  ~TAVProbe() override;

  // Also closes the decoder and forgets the held frame.
  void CloseFile() override;

  // End of the input reached (EOF is a C macro, hence the spelling).
  bool Eof() const { return FEOF; }
  const TFrameInfo& FrameInfo() const { return FPicture; }
  // The input's current byte position; -1 (with a report) without an input or I/O context.
  std::int64_t Position();

  // Seeks to APTS microseconds from the start (a byte position with sfByte). The seek and decode
  // operations work only on an input the probe opened itself: on an adopted one they report and raise
  // Exception "file cannot be seeked, handle is readonly.". False on failure (see LastErrMsg).
  bool Seek(std::int64_t APTS, TSeekFlags ASeekFlags = {});
  // Decodes the next frame of the video stream AStreamIndex (negative: the stream decoded last, else the
  // PictureStreamIndex). Frames still held in the decoder at the end of the input are delivered too;
  // after the last one it gives false and Eof() is true.
  bool Decode(int AStreamIndex = -1);
  // The key frame after the held frame (or after one frame duration when none is held).
  bool DecodeNextKeyFrame(int AStreamIndex = -1);
  // The frame before the held one.
  bool DecodePreviousFrame(int AStreamIndex = -1);
  // The last key frame before the held one; false with "Could not seek to the previous key-frame. "
  // before the last message when no earlier frame can be reached. It steps back from the held frame
  // twice as far each round, reading the packets (without decoding them) for a key frame before the
  // held one, and decodes only the key frame found; the round that reaches the start is the last, so it
  // ends on every input, also where a seek lands on any picture (transport streams) and the key frames
  // lie far apart.
  bool DecodePreviousKeyFrame(int AStreamIndex = -1);
  // Copies the held frame into ABitmap (24-bit BGR). False without a held frame (ABitmap untouched) or
  // when the picture cannot be converted (ABitmap sized and black).
  bool CopyToBitmap(TBitmap& ABitmap);

protected:
  void RefreshFileInfo() override;

private:
  void ResetPicture();
  bool CheckOwnHandle();
  bool CanSeek();
  bool IsPictureInput() const;
  int SelectDecodeStream(int AStreamIndex);
  AVCodecContext* OpenDecoder(int AIndex);
  void CloseDecoder();
  void StorePicture(const AVFrame* AFrame, std::int64_t APos);
  std::int64_t FrameDurationOf(int AIndex) const;
  std::int64_t IOPosition() const;
  // A key frame's packet of the stream being searched: its byte position (-1 unknown) and time
  // (microseconds from the stream's start, as TFrameInfo::PTS).
  struct TKeyPacket {
    std::int64_t Position = -1;
    std::int64_t Time = AV_NOPTS_VALUE;
  };
  // Reads on from where a seek landed up to the packets of stream AIndex decoded at ABefore or later,
  // and gives the last key frame's packet shown before ABefore. False when there is none.
  bool FindKeyPacketBefore(int AIndex, std::int64_t ABefore, TKeyPacket& AKey);
  // Puts the reading on AKey's packet: by its byte position where the input is read from any byte on
  // (a seek by time would land on any picture before it), else by its time.
  void SeekToKeyPacket(const TKeyPacket& AKey);

  AVCodecContext* FCodec = nullptr;  // decoder of FCodecIndex, owned
  int FCodecIndex = -1;
  AVFrame* FFrame = nullptr;         // receive buffer, owned
  AVPacket* FPacket = nullptr;       // read buffer, owned
  bool FDraining = false;            // the end of input was sent to the decoder
  TRGBConvertContext FRGBContext{};
  int FSeekIndex = -1;
  std::int64_t FStartTime = -1;
  int FDecodeIndex = -1;
  bool FEOF = false;
  TFrameInfo FPicture;
  std::int64_t FLastPTS = AV_NOPTS_VALUE;
  std::int64_t FLastPos = -1;
};
