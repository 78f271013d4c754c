// The fetch of the pictures' last picture for a seek past their end (see LastPictureFetch.h).
#include "Src/FFPlay/LastPictureFetch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Src/FFPlay/KeyFrameSearch.h"
#include "Src/InputOpening.h"
#include "Src/MyUtils.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"

namespace {

// What a fetch needs of the playback, read on the read thread as it starts the fetch.
struct TFetchRequest {
  TVideoState* State = nullptr;
  std::string FileName;               // as the playback opened it
  const AVInputFormat* Format = nullptr;
  int VideoStream = -1;
  int SoundStream = -1;               // searched where the pictures' time stamps find no place; -1 none
  AVRational TimeBase{0, 1};          // the playback's video stream's
  double Place = 0;                   // seconds on the input's time line
  double PicturesEnd = std::numeric_limits<double>::quiet_NaN();  // as the input tells it; NaN unknown
  unsigned Seek = 0;
  const std::atomic<bool>* Abort = nullptr;
};

bool Aborted(const TFetchRequest& ARequest) { return *ARequest.Abort || ARequest.State->abort_request != 0; }

// The fetch's blocking input operations give up once it is stopped or the playback closes.
int FetchInterrupt(void* AOpaque) { return Aborted(*static_cast<const TFetchRequest*>(AOpaque)) ? 1 : 0; }

// The latest picture in showing order among those decoded, no later than the place.
class TLatestPicture {
public:
  TLatestPicture() : FFrame(ff::av_frame_alloc()) {}
  ~TLatestPicture() { ff::av_frame_free(&FFrame); }
  TLatestPicture(const TLatestPicture&) = delete;
  TLatestPicture& operator=(const TLatestPicture&) = delete;

  // Considers the decoded picture AFrom (taken over where kept, else left as it is); ALimit: the place
  // in the stream's time base. A picture without a time follows the one before it (a decoder's last
  // pictures at the end may have none).
  void Consider(AVFrame* AFrom, std::int64_t ALimit) {
    std::int64_t pts = AFrom->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE && FLastPts != AV_NOPTS_VALUE) pts = FLastPts + std::max<std::int64_t>(AFrom->pkt_duration, 1);
    if (pts == AV_NOPTS_VALUE || pts > ALimit) return;
    FLastPts = pts;
    if (FFrame == nullptr || (FPts != AV_NOPTS_VALUE && pts < FPts)) return;
    ff::av_frame_unref(FFrame);
    ff::av_frame_move_ref(FFrame, AFrom);
    FPts = pts;
  }
  bool Found() const { return FFrame != nullptr && FFrame->data[0] != nullptr; }
  AVFrame* Frame() { return FFrame; }
  std::int64_t Pts() const { return FPts; }

private:
  AVFrame* FFrame;
  std::int64_t FPts = AV_NOPTS_VALUE;
  std::int64_t FLastPts = AV_NOPTS_VALUE;
};

// The fetch's own input and decoder.
class TFetchInput {
public:
  explicit TFetchInput(TFetchRequest& ARequest) : FRequest(ARequest) {}
  ~TFetchInput() {
    CloseStreamDecoder(FDecoder);
    ff::av_packet_free(&FPacket);
    ff::av_frame_free(&FDecoded);
    if (FInput != nullptr) CloseInput(&FInput);
  }
  TFetchInput(const TFetchInput&) = delete;
  TFetchInput& operator=(const TFetchInput&) = delete;

