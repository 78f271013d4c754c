// The transcoding run beyond single conversions: join mode, the time, frame and size limits, a stop in
// the middle, timestamp jumps, two-pass encoding, metadata and chapters.
#include <strings.h>

#include <cstring>
#include <filesystem>

#include "tests/engine/TranscodeTestSupport.h"

namespace transcode_tests {
namespace {

using testing_support::ChapterSpec;

// 1 s clips with numbered pictures, mpeg4 + mp3 in matroska.
ClipSpec NumberedClip() {
  ClipSpec spec = testing_support::MkvClip();
  spec.Video.Codec = "mpeg4";
  // The number painted into each picture survives re-encoding, so a test can tell which source
  // picture an output frame came from. Pictures of one clip count from 0 to 24.
  spec.Video.FrameNumberPattern = true;
  return spec;
}

class TranscodeRun : public TranscodeTest {};

// ---- join mode ---------------------------------------------------------------------------------------

TEST_F(TranscodeRun, JoinRunsTimestampsAndFramesOnAcrossInputs) {
  std::string first = Clip("a.mkv", NumberedClip());
  std::string second = Clip("b.mkv", NumberedClip());
  std::vector<int> fileIndexes;
  TTranscodeFFmpeg ffmpeg;
  // With no waiting time between reports, even this very short run reports often enough to be seen
  // reading both inputs.
  ffmpeg.ReportInterval = 0;
  ffmpeg.SetOnProgress([&](TCustomFFmpeg*, int AFileIndex, int, int, float, float, std::int64_t, std::int64_t,
                           std::int64_t) { fileIndexes.push_back(AFileIndex); });
  // The fields are inputs, input options, output options, output file and the join flag. Without
  // the final true the conversion would not be a join.
  TConversion conversion{{first, second}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));

  std::vector<int> numbers;
  ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
    // The callback gets decoded frames of both kinds. Audio frames have a width of 0, so this
    // keeps their data from being read as a picture.
    if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);
  // both inputs, one after the other, nothing lost and no hole at the seam
  EXPECT_EQ(video->Frames, 50) << out.Describe();
  // At 25 pictures a second the stamps lie 0.04 s apart. The extra millisecond allows for
  // rounding, while a single picture missing at the seam would give 0.08 s and fail.
  EXPECT_LE(video->LargestGap(), 0.041) << out.Describe();
  EXPECT_NEAR(video->EndTime() - video->FirstFrameTime(), 2.0, 0.041) << out.Describe();
  // mp3 codes blocks of 1152 samples and pads at its ends, so two blocks of slack are allowed on
  // top of 0.03 s. At 44100 Hz that is 2 * 1152 / 44100 = 0.052, together about 0.082 s.
  EXPECT_NEAR(static_cast<double>(audio->Samples) / audio->SampleRate, 2.0, 2.0 * 1152 / audio->SampleRate + 0.03)
      << out.Describe();
  // One mp3 frame at 44100 Hz lasts 1152 / 44100 = 0.026 s, so the bound lets the normal step pass
  // but not a missing frame.
  EXPECT_LE(audio->LargestGap(), 0.03) << out.Describe();
  // The loop below indexes 50 entries, so a wrong count has to end the test here.
  ASSERT_EQ(numbers.size(), 50u);
  // The second clip numbers its pictures from 0 again: output picture 24 carries 24, picture 25
  // carries 0 and picture 49 carries 24.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(numbers[i], i % 25) << "picture " << i;
  // the reports name the input being read, the last one none
  ASSERT_FALSE(fileIndexes.empty());
  EXPECT_EQ(fileIndexes.front(), 0);
  // Index 1 need only appear somewhere, because the number of reports per input depends on how the
  // run proceeds.
  EXPECT_NE(std::find(fileIndexes.begin(), fileIndexes.end(), 1), fileIndexes.end());
  EXPECT_EQ(fileIndexes.back(), -1);
}

TEST_F(TranscodeRun, JoinWithStreamCopyKeepsEveryPacketInOrder) {
  std::string first = Clip("a.mkv", NumberedClip());
  std::string second = Clip("b.mkv", NumberedClip());
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{first, second}, {}, {{"vcodec", "copy"}, {"acodec", "copy"}}, Dir.File("out.mkv"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Packets, 50);
  EXPECT_EQ(video->KeyPackets, 2 * 3);  // a key frame every 12 pictures: 0, 12, 24 in each input
  // The second input starts where the longer stream of the first one ended (its sound, here 5 ms
  // after the last picture).
  EXPECT_LE(video->LargestGap(), 0.05) << out.Describe();
  // The second half is shifted by those 5 ms too, which puts the end near 2.005 s, well inside the
  // tolerance.
  EXPECT_NEAR(video->EndTime(), 2.0, 0.05) << out.Describe();
  EXPECT_EQ(out.DecodeErrors, 0);
}

TEST_F(TranscodeRun, JoinCopiesEachInputsChaptersOnceAtItsPlace) {
  ClipSpec spec = NumberedClip();
  // The two chapters cover the clip without a hole, so after the join each start time tells both
  // the input and the chapter it belongs to.
  spec.Chapters = {ChapterSpec{0.0, 0.5, "one"}, ChapterSpec{0.5, 1.0, "two"}};
  std::string first = Clip("a.mkv", spec);
  std::string second = Clip("b.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  TConversion conversion{{first, second}, {}, {{"vcodec", "copy"}, {"acodec", "copy"}}, Dir.File("out.mkv"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output, false);
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_EQ(out.Chapters.size(), 4u) << out.Describe();
  // The second input's chapters move by the length of the first: 0.0 and 0.5 become 1.0 and 1.5.
  // Chapters copied without that shift, or copied again for the second input, would break the
  // count or these starts.
  const double starts[] = {0.0, 0.5, 1.0, 1.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out.Chapters[i].Start, starts[i], 0.05) << i;
    EXPECT_EQ(out.Chapters[i].Title, i % 2 == 0 ? "one" : "two");
  }
}

