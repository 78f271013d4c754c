// Every format the category menu offers converts, through the main window's own path: the format chosen
// in the category menu and the format combo, a file added, the batch started from the rows several files
// at once, and each output probed against its format: the container its row names and the codecs its
// preset asks for. One format is a declared exception: 2009 names msmpeg4v1 video, for which FFmpeg has
// no encoder, so no file is added under it. Where the container cannot carry the preset's sound (AAC in
// an MPEG program stream: 1607 and 1608) the container's own audio encoder writes it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/PresetDefaults.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// The one format of the menu that cannot convert: FFmpeg has no msmpeg4v1 encoder.
constexpr int kNoEncoderPreset = 2009;

// What an output of a container holds: the demuxer that reads it back, and the codecs its muxer takes
// for a preset that names none.
struct TContainer {
  std::string_view Extension;
  std::string_view Demuxer;
  std::string_view OwnVideo;
  std::string_view OwnAudio;
};

constexpr std::string_view kIsoMedia = "mov,mp4,m4a,3gp,3g2,mj2";

const TContainer kContainers[] = {
    {".avi", "avi", "mpeg4", "mp3"},          {".mp4", kIsoMedia, "h264", "aac"},
    {".mov", kIsoMedia, "h264", "aac"},       {".3gp", kIsoMedia, "h263", "amr_nb"},
    {".mkv", "matroska,webm", "h264", "vorbis"}, {".asf", "asf", "msmpeg4v3", "wmav2"},
    {".wmv", "asf", "msmpeg4v3", "wmav2"},    {".wma", "asf", "", "wmav2"},
    {".flv", "flv", "flv1", "mp3"},           {".swf", "swf", "flv1", "mp3"},
    {".mpg", "mpeg", "mpeg1video", "mp2"},    {".mpeg", "mpeg", "mpeg1video", "mp2"},
    {".vob", "mpeg", "mpeg2video", "mp2"},    {".rm", "rm", "rv10", "ac3"},
    {".mp3", "mp3", "", "mp3"},               {".wav", "wav", "", "pcm_s16le"},
    {".aac", "aac", "", "aac"},               {".m4a", kIsoMedia, "", "aac"},
    {".ogg", "ogg", "", "vorbis"},            {".ra", "rm", "", "ac3"},
    {".ac3", "ac3", "", "ac3"},               {".aiff", "aiff", "", "pcm_s16be"},
    {".mp2", "mp3", "", "mp2"},               {".flac", "flac", "", "flac"},
    {".amr", "amr", "", "amr_nb"},
};

// The codec each encoder name of the preset tables writes.
const std::map<std::string_view, std::string_view> kEncoderCodecs = {
    {"mpeg4", "mpeg4"},         {"libxvid", "mpeg4"},          {"libx264", "h264"},   {"mpeg1video", "mpeg1video"},
    {"mpeg2video", "mpeg2video"}, {"wmv2", "wmv2"},            {"msmpeg4", "msmpeg4v3"}, {"msmpeg4v2", "msmpeg4v2"},
    {"h263", "h263"},           {"rv20", "rv20"},              {"libmp3lame", "mp3"}, {"libfaac", "aac"},
    {"wmav2", "wmav2"},         {"libopencore_amrnb", "amr_nb"}, {"ac3", "ac3"},      {"libvorbis", "vorbis"},
    {"flac", "flac"},
};

// The codecs of a disc target (video, audio).
std::pair<std::string_view, std::string_view> TargetCodecs(std::string_view ATarget) {
  if (ATarget == "vcd") return {"mpeg1video", "mp2"};
  if (ATarget == "svcd") return {"mpeg2video", "mp2"};
  return {"mpeg2video", "ac3"};
}

const TContainer* ContainerOf(const std::string& AOutput) {
  const std::string ext = fs::path(AOutput).extension().string();
  for (const TContainer& c : kContainers)
    if (c.Extension == ext) return &c;
  return nullptr;
}

// The codec a preset's encoder name writes, else the container's own codec.
std::string CodecOf(std::string_view AEncoder, std::string_view AOwnCodec) {
  if (AEncoder.empty()) return std::string(AOwnCodec);
  const auto found = kEncoderCodecs.find(AEncoder);
  return found != kEncoderCodecs.end() ? std::string(found->second) : "unknown encoder " + std::string(AEncoder);
}

// Every preset code the category menu offers, in menu order.
std::vector<int> MenuPresetCodes() {
  std::vector<int> codes;
  for (int m = 0; m < catalogue::CategoryMenuCount; ++m) {
    const int category = catalogue::CategoryIdOfMenuIndex(m);
    for (std::size_t f = 0; f < catalogue::FormatList(category).size(); ++f)
      codes.push_back(catalogue::PresetCode(category, static_cast<int>(f)));
  }
  return codes;
}