  // Opens the input a second time, with the pictures' stream alone to be read, and their decoder.
  // False (the reason logged, unless the fetch was stopped) when it cannot.
  bool Open() {
    FPacket = ff::av_packet_alloc();
    FDecoded = ff::av_frame_alloc();
    if (FPacket == nullptr || FDecoded == nullptr) return Fail(AVERROR(ENOMEM));
    AVDictionary* options = PlayerDemuxerOptions(FRequest.State->Owner);
    TInputOpenSetup setup;
    setup.Format = FRequest.Format;
    setup.Options = options;
    setup.Prepare = [this](AVFormatContext* AInput) {
      AInput->interrupt_callback.callback = FetchInterrupt;
      AInput->interrupt_callback.opaque = &FRequest;
      if (FRequest.State->Owner->genpts) AInput->flags |= AVFMT_FLAG_GENPTS;
    };
    const TInputOpenResult opening = OpenInputWithStreamInfo(&FInput, FRequest.FileName, setup);
    ff::av_dict_free(&options);
    if (!opening.Ok()) return Fail(opening.Error);
    const int v = FRequest.VideoStream;
    if (v >= static_cast<int>(FInput->nb_streams) || FInput->streams[v]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
      return Fail(AVERROR_STREAM_NOT_FOUND);
    const int sound = FRequest.SoundStream;
    if (sound >= static_cast<int>(FInput->nb_streams) || (sound >= 0 && FInput->streams[sound]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO))
      FRequest.SoundStream = -1;
    for (unsigned i = 0; i < FInput->nb_streams; ++i)
      FInput->streams[i]->discard =
          static_cast<int>(i) == v || static_cast<int>(i) == FRequest.SoundStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    bool downmixed = false;
    FDecoder = OpenStreamDecoder(FRequest.State, FInput->streams[v], downmixed);
    return FDecoder != nullptr;
  }

  // Reads the pictures from the last key frame at or before ASeconds on up to their end (the input's,
  // or the end the input tells) and keeps the latest no later than the place in ALatest. NotFound when
  // the reading met no key frame (the search landed after it).
  TKeyScan ReadFromKeyFrameBefore(double ASeconds, TLatestPicture& ALatest) {
    TKeyFrameSearch search;
    search.Input = FInput;
    search.Sound = FRequest.SoundStream;
    search.Target = static_cast<std::int64_t>(std::llround(ASeconds * 1000000.0));
    search.Aborted = [this] { return Aborted(FRequest); };
    const std::int64_t target = ToStream(ASeconds);
    return SearchKeyFrameBefore(search, [&] { return ReadFromHere(target, ALatest); });
  }

private:
  // Reads the pictures from the first key frame met on, as ReadFromKeyFrameBefore; a picture after
  // ATarget (stream time base) read before any key frame ends the reading: the search landed too late.
  TKeyScan ReadFromHere(std::int64_t ATarget, TLatestPicture& ALatest) {
    ff::avcodec_flush_buffers(FDecoder);
    const std::int64_t limit = ToStream(FRequest.Place);
    const std::int64_t end = std::isnan(FRequest.PicturesEnd) ? INT64_MAX : ToStream(FRequest.PicturesEnd) - 1;
    bool keyMet = false;
    while (!Aborted(FRequest) && ff::av_read_frame(FInput, FPacket) >= 0) {
      const bool picture = FPacket->stream_index == FRequest.VideoStream;
      keyMet = keyMet || (picture && (FPacket->flags & AV_PKT_FLAG_KEY) != 0);
      if (picture && !keyMet && FPacket->dts != AV_NOPTS_VALUE && FPacket->dts > ATarget) {
        ff::av_packet_unref(FPacket);
        break;
      }
      if (!picture || !keyMet) {
        ff::av_packet_unref(FPacket);
        continue;
      }
      const std::int64_t pts = FPacket->pts != AV_NOPTS_VALUE ? FPacket->pts : FPacket->dts;
      // The pictures' end reached (as the input tells it), or pictures past the place after all. A
      // duration of the no-sync threshold or more is no picture's own (a transport stream's guess for
      // pictures far apart reaches to the file's end): it tells nothing of the end.
      const std::int64_t told = FPacket->duration < ToStream(kNoSyncThreshold) - ToStream(0) ? std::max<std::int64_t>(FPacket->duration, 0) : 0;
      const bool last = pts != AV_NOPTS_VALUE && (pts + told >= end || pts > limit);
      Decode(FPacket, limit, ALatest);
      ff::av_packet_unref(FPacket);
      if (last) break;
    }
    if (keyMet) Decode(nullptr, limit, ALatest);  // the pictures the decoder still holds
    if (Aborted(FRequest)) return TKeyScan::Failed;
    return keyMet ? TKeyScan::Found : TKeyScan::NotFound;
  }

public:
  // The time in the playback's video time base of APts in the fetch's own.
  std::int64_t ToPlayback(std::int64_t APts) const {
    return ff::av_rescale_q(APts, FInput->streams[FRequest.VideoStream]->time_base, FRequest.TimeBase);
  }

private:
  bool Fail(int AError) {
    if (!Aborted(FRequest))
      FRequest.State->Owner->LogError(FormatAVError(FRequest.FileName, AError) + " (the last picture)", false);
    return false;
  }
  std::int64_t ToStream(double ASeconds) const {
    return ff::av_rescale_q(static_cast<std::int64_t>(std::llround(ASeconds * 1000000.0)), AV_TIME_BASE_Q,
                            FInput->streams[FRequest.VideoStream]->time_base);
  }
  // Sends APkt (nullptr: the end) and considers every picture the decoder gives.
  void Decode(const AVPacket* APkt, std::int64_t ALimit, TLatestPicture& ALatest) {
    if (ff::avcodec_send_packet(FDecoder, APkt) < 0 && APkt == nullptr) return;
    while (ff::avcodec_receive_frame(FDecoder, FDecoded) >= 0) {
      ALatest.Consider(FDecoded, ALimit);
      ff::av_frame_unref(FDecoded);
    }
  }

  TFetchRequest& FRequest;
  AVFormatContext* FInput = nullptr;
  AVCodecContext* FDecoder = nullptr;
  AVPacket* FPacket = nullptr;
  AVFrame* FDecoded = nullptr;
};

// Hands the picture to the video thread, for the seek it was fetched for only.
void HandOver(const TFetchRequest& ARequest, TLatestPicture& ALatest, const TFetchInput& AInput) {
  TVideoState* is = ARequest.State;
  std::lock_guard<std::mutex> guard(is->fetched_lock);
  if (is->seek_serial != ARequest.Seek) return;
  if (is->fetched_picture == nullptr) is->fetched_picture = ff::av_frame_alloc();
  if (is->fetched_picture == nullptr) return;
  ff::av_frame_unref(is->fetched_picture);
  ff::av_frame_move_ref(is->fetched_picture, ALatest.Frame());
  is->fetched_pts = AInput.ToPlayback(ALatest.Pts());
  is->fetched_for_seek = ARequest.Seek;
}

void RunFetch(TFetchRequest ARequest) {
  TVideoState* is = ARequest.State;
  {
    TFetchInput input(ARequest);
    TLatestPicture latest;
    if (input.Open()) {
      const double from = std::isnan(ARequest.PicturesEnd) ? ARequest.Place : std::min(ARequest.Place, ARequest.PicturesEnd);
      input.ReadFromKeyFrameBefore(from, latest);
      if (latest.Found() && !Aborted(ARequest)) HandOver(ARequest, latest, input);
    }
  }
  if (Aborted(ARequest)) return;
  // The end of the pictures' packets: the video thread shows the picture handed over, or ends the seek
  // without one.
  AVPacket end{};
  end.stream_index = ARequest.VideoStream;
  end.pts = end.dts = AV_NOPTS_VALUE;
  end.pos = -1;
  PacketQueuePut(is->videoq, &end, &is->Owner->Fflush_pkt);
}

}  // namespace