// The reports of a join follow the output as it grows through the second input; the last one gives
// the whole joined length.
TEST_F(TranscodeRun, JoinReportsFollowTheOutputThroughTheSecondInput) {
  std::string first = Clip("a.mkv", NumberedClip());
  std::string second = Clip("b.mkv", NumberedClip());
  struct TEvent {
    int FileIndex;
    float BitRate;
    std::int64_t Size, Duration;
  };
  std::vector<TEvent> events;
  TTranscodeFFmpeg ffmpeg;
  ffmpeg.ReportInterval = 0;
  ffmpeg.SetOnProgress([&](TCustomFFmpeg*, int AFileIndex, int, int, float, float ABitRate, std::int64_t ASize,
                           std::int64_t ADuration, std::int64_t) {
    events.push_back({AFileIndex, ABitRate, ASize, ADuration});
  });
  TConversion conversion{{first, second}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ASSERT_FALSE(events.empty());
  // Starting from 0 makes the check below fail as well when no report names the second input at
  // all.
  std::int64_t latestOfSecond = 0;
  for (const TEvent& e : events)
    if (e.FileIndex == 1) latestOfSecond = std::max(latestOfSecond, e.Duration);
  // Durations are in microseconds. The first input alone brings the output to about 1000000, so a
  // value above 1500000 can only come from time that advanced while the second input was read.
  EXPECT_GT(latestOfSecond, 1500000) << "the time stood still during the second input";
  const TEvent& last = events.back();
  EXPECT_EQ(last.FileIndex, -1);
  EXPECT_NEAR(static_cast<double>(last.Duration), 2000000.0, 100000.0);
  // The rate is in kilobits per second and must agree with the size and duration of the same
  // report. For example, 250000 bytes over 2000000 microseconds give 250000 * 8 / 2 / 1000 = 1000.
  EXPECT_NEAR(last.BitRate, last.Size * 8.0 / (last.Duration / 1e6) / 1000.0, 0.5);
}

// Resampled sound of two joined inputs: what the first input's resampler still holds at the seam goes
// into the output, so no sample is lost.
TEST_F(TranscodeRun, JoinKeepsEveryResampledSampleAtTheSeam) {
  ClipSpec spec = testing_support::WavClip();
  std::string first = Clip("a.wav", spec);
  std::string second = Clip("b.wav", spec);
  TTranscodeFFmpeg ffmpeg;
  // The changed sample rate is what brings a resampler into the run. PCM output adds no padding of
  // its own, so the samples can be counted almost exactly.
  TConversion conversion{{first, second}, {}, {{"acodec", "pcm_s16le"}, {"ar", "48000"}}, Dir.File("out.wav"), true};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->SampleRate, 48000);
  // 44100 samples of each input become 48000
  EXPECT_NEAR(static_cast<double>(audio->Samples), 96000.0, 2.0) << out.Describe();
}

// ---- several inputs and outputs ----------------------------------------------------------------------

// Pictures of a 1 s clip and the sound of a 2 s recording into one file, the clip's own sound into a
// second file; with "shortest" the run ends where the shorter input ends.
TEST_F(TranscodeRun, StreamMapsJoinStreamsOfSeveralInputsIntoSeveralOutputs) {
  std::string pictures = Clip("a.mkv", NumberedClip());
  ClipSpec soundSpec = testing_support::WavClip();
  soundSpec.Duration = 2.0;
  std::string sound = Clip("b.wav", soundSpec);
  for (bool shortest : {false, true}) {
    SCOPED_TRACE(shortest ? "shortest" : "whole");
    TTranscodeFFmpeg ffmpeg;
    ASSERT_TRUE(ffmpeg.OpenInputFile(pictures)) << ffmpeg.LastErrMsg();
    ASSERT_TRUE(ffmpeg.OpenInputFile(sound)) << ffmpeg.LastErrMsg();
    // Each map names input and stream, and the list order decides where they go: the first output
    // takes the clip's pictures and the recording, the second the clip's own sound. Swapping the
    // last two would exchange the sounds of the two files.
    for (const char* map : {"0:0", "1:0", "0:1"}) ffmpeg.SetOption("map", map);
    if (shortest) ffmpeg.SetOption("shortest", "");
    const std::string both = Dir.File(shortest ? "both-short.mkv" : "both.mkv");
    const std::string own = Dir.File(shortest ? "own-short.wav" : "own.wav");
    // These codec options are meant for the output opened next. The wav opened after it is
    // expected to have pcm_s16le, not mp3, so the options must be set before the first
    // OpenOutputFile and not be repeated.
    ffmpeg.SetOption("vcodec", "mpeg4");
    ffmpeg.SetOption("acodec", "libmp3lame");
    ASSERT_GE(ffmpeg.OpenOutputFile(both, false), 0) << ffmpeg.LastErrMsg();
    ASSERT_GE(ffmpeg.OpenOutputFile(own, false), 0) << ffmpeg.LastErrMsg();
    // With false the conversion runs inside this call, so its outcome and both files can be
    // examined as soon as it returns.
    ffmpeg.StartConvert(false);
    ASSERT_FALSE(ffmpeg.FatalException()) << ffmpeg.FatalMessage();
    EXPECT_TRUE(ffmpeg.Finished());

    std::vector<int> numbers;
    ProbeResult first = testing_support::ProbeFile(both, true, [&](int, const AVFrame* AFrame) {
      if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
    });
    ASSERT_TRUE(first.Ok) << first.Error;
    const ProbedStream* video = first.First(AVMEDIA_TYPE_VIDEO);
    const ProbedStream* audio = first.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->CodecName, "mp3");
    // the pictures are the clip's, in order
    EXPECT_LE(video->Frames, 25) << first.Describe();
    // Without this check the loop over the numbers would pass for a file with no pictures.
    ASSERT_FALSE(numbers.empty());
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i));
    const double seconds = static_cast<double>(audio->Samples) / audio->SampleRate;
    ProbeResult second = testing_support::ProbeFile(own);
    ASSERT_TRUE(second.Ok) << second.Error;
    // The wav must hold only sound: the picture map belongs to the first output and may not reach
    // this one.
    ASSERT_EQ(second.First(AVMEDIA_TYPE_VIDEO), nullptr);
    const ProbedStream* ownAudio = second.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(ownAudio, nullptr);
    EXPECT_EQ(ownAudio->CodecName, "pcm_s16le");
    const double ownSeconds = static_cast<double>(ownAudio->Samples) / ownAudio->SampleRate;
    if (!shortest) {
      // every input read to its end: the recording's two seconds, the clip's one
      EXPECT_EQ(video->Frames, 25) << first.Describe();
      EXPECT_NEAR(seconds, 2.0, 2.0 * 1152 / audio->SampleRate + 0.03) << first.Describe();
      EXPECT_NEAR(ownSeconds, 1.0, 0.03) << second.Describe();
    } else {
      // the run ended near the end of the clip, well before the recording's end
      EXPECT_LT(seconds, 1.5) << first.Describe();
      EXPECT_GT(seconds, 0.5) << first.Describe();
    }
  }
}

