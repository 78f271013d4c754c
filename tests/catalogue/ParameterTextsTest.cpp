#include <gtest/gtest.h>

#include <string>

#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "catalogue/PresetDefaults.h"

using namespace catalogue;

TEST(ParameterTexts, TextToValueRules) {
  struct Case {
    TParamCombo Combo;
    const char* Text;
    const char* RowText;  // what the field becomes, as the row keeps it
  } cases[] = {
      {TParamCombo::Size, "保持原分辨率", ""},
      {TParamCombo::Size, "该格式无视频", ""},
      {TParamCombo::Size, "640*480", "640*480"},
      {TParamCombo::FrameRate, "保持原帧速率", ""},
      {TParamCombo::FrameRate, "无视频", ""},
      {TParamCombo::FrameRate, "25.00", "25.00"},
      {TParamCombo::FrameRate, "15", "15"},
      {TParamCombo::VideoBitrate, "无视频", "-1000"},
      {TParamCombo::VideoBitrate, "768 kbps", "768000"},
      {TParamCombo::VideoBitrate, "4500 kbps", "4500000"},
      {TParamCombo::VideoBitrate, "  8 kbps", "8000"},
      {TParamCombo::VideoBitrate, "kbps", "-1"},         // no number
      {TParamCombo::VideoBitrate, "1.5 kbps", "-1"},     // video rates are whole numbers
      {TParamCombo::VideoBitrate, "9999999 kbps", "-1"},  // out of range
      {TParamCombo::AudioBitrate, "自动音频比特率", "-1000"},
      {TParamCombo::AudioBitrate, "128 kbps", "128000"},
      {TParamCombo::AudioBitrate, "4.75 kbps", "4750"},
      {TParamCombo::AudioBitrate, "5.15 kbps", "5150"},
      {TParamCombo::AudioBitrate, "5.9 kbps", "5900"},
      {TParamCombo::AudioBitrate, "6.7 kbps", "6700"},
      {TParamCombo::AudioBitrate, "7.4 kbps", "7400"},
      {TParamCombo::AudioBitrate, "7.95 kbps", "7950"},
      {TParamCombo::AudioBitrate, "10.2 kbps", "10200"},
      {TParamCombo::AudioBitrate, "12.2 kbps", "12200"},
      {TParamCombo::AudioBitrate, "x kbps", "-1"},
      {TParamCombo::SampleRate, "44100", "44100"},
      {TParamCombo::Aspect, "保持原视频模式", ""},
      {TParamCombo::Aspect, "普通视频4:3模式", "4:3"},
      {TParamCombo::Aspect, "宽屏视频16:9模式", "16:9"},
      {TParamCombo::Aspect, "宽屏视频37:20模式", "37:20"},
      {TParamCombo::Aspect, "宽屏视频47:20模式", "47:20"},
      {TParamCombo::Aspect, "无视频", ""},
      {TParamCombo::Aspect, "其他", "16:10"},  // unknown text: the field keeps its value
  };
  for (const Case& c : cases) {
    TCurrentOutputSettings s;
    s.Reset();
    s.Video_FrameAspectRatio = "16:10";
    EXPECT_EQ(ApplyParamText(c.Combo, c.Text, TAutoSampleRate::Empty, s), c.RowText) << c.Text;
  }

  EXPECT_EQ(SampleRateOfText("自动音频采样率", TAutoSampleRate::Auto), "AUTO");
  EXPECT_EQ(SampleRateOfText("自动音频采样率", TAutoSampleRate::Empty), "");
  EXPECT_EQ(AspectOfText("其他"), std::nullopt);
}

