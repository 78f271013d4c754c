// Real conversions through the converter component whose outputs must be sound: a 5.1 source for every
// audio encoder the presets use, audio time stamps of MPEG-2 + AC-3 in MPEG-PS, the muxer's reason when it
// refuses a codec, sound the container cannot carry, outputs that received nothing or failed, and the
// choice between several tracks of one kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/engine/ConverterTestSupport.h"
#include "tests/engine/PacketCallFailure.h"

using converter_tests::RunBatch;
using converter_tests::TEventLog;
using converter_tests::TJob;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;
using testing_support::AudioTrackSpec;
using testing_support::ClipSpec;
using testing_support::ProbeResult;
using testing_support::ServeMainThreadUntil;

namespace {

// The dts of every packet of the first stream of AKind in APath, in file order (read without decoding).
std::vector<std::int64_t> PacketDts(const std::string& APath, AVMediaType AKind) {
  std::vector<std::int64_t> result;
  AVFormatContext* ic = nullptr;
  if (ff::avformat_open_input(&ic, APath.c_str(), nullptr, nullptr) < 0) return result;
  if (ff::avformat_find_stream_info(ic, nullptr) >= 0) {
    const int stream = ff::av_find_best_stream(ic, AKind, -1, -1, nullptr, 0);
    AVPacket* pkt = ff::av_packet_alloc();
    while (stream >= 0 && pkt != nullptr && ff::av_read_frame(ic, pkt) >= 0) {
      if (pkt->stream_index == stream) result.push_back(pkt->dts);
      ff::av_packet_unref(pkt);
    }
    ff::av_packet_free(&pkt);
  }
  ff::avformat_close_input(&ic);
  return result;
}

// Reads an EBML variable-length number at AAt (AKeepMarker: an element id, which keeps its length
// marker); advances AAt. -1 when the data ends or the number is malformed.
std::int64_t ReadVint(const std::string& AData, std::size_t& AAt, bool AKeepMarker) {
  if (AAt >= AData.size()) return -1;
  const auto first = static_cast<unsigned char>(AData[AAt]);
  int length = 1;
  while (length <= 8 && (first & (0x80 >> (length - 1))) == 0) ++length;
  if (length > 8 || AAt + length > AData.size()) return -1;
  std::int64_t value = AKeepMarker ? first : first & (0xFF >> length);
  for (int i = 1; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(AData[AAt + i]);
  AAt += length;
  return value;
}

// Zeroes the frame data of every block of track ATrack in a Matroska file (the block headers stay).
void ZeroMatroskaTrackFrames(std::string& AData, int ATrack) {
  std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t AFrom, std::size_t ATo) {
    std::size_t at = AFrom;
    while (at < ATo) {
      const std::int64_t id = ReadVint(AData, at, true);
      const std::int64_t size = ReadVint(AData, at, false);
      if (id < 0 || size < 0) return;
      const std::size_t end = std::min(ATo, at + static_cast<std::size_t>(size));
      if (id == 0x18538067 || id == 0x1F43B675 || id == 0xA0) {  // Segment, Cluster, BlockGroup
        walk(at, end);
      } else if (id == 0xA3 || id == 0xA1) {  // SimpleBlock, Block
        std::size_t payload = at;
        if (ReadVint(AData, payload, false) == ATrack)
          std::fill(AData.begin() + static_cast<std::ptrdiff_t>(std::min(end, payload + 3)),
                    AData.begin() + static_cast<std::ptrdiff_t>(end), 0);
      }
      at = end;
    }
  };
  walk(0, AData.size());
}

class ConversionOutputs : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }

  std::string Clip(const std::string& AName, const ClipSpec& ASpec) {
    return testing_support::MakeClipOrFail(FDir, AName, ASpec);
  }

  // A job converting AInput to AOutputName in the test folder with the two encoders.
  TJob Job(const std::string& AInput, const std::string& AOutputName, const char* AVideoCodec, const char* AAudioCodec) {
    TJob job;
    job.Input = AInput;
    job.Output = FDir.File(AOutputName);
    job.Options.VideoCodec = AVideoCodec;
    job.Options.AudioCodec = AAudioCodec;
    return job;
  }

  testing_support::TempDir FDir{"conversion_outputs"};
};

}  // namespace