// The mapping lines name each output stream's source, and its sync stream when that is another one;
// at verbosity -1 they are left out.
TEST_F(TranscodeRun, StreamMappingIsLoggedWithItsSyncStreams) {
  std::string input = Clip("in.mkv", NumberedClip());
  for (int verbose : {1, -1}) {
    SCOPED_TRACE(verbose);
    TLogCapture log;
    TTranscodeFFmpeg ffmpeg;
    // The map 0:1:0:0 takes stream 1 of input 0 and synchronises it to stream 0 of input 0. The
    // plain 0:0 has no other sync stream and so gets no sync line.
    TConversion conversion{{input},
                           {},
                           {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"map", "0:0"}, {"map", "0:1:0:0"},
                            {"v", std::to_string(verbose)}},
                           Dir.File(verbose > 0 ? "out.mkv" : "quiet.mkv")};
    ASSERT_TRUE(Convert(ffmpeg, conversion));
    std::vector<std::string> lines;
    // Only the heading, the mapping lines and the sync notes are collected. Lines that begin with
    // "  Stream #" but have no arrow, such as those describing a file's streams, are passed over,
    // so the exact comparison below is not upset by them.
    for (const TLogCapture::TLine& line : log.Lines())
      if (line.Text.find("Stream mapping:") == 0 || (line.Text.find("  Stream #") == 0 && line.Text.find(" -> #") != std::string::npos) || line.Text.find(" [sync") == 0) {
        EXPECT_EQ(line.Level, llVerbose);
        lines.push_back(line.Text);
      }
    if (verbose < 0) {
      EXPECT_TRUE(lines.empty()) << log.All();
      continue;
    }
    // The sync note is a log entry of its own right after the line it belongs to. The type it
    // names is that of the mapped stream, Audio, although stream 0.0 is the video.
    const std::vector<std::string> expected = {"Stream mapping:", "  Stream #0.0 -> #0.0 (Video)",
                                               "  Stream #0.1 -> #0.1 (Audio)", " [sync #0.0 (Audio)]"};
    EXPECT_EQ(lines, expected) << log.All();
  }
}

// ---- progress during a run -----------------------------------------------------------------------------

TEST_F(TranscodeRun, ReportsFollowTheRunAtTheReportInterval) {
  struct TEvent {
    int FileIndex, Frame;
    float Quality;
    std::int64_t Size, Duration, Total;
  };
  std::string input = Clip("in.mkv", NumberedClip());
  // The product is formed in 64 bits because 3600 * 1000000 = 3600000000 does not fit a 32-bit
  // int. No report but the last can fall due within so long an interval.
  for (std::int64_t interval : {std::int64_t{0}, std::int64_t{3600} * 1000000}) {
    SCOPED_TRACE(interval);
    std::vector<TEvent> events;
    TTranscodeFFmpeg ffmpeg;
    ffmpeg.ReportInterval = interval;
    ffmpeg.SetOnProgress([&](TCustomFFmpeg*, int AFileIndex, int AFrame, int, float AQuality, float, std::int64_t ASize,
                             std::int64_t ADuration, std::int64_t ATotal) {
      events.push_back({AFileIndex, AFrame, AQuality, ASize, ADuration, ATotal});
    });
    TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}},
                           Dir.File(interval == 0 ? "every.mkv" : "last.mkv")};
    ASSERT_TRUE(Convert(ffmpeg, conversion));
    ASSERT_FALSE(events.empty());
    // a long interval leaves only the last report
    if (interval != 0) EXPECT_EQ(events.size(), 1u);
    else EXPECT_GT(events.size(), 10u);
    // (the time is what every stream has written, so it never runs ahead while the streams start)
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      // The loop stops one short of the end, since the last report has index -1 and is checked
      // separately. Writing the bound as i + 1 < size avoids an unsigned subtraction, and with a
      // single report the body does not run.
      EXPECT_EQ(events[i].FileIndex, 0);
      EXPECT_LE(events[i].Frame, events[i + 1].Frame);
      EXPECT_LE(events[i].Size, events[i + 1].Size);
      EXPECT_LE(events[i].Duration, events[i + 1].Duration) << "report " << i;
    }
    const TEvent& last = events.back();
    EXPECT_EQ(last.FileIndex, -1);
    EXPECT_EQ(last.Frame, 25);
    EXPECT_GT(last.Quality, 0.0f);
    // The equality holds only if the last report is made after everything, the trailer included,
    // has been written.
    EXPECT_EQ(last.Size, static_cast<std::int64_t>(std::filesystem::file_size(conversion.Output)));
    EXPECT_NEAR(static_cast<double>(last.Duration), 1000000.0, 50000.0);
    EXPECT_NEAR(static_cast<double>(last.Total), 1000000.0, 50000.0);
  }
}

