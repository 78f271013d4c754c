// The disc presets (VCD, SVCD and DVD with a television norm) through the main window's own path: the
// preset chosen in the category menu and the format combo, the six parameter combos left alone or one of
// them picked, the file added, and the batch started from the rows. Each output is probed: an untouched
// preset makes a stream of its target and norm, and a picked item applies over the target's value.
#include <algorithm>
#include <numeric>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "app/OptionsDialog.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using namespace gui;
using catalogue::TParamCombo;

// What a stream of a target and norm holds (the transcoder's target settings).
struct TDiscStream {
  int Width = 0, Height = 0;
  AVRational Rate{0, 1};
  double Aspect = 0;     // display aspect ratio: the source's (4:3 here), which the target keeps
  int SampleRate = 0;
  int AudioBitrate = 0;  // bit/s, exact: MPEG audio and AC-3 are constant-rate
  int VideoBitrate = 0;  // bit/s: the target's average or constant rate, met within a quarter
};

TDiscStream TargetStream(const std::string& ATarget, bool APal) {
  const AVRational rate = APal ? AVRational{25, 1} : AVRational{30000, 1001};
  if (ATarget == "vcd") return {352, APal ? 288 : 240, rate, 4.0 / 3, 44100, 224000, 1150000};
  if (ATarget == "svcd") return {480, APal ? 576 : 480, rate, 4.0 / 3, 44100, 224000, 2040000};
  return {720, APal ? 576 : 480, rate, 4.0 / 3, 48000, 448000, 6000000};
}

struct TDiscCase {
  int Code;
  const char* Target;
  bool Pal;
  TParamCombo Picked;      // the combo picked in the case's second row
  const char* PickedText;  // the item picked there
};

// Every preset that sets a target, with one item picked for each: the picks go round the six combos and
// the three targets, each an item other than the preset's default and a value other than the target's.
// (A VCD takes no other video bitrate: its target asks for a constant 1150 kbit/s.)
const TDiscCase kCases[] = {
    {408, "dvd", true, TParamCombo::Size, "720*480"},
    {409, "svcd", true, TParamCombo::VideoBitrate, "1200 kbps"},
    {410, "vcd", true, TParamCombo::AudioBitrate, "192 kbps"},
    {1500, "dvd", true, TParamCombo::Aspect, "宽屏视频16:9模式"},
    {1501, "dvd", false, TParamCombo::FrameRate, "25.00"},
    {1502, "dvd", true, TParamCombo::AudioBitrate, "192 kbps"},
    {1504, "svcd", true, TParamCombo::SampleRate, "48000"},
    {1505, "svcd", false, TParamCombo::Size, "640*480"},
    {1506, "vcd", true, TParamCombo::SampleRate, "32000"},
    {1507, "vcd", false, TParamCombo::Size, "352*288"},
    {1700, "vcd", true, TParamCombo::FrameRate, "29.97"},
    {1701, "vcd", false, TParamCombo::Aspect, "宽屏视频16:9模式"},
    {1702, "svcd", true, TParamCombo::Aspect, "宽屏视频16:9模式"},
    {1703, "svcd", false, TParamCombo::AudioBitrate, "256 kbps"},
    {1704, "dvd", true, TParamCombo::VideoBitrate, "2000 kbps"},
    {1705, "dvd", false, TParamCombo::Size, "720*576"},
    {1706, "dvd", true, TParamCombo::VideoBitrate, "1600 kbps"},
    {1811, "dvd", true, TParamCombo::SampleRate, "32000"},
    {1812, "svcd", true, TParamCombo::FrameRate, "29.97"},
    {1813, "vcd", true, TParamCombo::AudioBitrate, "320 kbps"},
};

// The stream expected from a case's row: the target's, with the picked item's value where one was picked.
TDiscStream Expected(const TDiscCase& ACase, bool APicked) {
  TDiscStream s = TargetStream(ACase.Target, ACase.Pal);
  if (!APicked) return s;
  const std::string text = ACase.PickedText;
  switch (ACase.Picked) {
    case TParamCombo::Size:
      s.Width = std::stoi(text.substr(0, text.find('*')));
      s.Height = std::stoi(text.substr(text.find('*') + 1));
      break;
    case TParamCombo::FrameRate: s.Rate = text == "25.00" ? AVRational{25, 1} : AVRational{30000, 1001}; break;
    case TParamCombo::VideoBitrate: s.VideoBitrate = std::stoi(text) * 1000; break;
    case TParamCombo::AudioBitrate: s.AudioBitrate = std::stoi(text) * 1000; break;
    case TParamCombo::SampleRate: s.SampleRate = std::stoi(text); break;
    case TParamCombo::Aspect: s.Aspect = text == "宽屏视频16:9模式" ? 16.0 / 9 : 4.0 / 3; break;
  }
  return s;
}

class DiscPresetsTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  }

  void ChoosePreset(int ACode) { app_test::ChoosePreset(Main(), ACode); }
  void Pick(TParamCombo ACombo, const std::string& AText) { PickParamItem(Main(), ACombo, AText); }
  // The output holds a stream of ATarget's codecs with AWant's properties.
  static void ExpectDiscStream(const std::string& APath, const std::string& ATarget, const TDiscStream& AWant) {
    const testing_support::ProbeResult out = testing_support::ProbeFile(APath);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.FormatName, "mpeg");
    const testing_support::ProbedStream* video = out.First(AVMEDIA_TYPE_VIDEO);
    const testing_support::ProbedStream* audio = out.First(AVMEDIA_TYPE_AUDIO);
    ASSERT_NE(video, nullptr) << out.Describe();
    ASSERT_NE(audio, nullptr) << out.Describe();
    EXPECT_EQ(video->CodecName, ATarget == "vcd" ? "mpeg1video" : "mpeg2video");
    EXPECT_EQ(audio->CodecName, ATarget == "dvd" ? "ac3" : "mp2");
    EXPECT_EQ(video->Width, AWant.Width);
    EXPECT_EQ(video->Height, AWant.Height);
    EXPECT_NEAR(av_q2d(video->FrameRate), av_q2d(AWant.Rate), 0.01);
    const double sar = video->SampleAspect.num > 0 ? av_q2d(video->SampleAspect) : 1.0;
    EXPECT_NEAR(sar * video->Width / video->Height, AWant.Aspect, 0.05);  // MPEG-1 has few pixel aspects
    EXPECT_EQ(audio->SampleRate, AWant.SampleRate);
    EXPECT_EQ(audio->Channels, 2);
    EXPECT_EQ(audio->BitRate, AWant.AudioBitrate);
    // The second half of the pictures: the encoder's buffer fills up at the start.
    const std::vector<int>& sizes = video->PacketSizes;
    ASSERT_GT(sizes.size(), 1u);
    const std::size_t half = sizes.size() / 2;
    const double seconds = static_cast<double>(sizes.size() - half) / av_q2d(video->FrameRate);
    const double videoBitrate = std::accumulate(sizes.begin() + static_cast<std::ptrdiff_t>(half), sizes.end(), 0.0) * 8 / seconds;
    EXPECT_NEAR(videoBitrate, AWant.VideoBitrate, 0.25 * AWant.VideoBitrate);
  }
  // 2 s at 160x120 and 25 fps with 44.1 kHz stereo; noisy pictures kept sharp, so that the encoders
  // spend the bitrate they are given.
  std::string DiscSource() {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Video.Noise = true;
    spec.Video.BitRate = 4000000;
    spec.Duration = 2.0;
    return testing_support::MakeClipOrFail(Media, "clip.avi", spec);
  }
  void AddWithPreset(const std::string& AClip, int ACode) {
    Main().lvFiles.SetItemIndex(-1);  // no row takes the preset
    ChoosePreset(ACode);
    Dialogs.AnswerOpenFiles({AClip});
    Main().btnAdd.Click();
  }
  // Starts the rows, waits for the batch's end; no conversion may have reported an error.
  void RunBatch() {
    Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
    Main().bsSkinButton2.Click();
    ASSERT_TRUE(testing_support::ServeMainThreadUntil([&] { return Main().Quellin->Terminated(); }, 600000));
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
  std::string OutputOf(int ARow) {
    return Main().FileOutPutPath + "/" + Main().lvFiles.Item(ARow).SubItem(file_row::siOutputName);
  }

  testing_support::TempDir Media{"tarsimo-disc"};
};

TEST_F(DiscPresetsTest, EachDiscPresetMakesItsTargetUnlessTheUserPicksAnItem) {
  const std::string clip = DiscSource();
  ASSERT_FALSE(clip.empty());
  Start();
  Main().bsSkinComboBox7.SetItemIndex(3);  // four files at once
  ASSERT_EQ(Main().StartThreadCount(), 4);

  // Two rows per preset: the combos left alone, then one combo picked before the add.
  for (const TDiscCase& c : kCases)
    for (bool picked : {false, true}) {
      Main().lvFiles.SetItemIndex(-1);  // no row takes the preset
      ChoosePreset(c.Code);
      if (picked) ASSERT_NO_FATAL_FAILURE(Pick(c.Picked, c.PickedText)) << c.Code;
      Dialogs.AnswerOpenFiles({clip});
      Main().btnAdd.Click();
      ASSERT_EQ(Main().lvFiles.Count(), 2 * (&c - kCases) + (picked ? 2 : 1)) << c.Code;
    }

  ASSERT_NO_FATAL_FAILURE(RunBatch());

  for (const TDiscCase& c : kCases)
    for (bool picked : {false, true}) {
      const int row = 2 * static_cast<int>(&c - kCases) + (picked ? 1 : 0);
      SCOPED_TRACE(std::to_string(c.Code) + (picked ? std::string(" with ") + c.PickedText : " untouched"));
      const TDiscStream want = Expected(c, picked);
      ExpectDiscStream(OutputOf(row), c.Target, want);
    }
}