// A 5.1 source through every audio encoder the presets use, no channel count given: an encoder that
// cannot take six channels gets the nearest layout it supports (stereo, or mono for AMR-NB); one that
// can keeps all six. A channel count the user gives still applies. (libvorbis, which takes six channels,
// is left out: its set-up of a six-channel encoder leaks inside the library, which AddressSanitizer
// runs would report.)
TEST_F(ConversionOutputs, SurroundSourceFitsEachAudioEncoder) {
  ClipSpec spec = testing_support::WavClip();
  spec.Audio[0].Channels = 6;
  spec.Audio[0].SampleRate = 48000;
  std::string input = Clip("surround.wav", spec);
  ASSERT_FALSE(input.empty());

  struct Case {
    const char* Encoder;
    const char* Extension;
    int SampleRate;   // -1: keep the source's
    int Channels;     // the user's channel count, -1: none
    int Expected;     // channels of the output
  };
  const Case cases[] = {
      {"mp2", "mp2", 44100, -1, 2},        {"ac3", "ac3", -1, -1, 6},
      {"libmp3lame", "mp3", -1, -1, 2},    {"aac", "m4a", -1, -1, 6},
      {"libfaac", "mp4", -1, -1, 6},       {"wmav2", "wma", -1, -1, 2},
      {"libopencore_amrnb", "amr", 8000, -1, 1},
      {"flac", "flac", -1, -1, 6},         {"pcm_s16le", "wav", -1, -1, 6},
      {"mp2", "mpg", 44100, 1, 1},
  };
  std::vector<TJob> jobs;
  for (const Case& c : cases) {
    TJob job;
    job.Input = input;
    job.Output = FDir.File(std::string("out_") + c.Encoder + std::to_string(jobs.size()) + "." + c.Extension);
    job.Options.AudioCodec = c.Encoder;
    job.Options.AudioSampleRate = c.SampleRate;
    job.Options.AudioChannels = c.Channels;
    jobs.push_back(job);
  }
  // The SVCD target (PAL) from a video clip with 5.1 sound, as the SVCD presets convert it.
  ClipSpec movie = testing_support::MkvClip();
  movie.Audio[0].Codec = "ac3";
  movie.Audio[0].Channels = 6;
  movie.Audio[0].SampleRate = 48000;
  TJob svcd;
  svcd.Input = Clip("surround.mkv", movie);
  ASSERT_FALSE(svcd.Input.empty());
  svcd.Output = FDir.File("svcd.mpg");
  svcd.Options.TargetType = ttSVCD;
  svcd.Options.NormType = ntPAL;
  jobs.push_back(svcd);

  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  {
    SCOPED_TRACE("svcd");
    EXPECT_TRUE(infos[static_cast<int>(jobs.size()) - 1].Finished) << infos[static_cast<int>(jobs.size()) - 1].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(svcd.Output);
    EXPECT_EQ(out.DecodeErrors, 0);
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), 1) << out.Error << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Error << out.Describe();
    if (out.Count(AVMEDIA_TYPE_AUDIO) == 1) {
      EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->CodecName, "mp2");
      EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->Channels, 2);
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.Encoder) + " -> " + jobs[i].Output);
    EXPECT_TRUE(infos[static_cast<int>(i)].Finished) << infos[static_cast<int>(i)].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(jobs[i].Output);
    EXPECT_EQ(out.DecodeErrors, 0);
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Error << out.Describe();
    if (out.Count(AVMEDIA_TYPE_AUDIO) != 1) continue;
    EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->Channels, c.Expected) << out.Describe();
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    EXPECT_NEAR(audio->EndTime() - audio->FirstFrameTime(), 1.0, 0.1) << out.Describe();
  }
}

// MPEG-2 video with AC-3 sound in MPEG-PS (the settings of presets 2001 and 2002): the audio packets of
// the output have strictly increasing time stamps.
TEST_F(ConversionOutputs, Mpeg2Ac3ProgramStreamHasIncreasingAudioTimestamps) {
  ClipSpec spec = testing_support::Mp4Clip();
  spec.Duration = 2.0;
  std::string input = Clip("in.mp4", spec);
  ASSERT_FALSE(input.empty());
  std::vector<TJob> jobs{Job(input, "out.mpeg", "mpeg2video", "ac3")};
  TOutputOptions& o = jobs[0].Options;
  o.FrameSize = "1280x720";
  o.FrameRate = "25";
  o.VideoBitrate = 1200000;
  o.AudioChannels = 2;
  o.AudioSampleRate = 48000;
  o.AudioBitrate = 192000;
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  EXPECT_TRUE(infos[0].Finished) << infos[0].ExceptionMsg;

  std::vector<std::int64_t> dts = PacketDts(jobs[0].Output, AVMEDIA_TYPE_AUDIO);
  ASSERT_GT(dts.size(), 50u);
  for (std::size_t i = 1; i < dts.size(); ++i) {
    ASSERT_NE(dts[i], AV_NOPTS_VALUE) << "packet " << i;
    EXPECT_GT(dts[i], dts[i - 1]) << "audio packet " << i << " of " << dts.size();
  }
  ProbeResult out = testing_support::ProbeFile(jobs[0].Output);
  EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
}