// ---- packets that hold several frames ----------------------------------------------------------------

// av_read_frame that doubles the data of every packet of stream AStream: the packet then holds its
// frame twice, and its time stamps are stretched to hold both (the stream's stamps from its first one
// on count twice as fast).
class TDoubledPackets {
public:
  // Puts Read in place of the shared function pointer and clears the time base, so each object
  // starts with its own. A plain function pointer cannot carry an object, which is why the state
  // is static. Only one object may live at a time: a second would save Read as the original, and
  // Read would then call itself without end.
  explicit TDoubledPackets(int AStream) {
    FOriginal = ff::av_read_frame;
    FStream = AStream;
    FFirst = AV_NOPTS_VALUE;
    ff::av_read_frame = &Read;
  }
  ~TDoubledPackets() { ff::av_read_frame = FOriginal; }

private:
  // Reads through the original function, then rewrites the packet in place. Errors, end of file,
  // other streams and empty packets are handed on unchanged.
  static int Read(AVFormatContext* AContext, AVPacket* APacket) {
    int ret = FOriginal(AContext, APacket);
    if (ret < 0 || APacket->stream_index != FStream || APacket->size <= 0) return ret;
    // The old size must be kept first, because av_grow_packet raises the packet's size. It is both
    // the amount to copy and the offset of the second half.
    const int size = APacket->size;
    if (ff::av_grow_packet(APacket, size) < 0) return AVERROR(ENOMEM);
    // The data pointer is read only after growing, as growing may move the buffer. The two halves
    // lie side by side and do not overlap, so memcpy is allowed.
    std::memcpy(APacket->data + size, APacket->data, static_cast<std::size_t>(size));
    // The first packet's dts is the fixed point of the stretching, or its pts when it has no dts.
    // It is taken once, before any stamp is changed.
    if (FFirst == AV_NOPTS_VALUE) FFirst = APacket->dts != AV_NOPTS_VALUE ? APacket->dts : APacket->pts;
    // Distances from the first stamp are doubled. With a first stamp of 1000, the stamps 1000,
    // 1100 and 1200 become 1000, 1200 and 1400. Missing stamps stay missing.
    for (std::int64_t* stamp : {&APacket->pts, &APacket->dts})
      if (*stamp != AV_NOPTS_VALUE && FFirst != AV_NOPTS_VALUE) *stamp = FFirst + 2 * (*stamp - FFirst);
    // The packet now holds two frames, so its duration has to cover both to fit the stretched
    // stamps.
    if (APacket->duration > 0) APacket->duration *= 2;
    return ret;
  }
  static inline decltype(ff::av_read_frame) FOriginal = nullptr;
  static inline int FStream = 0;
  static inline std::int64_t FFirst = AV_NOPTS_VALUE;
};

TEST_F(TranscodeRun, SeveralFramesInAPacketAreWarnedAboutOncePerStream) {
  std::string input = Clip("in.ts", testing_support::MpegTsClip());  // mp2 audio: one frame per packet
  struct TCase {
    int Verbose;
    int Least, Most;  // warnings expected
  };
  // Verbosity 0 gives no warning, 1 gives a single one for the stream, and 2 repeats it from
  // packet to packet. One second of mp2 has some tens of packets, so 10 is a careful lower bound
  // and 1000 a loose upper one.
  for (const TCase& c : {TCase{0, 0, 0}, TCase{1, 1, 1}, TCase{2, 10, 1000}}) {
    SCOPED_TRACE(c.Verbose);
    TLogCapture log;
    TTranscodeFFmpeg ffmpeg;
    TConversion conversion{{input},
                           {},
                           {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"v", std::to_string(c.Verbose)}},
                           Dir.File("out" + std::to_string(c.Verbose) + ".mkv")};
    {
      // Stream 1 is the sound. The object lives only in this block, so the original read function
      // is back before the output is probed.
      TDoubledPackets doubled(1);
      ASSERT_TRUE(Convert(ffmpeg, conversion));
    }
    auto lines = log.Matching("Multiple frames in a packet from stream 1");
    EXPECT_GE(static_cast<int>(lines.size()), c.Least) << log.All();
    EXPECT_LE(static_cast<int>(lines.size()), c.Most) << log.All();
    for (const auto& line : lines) EXPECT_EQ(line.Level, llError);
    // both frames of every packet were decoded: twice the sound
    ProbeResult out = testing_support::ProbeFile(conversion.Output);
    ASSERT_TRUE(out.Ok) << out.Error;
    const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(static_cast<double>(audio->Samples) / audio->SampleRate, 2.0, 0.1) << out.Describe();
  }
}