void TLastPictureFetch::Start(TVideoState* is, double APlace, unsigned ASeek) {
  Stop();
  TFetchRequest request;
  request.State = is;
  request.FileName = is->filename;
  request.Format = is->iformat;
  request.VideoStream = is->video_stream;
  request.SoundStream = is->audio_stream;
  request.TimeBase = is->video_st.load()->time_base;
  request.Place = APlace;
  request.PicturesEnd = is->video_span_end;
  request.Seek = ASeek;
  request.Abort = &FAbort;
  FAbort = false;
  FThread = std::thread(RunFetch, std::move(request));
}

void TLastPictureFetch::Stop() {
  if (!FThread.joinable()) return;
  FAbort = true;
  FThread.join();
}

bool TakeFetchedPicture(TVideoState* is, AVFrame* AFrame, std::int64_t& APts) {
  std::lock_guard<std::mutex> guard(is->fetched_lock);
  if (is->fetched_picture == nullptr || is->fetched_picture->data[0] == nullptr || is->fetched_for_seek != is->seek_serial)
    return false;
  ff::av_frame_unref(AFrame);
  ff::av_frame_move_ref(AFrame, is->fetched_picture);
  APts = is->fetched_pts;
  return true;
}

void DropFetchedPicture(TVideoState* is) {
  std::lock_guard<std::mutex> guard(is->fetched_lock);
  ff::av_frame_free(&is->fetched_picture);
}