// A video codec the container cannot carry (WMV2 in MP4): the muxer refuses the header, and the task's
// message carries the muxer's reason after the usual text.
TEST_F(ConversionOutputs, RefusedCodecMessageCarriesMuxerReason) {
  std::string input = Clip("in.mp4", testing_support::Mp4Clip());
  ASSERT_FALSE(input.empty());
  std::vector<TJob> jobs{Job(input, "out.mp4", "wmv2", "libfaac")};
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  EXPECT_FALSE(infos[0].Finished);
  EXPECT_TRUE(infos[0].Exception);
  const std::string prefix = "Could not write header for output file #0 (incorrect codec parameters ?): ";
  EXPECT_EQ(infos[0].ExceptionMsg.rfind(prefix, 0), 0u) << infos[0].ExceptionMsg;
  EXPECT_NE(infos[0].ExceptionMsg.find("codec not currently supported in container"), std::string::npos)
      << infos[0].ExceptionMsg;
  EXPECT_EQ(infos[0].ExceptionMsg.find("@ 0x"), std::string::npos) << infos[0].ExceptionMsg;
}

// Sound the container cannot carry is encoded with the container's own audio encoder, with the channels,
// rate and bit rate asked for; sound it carries keeps its encoder. AAC into an MPEG program stream (the
// settings of presets 1607 and 1608), which the muxer refuses: MP2. AC-3 there stays.
TEST_F(ConversionOutputs, SoundTheContainerCannotCarryIsEncodedWithItsOwnEncoder) {
  std::string input = Clip("in.mp4", testing_support::Mp4Clip());
  ASSERT_FALSE(input.empty());
  std::vector<TJob> jobs{Job(input, "aac.vob", "mpeg2video", "libfaac"), Job(input, "aac.mpg", "", "libfaac"),
                         Job(input, "ac3.vob", "mpeg2video", "ac3")};
  for (TJob& job : jobs) {
    job.Options.AudioChannels = 1;
    job.Options.AudioSampleRate = 32000;
    job.Options.AudioBitrate = 96000;
  }
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  const char* codecs[] = {"mp2", "mp2", "ac3"};
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].Output);
    EXPECT_TRUE(infos[static_cast<int>(i)].Finished) << infos[static_cast<int>(i)].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(jobs[i].Output);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.FormatName, "mpeg");
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr) << out.Describe();
    EXPECT_EQ(audio->CodecName, codecs[i]);
    EXPECT_EQ(audio->Channels, 1);
    EXPECT_EQ(audio->SampleRate, 32000);
    EXPECT_EQ(audio->BitRate, 96000);
    EXPECT_GT(audio->Frames, 0);
  }
}

// Every stream of an MKV with an SRT subtitle copied into AVI: the muxer cannot hold such subtitles,
// says so only as a warning and refuses the header. The task fails with that reason in its message, and
// what the muxer wrote of its header is removed: no unreadable file is left, also where a file of that
// name was before (every output replaces its file when the run begins).
TEST_F(ConversionOutputs, RefusedHeaderLeavesNoFileAndGivesTheMuxersWarning) {
  std::string input = Clip("in.mkv", testing_support::SubtitleClip());
  ASSERT_FALSE(input.empty());
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    std::vector<TJob> jobs{Job(input, existing ? "existing.avi" : "fresh.avi", "copy", "copy")};
    jobs[0].Options.SubtitleCodec = "copy";
    if (existing) std::ofstream(jobs[0].Output, std::ios::binary) << "an older file";
    std::map<int, TTerminateInfo> infos = RunBatch(jobs);
    EXPECT_FALSE(infos[0].Finished);
    EXPECT_TRUE(infos[0].Exception);
    const std::string prefix = "Could not write header for output file #0 (incorrect codec parameters ?): ";
    EXPECT_EQ(infos[0].ExceptionMsg.rfind(prefix + "Subtitle streams other than DivX XSUB is not implemented", 0), 0u)
        << infos[0].ExceptionMsg;
    EXPECT_FALSE(std::filesystem::exists(jobs[0].Output));
  }
}