// ---- limits ------------------------------------------------------------------------------------------

struct TLimitCase {
  // Also serves as the test's name in the instantiation below, so it must be unique and made of
  // letters and digits.
  const char* Name;
  OptionList Options;
  int Frames;          // expected pictures
  double Length;       // expected length of the video, seconds
};

// GoogleTest finds this function by the parameter's type and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const TLimitCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Pictures are length times 25: "t" 0.4 gives 10, and "ss" 0.6 leaves 0.4 s of the 1 s clip, again
// 10. With both options the part runs from 0.2 to 0.6 s. Seven pictures last 7 / 25 = 0.28 s.
const TLimitCase kLimits[] = {
    {"RecordingTimeEncoded", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"t", "0.4"}}, 10, 0.4},
    {"RecordingTimeCopied", {{"vcodec", "copy"}, {"acodec", "copy"}, {"t", "0.4"}}, 10, 0.4},
    {"StartTimeEncoded", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"ss", "0.6"}}, 10, 0.4},
    {"StartTimeCopied", {{"vcodec", "copy"}, {"acodec", "copy"}, {"ss", "0.6"}}, 10, 0.4},
    {"StartAndLengthEncoded", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"ss", "0.2"}, {"t", "0.4"}}, 10, 0.4},
    {"VideoFrames", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"vframes", "7"}}, 7, 0.28},
};

class TranscodeLimits : public TranscodeTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(TranscodeLimits, OutputEndsAtTheLimit) {
  const TLimitCase& c = GetParam();
  ClipSpec spec = NumberedClip();
  spec.Video.GopSize = 1;  // stream copy may start anywhere
  std::string input = Clip("in.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  OptionList options = c.Options;
  TConversion conversion{{input}, {}, options, Dir.File("out.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  std::vector<int> numbers;
  ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
    if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Frames, c.Frames) << out.Describe();
  EXPECT_NEAR(video->EndTime() - video->FirstFrameTime(), c.Length, 0.041) << out.Describe();
  // Whatever the start time, the output's own clock must begin near 0, so the skipped part may not
  // show up as an offset.
  EXPECT_NEAR(video->FirstFrameTime(), 0.0, 0.041) << out.Describe();
  // the first picture is the one at the start time
  double start = 0;
  // Cases without "ss" keep the start at 0 and must begin with picture 0.
  for (const auto& [name, value] : c.Options)
    if (name == "ss") start = std::stod(value);
  ASSERT_FALSE(numbers.empty());
  // A start of 0.6 s means picture 0.6 * 25 = 15, and 0.2 s means picture 5. Rounding is needed
  // because these decimal fractions are not exact in binary and truncation could yield one less.
  EXPECT_EQ(numbers.front(), static_cast<int>(std::lround(start * 25)));
  const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
  // The case limited to 7 pictures sets no time limit for the sound, so its audio is not compared
  // with the length of the video.
  if (audio != nullptr && c.Frames >= 10) {
    EXPECT_NEAR(audio->FirstFrameTime(), video->FirstFrameTime(), 0.05) << out.Describe();
    EXPECT_NEAR(static_cast<double>(audio->Samples) / audio->SampleRate, c.Length, 2.0 * 1152 / 44100 + 0.03)
        << out.Describe();
  }
}

// The generator uses the Name field, so a failing case is reported by its name and not by its
// index.
INSTANTIATE_TEST_SUITE_P(Limits, TranscodeLimits, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<TLimitCase>& AInfo) { return AInfo.param.Name; });

// av_read_frame that hands every packet on without its pts, as some demuxers do.
class TPtsRemoved {
public:
  // Exchanges the shared function pointer for the object's lifetime, with the saved original in a
  // static member because Read has no object. As above, two such objects must not live at once.
  TPtsRemoved() {
    FOriginal = ff::av_read_frame;
    ff::av_read_frame = &Read;
  }
  ~TPtsRemoved() { ff::av_read_frame = FOriginal; }

private:
  static int Read(AVFormatContext* AContext, AVPacket* APacket) {
    int ret = FOriginal(AContext, APacket);
    // Only the pts is cleared. The dts stays and is then the only time stamp by which the limit
    // can be applied. After a failed read the packet is left alone.
    if (ret >= 0) APacket->pts = AV_NOPTS_VALUE;
    return ret;
  }
  static inline decltype(ff::av_read_frame) FOriginal = nullptr;
};

TEST_F(TranscodeRun, RecordingTimeEndsPacketsWithoutPtsByTheirDts) {
  ClipSpec spec = NumberedClip();
  spec.Video.GopSize = 1;
  // The input is much longer than the 0.4 s limit, so a limit that did not work would give about
  // 50 pictures instead of 10.
  spec.Duration = 2.0;
  std::string input = Clip("in.mkv", spec);
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copied" : "encoded");
    TTranscodeFFmpeg ffmpeg;
    OptionList options = copy ? OptionList{{"vcodec", "copy"}, {"acodec", "copy"}, {"t", "0.4"}}
                              : OptionList{{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}, {"t", "0.4"}};
    TConversion conversion{{input}, {}, options, Dir.File(copy ? "copied.mkv" : "encoded.mkv")};
    {
      // The replacement is confined to the conversion, so the probe below reads the output with
      // its stamps intact.
      TPtsRemoved noPts;
      ASSERT_TRUE(Convert(ffmpeg, conversion));
    }
    ProbeResult out = testing_support::ProbeFile(conversion.Output);
    ASSERT_TRUE(out.Ok) << out.Error;
    const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Frames, 10) << out.Describe();
    const ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    // Only an upper bound is set for the sound: 0.4 + 0.052 + 0.03, or about 0.48 s, far below the
    // 2 s of the input.
    EXPECT_LT(static_cast<double>(audio->Samples) / audio->SampleRate, 0.4 + 2.0 * 1152 / 44100 + 0.03)
        << out.Describe();
  }
}