// Every item of every list converts, and the bitrate items give whole bits per second.
TEST(ParameterTexts, EveryListItemConverts) {
  for (const TChoiceList& list : ChoiceLists()) {
    for (std::string_view item : list.Items) {
      SCOPED_TRACE(std::string(list.Name) + " " + std::string(item));
      switch (list.Combo) {
        case TParamCombo::VideoBitrate:
          if (list.Name == "VB0")
            EXPECT_EQ(VideoBitrateOfText(item), -1000);
          else
            EXPECT_GT(VideoBitrateOfText(item), 0);
          break;
        case TParamCombo::AudioBitrate: EXPECT_GT(AudioBitrateOfText(item), 0); break;
        case TParamCombo::Aspect: EXPECT_NE(AspectOfText(item), std::nullopt); break;
        case TParamCombo::Size:
          EXPECT_EQ(FrameSizeOfText(item), item.find('*') == std::string_view::npos ? "" : item);
          break;
        case TParamCombo::FrameRate:
        case TParamCombo::SampleRate: break;
      }
    }
  }
}

// A new file: the preset's defaults, then the six combos showing the preset's default items.
TEST(ParameterTexts, CombosOverrideSixDefaultsOfTheNewFile) {
  auto defaultTexts = [](int ACode) {
    const TPresetChoices* p = FindPresetChoices(ACode);
    return TParamTexts{std::string(p->Size.DefaultText()),         std::string(p->VideoBitrate.DefaultText()),
                       std::string(p->FrameRate.DefaultText()),    std::string(p->AudioBitrate.DefaultText()),
                       std::string(p->SampleRate.DefaultText()),   std::string(p->Aspect.DefaultText())};
  };
  TCurrentOutputSettings s;
  s.Video_AddFileName = "/in/clip.avi";
  ApplyPresetToNewFile(100, "/nonexistent-out", TCollisionPolicy::Rename, {}, s);
  EXPECT_EQ(s.Video_VideoBitrate, 816000);
  ApplyParamTexts(defaultTexts(100), s);
  EXPECT_EQ(s.Video_VideoBitrate, 900000);  // the combo's "900 kbps", not the preset's 816000
  EXPECT_EQ(s.Video_FrameSize, "");
  EXPECT_EQ(s.Video_FrameRate, "25.00");
  EXPECT_EQ(s.Video_AudioBitrate, 128000);
  EXPECT_EQ(s.Video_AudioSampleRate, "44100");
  EXPECT_EQ(s.Video_FrameAspectRatio, "");
  EXPECT_EQ(s.Video_VideoCodec, "mpeg4");  // outside the six, the preset's value stays

  ApplyPresetToNewFile(2600, "/nonexistent-out", TCollisionPolicy::Rename, {}, s);
  ApplyParamTexts(defaultTexts(2600), s);
  EXPECT_EQ(s.Video_VideoBitrate, -1000);
  EXPECT_EQ(s.Video_FrameSize, "");
  EXPECT_EQ(s.Video_FrameRate, "");
  EXPECT_EQ(s.Video_AudioBitrate, 192000);
  EXPECT_EQ(s.Video_AudioSampleRate, "48000");
  EXPECT_TRUE(s.Video_DisableVideo);

  ApplyPresetToNewFile(702, "/nonexistent-out", TCollisionPolicy::Rename, {}, s);
  TParamTexts texts = defaultTexts(702);
  texts.Aspect = "not an item";
  ApplyParamTexts(texts, s);
  EXPECT_EQ(s.Video_FrameAspectRatio, "16:9");  // the preset's aspect stays when the text is unknown
}