// A disk that is full (the output is a link to /dev/full): the message says so in FFmpeg's words, whether
// the header already fails (MP4 writes its first box at once) or only the trailer does (AVI); the device
// behind the link is left alone.
TEST_F(ConversionOutputs, FullDiskIsNamedInTheMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string input = Clip("in.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(input.empty());
  struct Case {
    const char* Output;
    const char* Message;
  } cases[] = {
      {"full.mp4", "Could not write header for output file #0 (incorrect codec parameters ?): No space left on device"},
      {"full.avi", "Could not write trailer for output file #0: No space left on device"},
  };
  for (const Case& c : cases) {
    std::filesystem::create_symlink("/dev/full", FDir.File(c.Output));
    std::vector<TJob> jobs{Job(input, c.Output, "mpeg4", "libmp3lame")};
    std::map<int, TTerminateInfo> infos = RunBatch(jobs);
    EXPECT_FALSE(infos[0].Finished) << c.Output;
    EXPECT_TRUE(infos[0].Exception) << c.Output;
    EXPECT_EQ(infos[0].ExceptionMsg, c.Message);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

// A conversion whose output receives no packet at all (the start lies past the input's end) fails with a
// message, and its output, which would hold only the container's header, is removed.
TEST_F(ConversionOutputs, OutputWithoutPacketsFailsAndIsRemoved) {
  std::string input = Clip("in.mp4", testing_support::Mp4Clip());
  ASSERT_FALSE(input.empty());
  std::vector<TJob> jobs{Job(input, "out.mp4", "mpeg4", "aac")};
  jobs[0].Options.TimeStart = 5 * 1000000LL;
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  EXPECT_FALSE(infos[0].Finished);
  EXPECT_TRUE(infos[0].Exception);
  EXPECT_EQ(infos[0].ExceptionMsg, "Output file #0 is empty, nothing was encoded");
  EXPECT_FALSE(std::filesystem::exists(jobs[0].Output));
}

// A task stopped before its first packet (the stop comes while it sets up; the header is written, then
// the loop sees the stop): not finished, no failure, and its header-only output is removed.
TEST_F(ConversionOutputs, TaskStoppedBeforeItsFirstPacketLeavesNoOutput) {
  std::string input = Clip("in.mp4", testing_support::Mp4Clip());
  ASSERT_FALSE(input.empty());
  std::vector<TJob> jobs{Job(input, "out.mp4", "mpeg4", "aac")};
  std::map<int, TTerminateInfo> infos =
      RunBatch(jobs, [](TTestTask& ATask) { ATask.OnLoopStart = [&ATask] { ATask.Stop(false); }; });
  EXPECT_FALSE(infos[0].Finished);
  EXPECT_FALSE(infos[0].Exception) << infos[0].ExceptionMsg;
  EXPECT_FALSE(std::filesystem::exists(jobs[0].Output));
}

// av_interleaved_write_frame that takes AFailAfter packets and refuses the next ones with AError.
using TMuxFailure = TPacketCallFailure<ff::av_interleaved_write_frame>;

// A failed task leaves no output, whether or not its packets reached the file: H.264 with B-frames in
// AVI copied into Matroska fails at a packet without a presentation time, after the muxer took the first
// packets into its interleaving queue, which the failure leaves unwritten; a muxer that refuses a packet
// part-way leaves a file without its trailer, whether its packets still waited in the muxer's queue
// (Matroska writes a cluster at its end, the trailer or 5 s) or were written (AVI writes each packet once
// the streams are interleaved).
TEST_F(ConversionOutputs, FailedTaskLeavesNoOutputWhetherOrNotPacketsReachedTheFile) {
  ClipSpec spec = testing_support::AviClip();
  spec.Video.Codec = "libx264";
  spec.Video.MaxBFrames = 2;
  std::string bFrames = Clip("bframes.avi", spec);
  std::string plain = Clip("plain.avi", testing_support::AviPcmClip());
  ASSERT_FALSE(bFrames.empty());
  ASSERT_FALSE(plain.empty());

  std::vector<TJob> copy{Job(bFrames, "copy.mkv", "copy", "copy")};
  std::map<int, TTerminateInfo> infos = RunBatch(copy);
  EXPECT_FALSE(infos[0].Finished);
  EXPECT_TRUE(infos[0].Exception);
  EXPECT_EQ(infos[0].ExceptionMsg.rfind("av_interleaved_write_frame(): ", 0), 0u) << infos[0].ExceptionMsg;
  EXPECT_FALSE(std::filesystem::exists(copy[0].Output));

  for (const char* output : {"queued.mkv", "written.avi"}) {
    std::vector<TJob> jobs{Job(plain, output, "mpeg4", "pcm_s16le")};
    {
      TMuxFailure failure(20, AVERROR(EIO));  // the muxer takes 20 packets, then refuses
      infos = RunBatch(jobs);
    }
    EXPECT_TRUE(infos[0].Exception) << output;
    EXPECT_FALSE(std::filesystem::exists(jobs[0].Output)) << output;
  }
}

// Two transport-stream recordings of 320x240 and 640x480 joined end to end (as a recording changes size at
// an ad break), converted with the settings of preset 100 (AVI, XviD, the source's size): every picture
// of both parts is converted, at the size the output was opened with; with a size given, at that size.
TEST_F(ConversionOutputs, PictureSizeChangingInsideTheFileConvertsWhole) {
  auto part = [](int AWidth, int AHeight) {
    ClipSpec spec = testing_support::MpegTsClip();
    spec.Video.Width = AWidth;
    spec.Video.Height = AHeight;
    return spec;
  };
  const std::string joined = testing_support::MakeJoinedClipOrFail(FDir, "joined.ts", {part(320, 240), part(640, 480)});
  ASSERT_FALSE(joined.empty());
  const int partFrames = testing_support::ProbeFile(FDir.File("1-joined.ts")).First(AVMEDIA_TYPE_VIDEO)->Frames;

  struct Case {
    const char* Output;
    const char* FrameSize;
    int Width, Height;
  } cases[] = {{"kept.avi", "", 320, 240}, {"sized.avi", "176x144", 176, 144}};
  for (const Case& c : cases) {
    std::vector<TJob> jobs{Job(joined, c.Output, "mpeg4", "libmp3lame")};
    TOutputOptions& options = jobs[0].Options;
    options.VideoTag = "XVID";
    options.FrameRate = "25";
    options.VideoBitrate = 816000;
    options.AudioChannels = 2;
    options.AudioSampleRate = 44100;
    options.AudioBitrate = 128000;
    options.FrameSize = c.FrameSize;
    std::map<int, TTerminateInfo> infos = RunBatch(jobs);
    EXPECT_TRUE(infos[0].Finished) << c.Output << ": " << infos[0].ExceptionMsg;
    EXPECT_FALSE(infos[0].Exception) << c.Output << ": " << infos[0].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(jobs[0].Output);
    ASSERT_TRUE(out.Ok) << c.Output << ": " << out.Error;
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr) << c.Output;
    EXPECT_GE(video->Frames, 2 * partFrames - 2) << c.Output;
    for (const auto& size : video->FrameSizes) EXPECT_EQ(size, std::make_pair(c.Width, c.Height)) << c.Output;
    EXPECT_GT(out.Duration, 1.8) << c.Output;
  }
}

// With several audio tracks the source is the first track, whatever the container says about how many
// frames each holds (the later 48 kHz track has more); a track whose parameters cannot be decoded (an
// MP3 track without channels) is never taken over a sound one.
TEST_F(ConversionOutputs, SourceTrackIsTheFirstSoundTrackOfItsKind) {
  auto twoTracks = [](const std::string& AFormat, const std::string& AFirstCodec, int AFirstRate) {
    ClipSpec spec = testing_support::Mp4Mpeg4Clip();
    spec.Format = AFormat;
    spec.Audio.clear();
    AudioTrackSpec english;
    english.Codec = AFirstCodec;
    english.SampleRate = AFirstRate;
    english.Channels = 1;
    english.Language = "eng";
    AudioTrackSpec french;
    french.Codec = "aac";
    french.SampleRate = 48000;
    french.Language = "fre";
    french.ToneHz = 660;
    spec.Audio = {english, french};
    return spec;
  };
  struct Case {
    const char* Name;
    std::string Input;
    const char* Expected;  // language of the output's audio
  };
  std::vector<Case> cases = {{"mp4", Clip("two.mp4", twoTracks("mp4", "aac", 44100)), "eng"},
                             {"mkv", Clip("two.mkv", twoTracks("matroska", "aac", 44100)), "eng"}};
  // The MKV variant whose first track is MP3 that declares no channels and has no frame a decoder finds.
  {
    std::string path = Clip("mp3first.mkv", twoTracks("matroska", "libmp3lame", 44100));
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t channels = data.find(std::string("\x9F\x81\x01", 3));  // Matroska Channels = 1
    ASSERT_NE(channels, std::string::npos);
    data[channels + 2] = 0;
    ZeroMatroskaTrackFrames(data, 2);  // the MP3 track: video is track 1
    std::string broken = FDir.File("broken.mkv");
    std::ofstream(broken, std::ios::binary) << data;
    cases.push_back({"mkv, first track broken", broken, "fre"});
  }
  std::vector<TJob> jobs;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.Input.empty());
    jobs.push_back(Job(c.Input, "out" + std::to_string(jobs.size()) + ".mkv", "mpeg4", "libvorbis"));
  }
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_TRUE(infos[static_cast<int>(i)].Finished) << infos[static_cast<int>(i)].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(jobs[i].Output, false);
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Error << out.Describe();
    if (out.Count(AVMEDIA_TYPE_AUDIO) == 1) EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->Language, cases[i].Expected);
  }
}