TEST_F(TranscodeRun, SizeLimitEndsTheRunJustPastIt) {
  ClipSpec spec = NumberedClip();
  spec.Duration = 2.0;
  std::string input = Clip("in.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  // avi writes each packet as it comes (matroska would hold a whole cluster back)
  TConversion conversion{{input}, {}, {{"vcodec", "copy"}, {"acodec", "copy"}, {"fs", "20000"}}, Dir.File("out.avi")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_GT(video->Packets, 0);
  // The whole input has 50 pictures, so a smaller count shows that the limit ended the run and not
  // the end of the input.
  EXPECT_LT(video->Packets, 50);
  EXPECT_GT(std::filesystem::file_size(conversion.Output), 20000u);
  // The limit takes effect only once it is passed, so the file holds the packet that crossed it
  // and what avi adds on closing. 10000 bytes of room are left for both.
  EXPECT_LT(std::filesystem::file_size(conversion.Output), 30000u);
}

// ---- stop --------------------------------------------------------------------------------------------

TEST_F(TranscodeRun, StopInTheMiddleStillWritesACompleteFile) {
  ClipSpec spec = NumberedClip();
  spec.Duration = 2.0;
  std::string input = Clip("in.mkv", spec);
  int reports = 0;
  // No report can leave this value behind unnoticed: if the last report did not come, the check
  // for at least 10 pictures fails.
  int lastFrame = -2;
  int terminations = 0;
  TTranscodeFFmpeg ffmpeg;
  ffmpeg.ReportInterval = 0;
  ffmpeg.SetOnProgress([&](TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int, float, float, std::int64_t,
                           std::int64_t, std::int64_t) {
    ++reports;
    // The stop is asked for from inside the run's own callback, so it must not wait for the run to
    // end; false only makes the request. The index test leaves out the last report, when the run
    // is already closing.
    if (AFrameNumber >= 10 && AFileIndex >= 0) ASender->Stop(false);
    if (AFileIndex < 0) lastFrame = AFrameNumber;
  });
  ffmpeg.SetOnTerminate([&](TCustomFFmpeg*) { ++terminations; });
  TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4")};
  // Prepare leaves the start to the test, which expects a run that ends unfinished.
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.StartConvert(false);
  // A stopped run is neither finished nor failed, so both flags have to be false.
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.FatalException()) << ffmpeg.FatalMessage();
  EXPECT_EQ(terminations, 1);
  EXPECT_GE(lastFrame, 10);  // the last report came
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;  // mp4 opens only with its trailer
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_GE(video->Frames, 10);
  EXPECT_LT(video->Frames, 50);
  // Pictures still inside the encoder at the stop are written as well, and the last report must
  // count them, so its number equals what the file contains.
  EXPECT_EQ(video->Frames, lastFrame);
}

// A stop while the second of two joined inputs is read: the encoders that the second block holds are
// drained, so the file ends with the pictures of both inputs up to the stop, complete and in order.
TEST_F(TranscodeRun, StopDuringTheSecondJoinedInputFinishesTheFile) {
  std::string first = Clip("a.mkv", NumberedClip());
  std::string second = Clip("b.mkv", NumberedClip());
  int lastFrame = -2;
  TTranscodeFFmpeg ffmpeg;
  ffmpeg.ReportInterval = 0;
  ffmpeg.SetOnProgress([&](TCustomFFmpeg* ASender, int AFileIndex, int AFrameNumber, int, float, float, std::int64_t,
                           std::int64_t, std::int64_t) {
    // The frame number counts on across the join: 30 means the 25 pictures of the first input and
    // 5 of the second, so the stop falls safely inside the second.
    if (AFileIndex == 1 && AFrameNumber >= 30) ASender->Stop(false);
    if (AFileIndex < 0) lastFrame = AFrameNumber;
  });
  TConversion conversion{{first, second}, {}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mp4"), true};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.StartConvert(false);
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.FatalException()) << ffmpeg.FatalMessage();
  std::vector<int> numbers;
  ProbeResult out = testing_support::ProbeFile(conversion.Output, true, [&](int, const AVFrame* AFrame) {
    if (AFrame->width > 0) numbers.push_back(testing_support::ReadFrameNumber(AFrame));
  });
  ASSERT_TRUE(out.Ok) << out.Error;
  const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_GE(video->Frames, 30);
  EXPECT_LT(video->Frames, 50);
  EXPECT_EQ(video->Frames, lastFrame);
  EXPECT_LE(video->LargestGap(), 0.041) << out.Describe();
  // A picture lost or repeated anywhere, at the seam or while the encoder is drained, would shift
  // all later numbers and show here.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i % 25)) << i;
}

TEST_F(TranscodeRun, StopFromAnotherThreadEndsARunningThread) {
  ClipSpec spec = NumberedClip();
  spec.Duration = 2.0;
  std::string input = Clip("in.mkv", spec);
  // Written by the progress callback and read by the waiting condition below, hence atomic.
  std::atomic<int> frames{0};
  TTranscodeFFmpeg ffmpeg;
  // The "re" option belongs to the input and makes it read at its natural speed. Without it the 2
  // s clip could be converted before the stop is given.
  TConversion conversion{{input}, {{"re", ""}}, {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, Dir.File("out.mkv")};
  ASSERT_TRUE(Prepare(ffmpeg, conversion));
  ffmpeg.ReportInterval = 0;
  ffmpeg.SetOnProgress([&](TCustomFFmpeg*, int, int AFrameNumber, int, float, float, std::int64_t, std::int64_t,
                           std::int64_t) { frames = AFrameNumber; });
  // With true the call returns a thread that does not run yet. The callback is already set at this
  // point, so no early report is missed.
  TConvertThread* thread = ffmpeg.StartConvert(true);
  ASSERT_NE(thread, nullptr);
  thread->Start();
  // rate emulation keeps the run going for about 2 s; stop once a few pictures are out
  ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return frames >= 3; }, 10000));
  // This time the stop comes from outside the run, so it can wait: true returns only when the run
  // is over, and the flags and the file can be checked at once.
  ffmpeg.Stop(true);
  EXPECT_FALSE(ffmpeg.Finished());
  EXPECT_FALSE(ffmpeg.FatalException()) << ffmpeg.FatalMessage();
  ProbeResult out = testing_support::ProbeFile(conversion.Output);
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_LT(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 50);
}