// At Start a row's hidden columns give its settings, and where they are empty the slot it is built into
// gives the values of the add that filled the slot. A disc preset chosen for a row added under another
// preset, and a disc row built into a slot that another file filled, still make the disc's stream; a row
// taken from a disc preset to another preset loses the target.
TEST_F(DiscPresetsTest, ARowChangedToOrFromADiscPresetMakesWhatItsPresetSays) {
  const std::string clip = DiscSource();
  ASSERT_FALSE(clip.empty());
  Start();
  AddWithPreset(clip, 100);  // row 0: AVI (mpeg4 + mp3) ...
  ChoosePreset(1501);        // ... chosen anew while selected: DVD NTSC
  AddWithPreset(clip, 1500); // row 1: DVD PAL ...
  ChoosePreset(100);         // ... then AVI
  AddWithPreset(clip, 100);  // row 2: AVI, removed below
  AddWithPreset(clip, 1704); // row 3: DVD PAL, built at Start into row 2's slot
  Main().lvFiles.SetItemIndex(2);
  Main().btnRemove.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 3);
  ASSERT_NO_FATAL_FAILURE(RunBatch());

  {
    SCOPED_TRACE("AVI changed to DVD NTSC");
    ExpectDiscStream(OutputOf(0), "dvd", TargetStream("dvd", false));
  }
  {
    SCOPED_TRACE("DVD PAL changed to AVI");
    const testing_support::ProbeResult out = testing_support::ProbeFile(OutputOf(1), false);
    ASSERT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(out.FormatName, "avi");
    ASSERT_NE(out.First(AVMEDIA_TYPE_VIDEO), nullptr) << out.Describe();
    ASSERT_NE(out.First(AVMEDIA_TYPE_AUDIO), nullptr) << out.Describe();
    EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->CodecName, "mpeg4");
    EXPECT_EQ(out.First(AVMEDIA_TYPE_VIDEO)->Width, 160);
    EXPECT_EQ(out.First(AVMEDIA_TYPE_AUDIO)->CodecName, "mp3");
  }
  {
    SCOPED_TRACE("DVD PAL in another file's slot");
    ExpectDiscStream(OutputOf(2), "dvd", TargetStream("dvd", true));
  }
}

// With a row selected, a picked item goes into the row; picking the default item again gives the field
// back to the target, as choosing the preset anew does.
TEST_F(DiscPresetsTest, TheDefaultItemPickedAgainGivesTheFieldBackToTheTarget) {
  Start();
  TListItem* row = Main().AddFileRow("/in/clip.avi");
  ASSERT_NE(row, nullptr);
  row->SetSubItem(file_row::siParameterIndex, "000000000000");
  Main().lvFiles.SetItemIndex(row->Index());
  ChoosePreset(1501);  // DVD NTSC: "704*480", "1200 kbps", "29.97", "128 kbps", "44100" by default
  const struct {
    TParamCombo Combo;
    const char* Picked;
    const char* Value;
    const char* TargetValue;
  } cases[] = {{TParamCombo::Size, "720*576", "720*576", ""},
               {TParamCombo::VideoBitrate, "2000 kbps", "2000000", "-1000"},
               {TParamCombo::FrameRate, "25.00", "25.00", ""},
               {TParamCombo::AudioBitrate, "192 kbps", "192000", "-1000"},
               {TParamCombo::SampleRate, "48000", "48000", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picked);
    TComboBox& combo = Main().ParamCombo(c.Combo);
    const int defaultItem = combo.ItemIndex();
    const int subItem = catalogue::RowSubItemOf(c.Combo);
    EXPECT_EQ(row->SubItem(subItem), c.TargetValue);
    ASSERT_NO_FATAL_FAILURE(Pick(c.Combo, c.Picked));
    EXPECT_EQ(row->SubItem(subItem), c.Value);
    combo.UserSelect(defaultItem);
    EXPECT_EQ(row->SubItem(subItem), c.TargetValue);
  }
  EXPECT_EQ(row->SubItem(file_row::siTargetType), "dvd");
  EXPECT_EQ(row->SubItem(file_row::siNormType), "NTSC");
}

}  // namespace