// A join of a 16:9 video that carries a square cover and of a song with a cover, in either order, into
// H.264: the output has the video's own size, shape and pixel format whichever input comes first; the
// video's part shows its own pictures, the song's part the song's cover for as long as the song lasts.
TEST_F(ConversionOutputs, JoinOfAVideoAndASongWithCoversKeepsTheVideosShapeAndShowsTheCoverForTheSong) {
  constexpr int kSongCover = 321;
  ClipSpec videoSpec = testing_support::Mp4CoverClip();  // 320x180 yuv420p, 120x120 cover numbered 0
  videoSpec.Video.FrameNumberPattern = true;
  ClipSpec songSpec = testing_support::Mp3CoverClip();   // 160x120 JPEG cover
  songSpec.Cover.Number = kSongCover;
  const std::string video = Clip("video.mp4", videoSpec);
  const std::string song = Clip("song.mp3", songSpec);
  ASSERT_FALSE(video.empty() || song.empty());

  std::vector<TJob> jobs{Job(video, "video_song.mp4", "libx264", "aac"), Job(song, "song_video.mp4", "libx264", "aac")};
  jobs[0].MoreInputs = {song};
  jobs[1].MoreInputs = {video};
  for (TJob& job : jobs) job.Options.Join = true;
  std::map<int, TTerminateInfo> infos = RunBatch(jobs);

  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].Output);
    EXPECT_TRUE(infos[static_cast<int>(i)].Finished) << infos[static_cast<int>(i)].ExceptionMsg;
    ProbeResult out = testing_support::ProbeFile(jobs[i].Output);
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();
    const testing_support::ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
    const testing_support::ProbedStream* a = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(v != nullptr && a != nullptr) << out.Describe();
    EXPECT_FALSE(v->AttachedPicture()) << out.Describe();
    EXPECT_EQ(v->Width, 320);
    EXPECT_EQ(v->Height, 180);
    EXPECT_TRUE(v->SampleAspect.num == v->SampleAspect.den || v->SampleAspect.num == 0) << out.Describe();
    EXPECT_EQ(v->PixelFormat, "yuv420p") << out.Describe();
    EXPECT_NE(v->ColorRange, AVCOL_RANGE_JPEG) << out.Describe();
    EXPECT_NEAR(static_cast<double>(a->Samples) / a->SampleRate, 2.0, 0.1) << out.Describe();
    EXPECT_NEAR(v->EndTime(), 2.0, 0.1) << out.Describe();
    EXPECT_LT(v->LargestGap(), 0.1) << out.Describe();
    // The song's part: its cover; the video's part: its own pictures. (The parts meet about a second
    // in, where the first input's longer stream ends.)
    ASSERT_EQ(v->FrameNumbers.size(), v->FrameTimes.size());
    const bool songFirst = i == 1;
    for (std::size_t f = 0; f < v->FrameNumbers.size(); ++f) {
      if (std::abs(v->FrameTimes[f] - 1.0) < 0.1) continue;
      const bool inSong = songFirst == (v->FrameTimes[f] < 1.0);
      if (inSong)
        EXPECT_EQ(v->FrameNumbers[f], kSongCover) << "picture at " << v->FrameTimes[f] << " s";
      else
        EXPECT_LT(v->FrameNumbers[f], 25) << "picture at " << v->FrameTimes[f] << " s";
    }
  }
}