// On a preset with a target, a combo on its default item stands for the target's value; the other items,
// and every item of a preset without target, are read by their text.
TEST(ParameterTexts, DefaultItemsOfADiscPresetKeepThePresetsValues) {
  int discPresets = 0;
  for (const TPresetDefaults& preset : PresetDefaultsTable()) {
    const TPresetChoices* choices = FindPresetChoices(preset.Code);
    ASSERT_NE(choices, nullptr) << preset.Code;
    const bool disc = !preset.TargetType.empty();
    discPresets += disc ? 1 : 0;
    for (TParamCombo combo : FillOrder) {
      const TChoice& choice = choices->Of(combo);
      EXPECT_EQ(ComboStandsForTarget(preset.Code, combo, choice.DefaultIndex), disc) << preset.Code;
      for (int item = 0; item < static_cast<int>(choice.Items().Items.size()); ++item)
        if (item != choice.DefaultIndex) EXPECT_FALSE(ComboStandsForTarget(preset.Code, combo, item)) << preset.Code;
    }
  }
  EXPECT_EQ(discPresets, 20);
  EXPECT_FALSE(ComboStandsForTarget(99, TParamCombo::Size, 0));  // no preset

  // Preset 1501 (DVD NTSC): the default items "704*480", "1200 kbps", "29.97", "128 kbps", "44100" leave
  // the preset's empty values and sentinels; a picked "25.00" is read.
  TCurrentOutputSettings s;
  ApplyPresetToNewFile(1501, "/nonexistent-out", TCollisionPolicy::Rename, {}, s);
  const TPresetChoices& dvd = *FindPresetChoices(1501);
  const struct {
    TParamCombo Combo;
    const char* RowText;
  } rows[] = {{TParamCombo::Size, ""},         {TParamCombo::VideoBitrate, "-1000"}, {TParamCombo::FrameRate, ""},
              {TParamCombo::AudioBitrate, "-1000"}, {TParamCombo::SampleRate, ""},   {TParamCombo::Aspect, ""}};
  for (const auto& row : rows) {
    const TChoice& choice = dvd.Of(row.Combo);
    EXPECT_EQ(ApplyPresetParam(1501, row.Combo, choice.DefaultIndex, choice.DefaultText(), TAutoSampleRate::Auto, s),
              row.RowText);
  }
  EXPECT_EQ(s.Video_FrameSize, "");
  EXPECT_EQ(s.Video_VideoBitrate, -1000);
  EXPECT_EQ(s.Video_AudioSampleRate, "");
  EXPECT_EQ(s.Video_TargetType, "dvd");
  EXPECT_EQ(ApplyPresetParam(1501, TParamCombo::FrameRate, 9, "25.00", TAutoSampleRate::Auto, s), "25.00");
  EXPECT_EQ(s.Video_FrameRate, "25.00");
  // Preset 1601 (no target): its default item is read by its text.
  EXPECT_EQ(ApplyPresetParam(1601, TParamCombo::FrameRate, 3, "30.00", TAutoSampleRate::Auto, s), "30.00");
}

TEST(ParameterTexts, ParamIndexString) {
  EXPECT_EQ(TwoDigitIndex(0), "00");
  EXPECT_EQ(TwoDigitIndex(9), "09");
  EXPECT_EQ(TwoDigitIndex(10), "10");
  EXPECT_EQ(TwoDigitIndex(27), "27");
  EXPECT_EQ(TwoDigitIndex(-1), "00");

  // Fill order (size, video bitrate, frame rate, audio bitrate, sample rate, aspect) into pair order
  // (size, video bitrate, audio bitrate, aspect, frame rate, sample rate).
  EXPECT_EQ(ParamIndexString({11, 3, 9, 2, 3, 7}), "110302070903");
  const std::string row = "110302070903";
  EXPECT_EQ(ReplaceParamIndex(row, TParamCombo::VideoBitrate, 12), "111202070903");
  EXPECT_EQ(ReplaceParamIndex(row, TParamCombo::SampleRate, 4), "110302070904");
  EXPECT_EQ(ReplaceParamIndex(row, TParamCombo::Aspect, 1), "110302010903");
  EXPECT_EQ(ReplaceParamIndex("", TParamCombo::FrameRate, 24), "000000002400");

  struct Case {
    TParamCombo Combo;
    int Index, SubItem;
  } cases[] = {{TParamCombo::Size, 11, 15},        {TParamCombo::VideoBitrate, 3, 16},
               {TParamCombo::AudioBitrate, 2, 18}, {TParamCombo::Aspect, 7, 20},
               {TParamCombo::FrameRate, 9, 17},    {TParamCombo::SampleRate, 3, 19}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParamIndexOf(row, c.Combo), c.Index);
    EXPECT_EQ(RowSubItemOf(c.Combo), c.SubItem);
  }
  EXPECT_EQ(ParamIndexOf("1103", TParamCombo::SampleRate), -1);
  EXPECT_EQ(ParamIndexOf("1x0302070903", TParamCombo::Size), -1);
}