class MenuFormatsTest : public TBatchWindowTest {
protected:
  // A short small clip of its own for preset ACode (its own name, so that every output has its own).
  std::string ClipFor(int ACode, double ASeconds = 0.5) { return Clip("p" + std::to_string(ACode) + ".avi", ASeconds); }
  // Adds AClip under preset ACode as the user does: the format chosen with no row selected, the file added.
  void AddUnder(int ACode, const std::string& AClip) {
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), ACode));
    Dialogs.AnswerOpenFiles({AClip});
    Main().btnAdd.Click();
  }
  // The batch of the rows, four files at once; it shows no message. (A batch of every format may take
  // longer than a minute on a busy machine.)
  void RunBatchWithoutMessages() {
    ASSERT_NO_FATAL_FAILURE(RunBatch(600000));
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
  // The output of row ARow, converted under preset ACode, holds what its container and preset say, and
  // every packet of it decodes.
  void ExpectFormat(int ARow, int ACode, std::string_view AAudioInstead = {}) {
    SCOPED_TRACE("preset " + std::to_string(ACode) + ", " + OutputOf(ARow));
    const catalogue::TPresetDefaults* preset = catalogue::FindPresetDefaults(ACode);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(Cell(ARow, file_row::siProgress), "100%");
    const TContainer* container = ContainerOf(OutputOf(ARow));
    ASSERT_NE(container, nullptr) << "no container known for this extension";
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(ARow));
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.FormatName, container->Demuxer);
    EXPECT_EQ(out.DecodeErrors, 0) << out.Describe();

    std::string video = CodecOf(preset->VideoCodec, container->OwnVideo);
    std::string audio = CodecOf(preset->AudioCodec, container->OwnAudio);
    if (!preset->TargetType.empty()) std::tie(video, audio) = TargetCodecs(preset->TargetType);
    if (!AAudioInstead.empty()) audio = AAudioInstead;

    // One picture (none for a format of sound alone) and one sound; no subtitles. (The DVD muxer adds
    // a data stream of its own.)
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_VIDEO), preset->DisableVideo ? 0 : 1) << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_AUDIO), 1) << out.Describe();
    EXPECT_EQ(out.Count(AVMEDIA_TYPE_SUBTITLE), 0) << out.Describe();
    const testing_support::ProbedStream* v = out.First(AVMEDIA_TYPE_VIDEO);
    if (!preset->DisableVideo) {
      ASSERT_NE(v, nullptr) << out.Describe();
      EXPECT_EQ(v->CodecName, video);
      EXPECT_GT(v->Frames, 0);
      const std::string size = Main().OO1[static_cast<std::size_t>(ARow)].FrameSize;
      if (!size.empty()) {
        EXPECT_EQ(std::to_string(v->Width) + "*" + std::to_string(v->Height), size);
      }
    }
    const testing_support::ProbedStream* a = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(a, nullptr) << out.Describe();
    EXPECT_EQ(a->CodecName, audio);
    EXPECT_GT(a->Frames, 0);
  }
};

// 1607 and 1608 ask for AAC sound in an MPEG program stream, which the muxer refuses: the sound is MP2,
// the container's own, at the preset's rate, channels and bit rate; the picture is the format's (its
// size box offers 1280*720 first for 1607, 1280*1024 for 1608). Each task logs the change once.
TEST_F(MenuFormatsTest, HdFormatsOfProgramStreamsWriteTheirSoundAsMp2) {
  struct TCase {
    int Code;
    int Width, Height;
    const char* Muxer;  // the muxer FFmpeg takes for the output's extension (".vob": the svcd muxer)
  };
  const TCase cases[] = {{1607, 1280, 720, "svcd"}, {1608, 1280, 1024, "mpeg"}};
  Start();
  for (const TCase& c : cases) {
    const std::string clip = ClipFor(c.Code, 1.0);
    ASSERT_FALSE(clip.empty());
    ASSERT_NO_FATAL_FAILURE(AddUnder(c.Code, clip));
  }
  ASSERT_EQ(Main().lvFiles.Count(), 2);
  Main().mmoLog.ClearLines();
  ASSERT_NO_FATAL_FAILURE(RunBatchWithoutMessages());

  for (int row = 0; row < 2; ++row) {
    const TCase& c = cases[row];
    ExpectFormat(row, c.Code, "mp2");
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(row), false);
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(video != nullptr && audio != nullptr) << out.Describe();
    EXPECT_EQ(out.FormatName, "mpeg");
    EXPECT_EQ(video->CodecName, "mpeg2video");
    EXPECT_EQ(video->Width, c.Width);
    EXPECT_EQ(video->Height, c.Height);
    EXPECT_EQ(audio->SampleRate, 48000);
    EXPECT_EQ(audio->Channels, 2);
    EXPECT_EQ(audio->BitRate, 128000);
    const std::string change =
        "Output format '" + std::string(c.Muxer) + "' cannot carry audio codec 'aac': encoding the sound with 'mp2' instead";
    const auto& lines = Main().mmoLog.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(change) != std::string::npos; }),
              1)
        << change;
  }
}

// One batch of every format of the menu, four files at once.
TEST_F(MenuFormatsTest, EveryFormatOfTheMenuConvertsIntoWhatItNames) {
  const std::vector<int> codes = MenuPresetCodes();
  ASSERT_EQ(codes.size(), 226u);
  Start();
  std::vector<int> rowCodes;
  for (int code : codes) {
    SCOPED_TRACE(code);
    const std::string clip = ClipFor(code);
    ASSERT_FALSE(clip.empty());
    Dialogs.ClearLog();
    ASSERT_NO_FATAL_FAILURE(AddUnder(code, clip));
    if (code == kNoEncoderPreset) {
      ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(rowCodes.size()));
      ASSERT_EQ(Dialogs.Messages().size(), 1u);
      EXPECT_NE(Dialogs.Messages()[0].Text.find("Unknown encoder 'msmpeg4v1'"), std::string::npos)
          << Dialogs.Messages()[0].Text;
      continue;
    }
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
    rowCodes.push_back(code);
    ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(rowCodes.size()));
  }

  ASSERT_NO_FATAL_FAILURE(RunBatchWithoutMessages());
  for (std::size_t row = 0; row < rowCodes.size(); ++row) {
    const int code = rowCodes[row];
    const bool ownAudio = code == 1607 || code == 1608;
    ExpectFormat(static_cast<int>(row), code, ownAudio ? "mp2" : "");
  }
}

}  // namespace