// ---- timestamp jumps -----------------------------------------------------------------------------------

TEST_F(TranscodeRun, TimestampJumpOfATransportStreamIsTakenOut) {
  ClipSpec spec = testing_support::MpegTsClip();
  // From 0.5 s on the stamps are 60 s higher, so the 1 s clip appears to have a hole of about a
  // minute in its middle.
  spec.Jump.At = 0.5;
  spec.Jump.By = 60.0;
  std::string input = Clip("in.ts", spec);
  for (bool copyts : {false, true}) {
    SCOPED_TRACE(copyts ? "copyts" : "corrected");
    TLogCapture log;
    TTranscodeFFmpeg ffmpeg;
    OptionList options = {{"vcodec", "copy"}, {"acodec", "copy"}, {"v", "3"}};
    if (copyts) options.push_back({"copyts", ""});
    TConversion conversion{{input}, {}, options, Dir.File(copyts ? "kept.mkv" : "out.mkv")};
    ASSERT_TRUE(Convert(ffmpeg, conversion));
    ProbeResult out = testing_support::ProbeFile(conversion.Output);
    ASSERT_TRUE(out.Ok) << out.Error;
    const ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Frames, 25);
    if (copyts) {
      // With copyts the stamps pass through as they are, so the gap of about 60 s has to remain
      // and no correction may be logged.
      EXPECT_GT(video->LargestGap(), 50.0) << out.Describe();
      EXPECT_TRUE(log.Matching("timestamp discontinuity").empty());
    } else {
      EXPECT_LE(video->LargestGap(), 0.041) << out.Describe();
      EXPECT_NEAR(video->EndTime() - video->FirstFrameTime(), 1.0, 0.041) << out.Describe();
      EXPECT_FALSE(log.Matching("timestamp discontinuity").empty()) << log.All();
    }
  }
}

// ---- two-pass ------------------------------------------------------------------------------------------

// The log file is the transcoder's for every encoder, also for one that keeps its statistics itself
// (libx264 writes and reads the file its "stats" option names): the same files and the same failures.
TEST_F(TranscodeRun, TwoPassWritesAndReadsItsLogFile) {
  std::string input = Clip("in.mkv", NumberedClip());
  // The loop variable is a std::string and not a const char pointer so that it can be joined to
  // the file names with +.
  for (const std::string encoder : {"mpeg4", "libx264"}) {
    SCOPED_TRACE(encoder);
    const std::string prefix = Dir.File("stats-" + encoder);
    {
      // The converter is destroyed at the end of this block, so the first pass has let go of the
      // log before its size is read and the second pass opens it.
      TTranscodeFFmpeg ffmpeg;
      TConversion conversion{{input}, {}, {{"vcodec", encoder}, {"an", ""}, {"pass", "1"}, {"passlogfile", prefix}},
                             Dir.File("pass1-" + encoder + ".mkv")};
      ASSERT_TRUE(Convert(ffmpeg, conversion));
    }
    // The option gives only a prefix; the transcoder adds "-0.log" to it. The same name has to
    // come out for both encoders.
    ASSERT_TRUE(std::filesystem::exists(prefix + "-0.log"));
    EXPECT_GT(std::filesystem::file_size(prefix + "-0.log"), 100u);
    {
      TTranscodeFFmpeg ffmpeg;
      // The second pass gets a target rate, which it spreads over the pictures with the help of
      // the statistics from the first.
      TConversion conversion{{input}, {}, {{"vcodec", encoder}, {"an", ""}, {"pass", "2"}, {"passlogfile", prefix}, {"b", "200k"}},
                             Dir.File("pass2-" + encoder + ".mkv")};
      ASSERT_TRUE(Convert(ffmpeg, conversion));
      ProbeResult out = testing_support::ProbeFile(conversion.Output);
      ASSERT_TRUE(out.Ok) << out.Error;
      EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Frames, 25);
    }
    struct TFailure {
      std::string Pass, Prefix, Message;
    } failures[] = {
        // a second pass without its log fails with the log's name
        {"2", Dir.File("none"), "Cannot read file: Error reading log file \"" + Dir.File("none") + "-0.log\" for pass-2 encoding"},
        // a first pass whose log cannot be made
        {"1", "/nonexistent-folder/log", "Cannot write log file /nonexistent-folder/log-0.log for pass-1 encoding"},
    };
    for (const TFailure& f : failures) {
      TTranscodeFFmpeg ffmpeg;
      TConversion conversion{{input}, {}, {{"vcodec", encoder}, {"an", ""}, {"pass", f.Pass}, {"passlogfile", f.Prefix}},
                             Dir.File("failed-" + encoder + ".mkv")};
      // Preparing succeeds even in these cases. The log is opened only when the run starts, so the
      // failure appears in FatalException and not here.
      ASSERT_TRUE(Prepare(ffmpeg, conversion));
      ffmpeg.StartConvert(false);
      EXPECT_TRUE(ffmpeg.FatalException());
      EXPECT_EQ(ffmpeg.FatalMessage(), f.Message);
      // The failure must come before the output is created, so not even an empty file may be left.
      EXPECT_FALSE(std::filesystem::exists(conversion.Output));
    }
  }
}

// The log's name, however long, stays whole in the message about it.
TEST_F(TranscodeRun, TwoPassLogMessageCarriesTheWholeLongName) {
  std::string input = Clip("in.mkv", NumberedClip());
  // The parts add up to 4 * 200 + 150 + 4 slashes = 954 characters, plus the test folder. The name
  // is split by slashes because a single file name is usually limited to 255. None of these
  // folders is created, so both passes fail on the log.
  const std::string prefix = Dir.File(std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') +
                                      "/" + std::string(200, 'd') + "/" + std::string(150, 'e'));
  const std::string name = prefix + "-0.log";
  // The two bounds keep the length within the intended range wherever the test folder lies. A much
  // longer or shorter folder path stops the test here instead of changing what it checks.
  ASSERT_GT(name.size(), 960u);
  ASSERT_LT(name.size(), 1023u);
  for (const char* pass : {"1", "2"}) {
    SCOPED_TRACE(pass);
    TTranscodeFFmpeg ffmpeg;
    TConversion conversion{{input}, {}, {{"vcodec", "mpeg4"}, {"an", ""}, {"pass", pass}, {"passlogfile", prefix}},
                           Dir.File("out.mkv")};
    ASSERT_TRUE(Prepare(ffmpeg, conversion));
    ffmpeg.StartConvert(false);
    EXPECT_TRUE(ffmpeg.FatalException());
    EXPECT_EQ(ffmpeg.FatalMessage(), std::string(pass) == "1"
                                         ? "Cannot write log file " + name + " for pass-1 encoding"
                                         : "Cannot read file: Error reading log file \"" + name + "\" for pass-2 encoding");
  }
}

// ---- metadata and chapters -----------------------------------------------------------------------------

TEST_F(TranscodeRun, MetadataMapAndChaptersFollowTheStartTime) {
  ClipSpec spec = NumberedClip();
  spec.Metadata = {{"title", "The Title"}, {"artist", "Somebody"}};
  // With a start at 0.4 s the three chapters cover the three situations: "a" ends before it, "b"
  // spans it and "c" begins after it.
  spec.Chapters = {ChapterSpec{0.0, 0.3, "a"}, ChapterSpec{0.3, 0.7, "b"}, ChapterSpec{0.7, 1.0, "c"}};
  std::string input = Clip("in.mkv", spec);
  TTranscodeFFmpeg ffmpeg;
  // Both sources of tags are used at once: the map copies the input's tags, and "metadata" sets a
  // title that the input has too, so the two compete for one key.
  TConversion conversion{{input},
                         {},
                         {{"vcodec", "copy"}, {"acodec", "copy"}, {"map_meta_data", "0:0"}, {"ss", "0.4"}, {"metadata", "title=Mine"}},
                         Dir.File("out.mkv")};
  ASSERT_TRUE(Convert(ffmpeg, conversion));
  ProbeResult out = testing_support::ProbeFile(conversion.Output, false);
  ASSERT_TRUE(out.Ok) << out.Error;
  // Keys are compared without regard to case, as a container may give them back in another case. A
  // missing tag yields an empty string, which fails the comparison without stopping the test.
  auto tag = [&out](const std::string& AKey) {
    for (const auto& [key, value] : out.Metadata)
      if (strcasecmp(key.c_str(), AKey.c_str()) == 0) return value;
    return std::string();
  };
  EXPECT_EQ(tag("title"), "Mine");  // the option's tag is not overwritten
  EXPECT_EQ(tag("artist"), "Somebody") << out.Describe();
  // the chapter that ended before 0.4 s is gone; the others moved back by 0.4 s
  ASSERT_EQ(out.Chapters.size(), 2u) << out.Describe();
  // Chapter "b" ran from 0.3 to 0.7 s. Moved back by 0.4 s it would start at -0.1, so the start is
  // cut to 0 while the end becomes 0.3.
  EXPECT_NEAR(out.Chapters[0].Start, 0.0, 0.01);
  EXPECT_NEAR(out.Chapters[0].End, 0.3, 0.01);
  EXPECT_EQ(out.Chapters[0].Title, "b");
  // Chapter "c" lies wholly after the start time and is only moved: 0.7 - 0.4 = 0.3, which is
  // where "b" ends.
  EXPECT_NEAR(out.Chapters[1].Start, 0.3, 0.01);
  EXPECT_EQ(out.Chapters[1].Title, "c");
}

}  // namespace
}  // namespace transcode_tests
