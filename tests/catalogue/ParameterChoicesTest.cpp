/*
 * Checks the tables behind the six parameter combos: the lists of items, and for each preset the
 * list a combo shows and the item it starts on. A choice pairs a list id with a default index, and
 * DefaultText turns that pair into the text shown. Exact sizes and samples catch changed entries,
 * while the invariants run over the whole table. The preset codes are also compared with the
 * format catalogue and the preset defaults, so a preset added to only one of the three tables
 * fails here.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/PresetDefaults.h"

using namespace catalogue;

// Item counts and the number of presets that use each list.
TEST(ParameterChoices, NinetyFiveListsWithTheirSizesAndUsers) {
  // Rows are compared by position and must stand in the order of ChoiceLists(). Within each family
  // of lists the last column adds up to 300, one list for each preset; for the AR lists that is 37
  // + 262 + 1.
  struct Case {
    const char* Name;
    int Items, Presets;
  } cases[] = {
      {"SZ0", 1, 37},   {"SZ1", 28, 91},  {"SZ2", 11, 6},   {"SZ3", 13, 14},  {"SZ4", 19, 1},   {"SZ5", 11, 12},
      {"SZ6", 14, 7},   {"SZ7", 17, 6},   {"SZ8", 25, 18},  {"SZ9", 13, 3},   {"SZ10", 25, 1},  {"SZ11", 27, 33},
      {"SZ12", 12, 2},  {"SZ13", 7, 7},   {"SZ14", 12, 7},  {"SZ15", 5, 5},   {"SZ16", 28, 10}, {"SZ17", 9, 3},
      {"SZ18", 3, 2},   {"SZ19", 16, 1},  {"SZ20", 4, 1},   {"SZ21", 11, 2},  {"SZ22", 22, 9},  {"SZ23", 2, 4},
      {"SZ24", 5, 4},   {"SZ25", 27, 2},  {"SZ26", 15, 1},  {"SZ27", 18, 4},  {"SZ28", 28, 2},  {"SZ29", 10, 1},
      {"SZ30", 16, 1},  {"SZ31", 16, 2},  {"SZ32", 20, 1},  {"VB0", 1, 37},   {"VB1", 15, 9},   {"VB2", 14, 1},
      {"VB3", 12, 8},   {"VB4", 15, 12},  {"VB5", 17, 8},   {"VB6", 8, 66},   {"VB7", 10, 3},   {"VB8", 9, 10},
      {"VB9", 9, 11},   {"VB10", 8, 21},  {"VB11", 9, 8},   {"VB12", 12, 8},  {"VB13", 12, 1},  {"VB14", 13, 2},
      {"VB15", 12, 2},  {"VB16", 9, 41},  {"VB17", 11, 17}, {"VB18", 12, 2},  {"VB19", 12, 2},  {"VB20", 7, 5},
      {"VB21", 10, 1},  {"VB22", 14, 1},  {"VB23", 10, 1},  {"VB24", 16, 4},  {"VB25", 11, 1},  {"VB26", 11, 6},
      {"VB27", 9, 1},   {"VB28", 11, 1},  {"VB29", 11, 1},  {"VB30", 9, 1},   {"VB31", 10, 1},  {"VB32", 11, 1},
      {"VB33", 10, 1},  {"VB34", 11, 1},  {"VB35", 12, 1},  {"VB36", 11, 1},  {"VB37", 9, 1},   {"VB38", 9, 1},
      {"FR0", 1, 37},   {"FR1", 12, 142}, {"FR2", 7, 12},   {"FR3", 8, 8},    {"FR4", 4, 24},   {"FR5", 6, 7},
      {"FR6", 10, 65},  {"FR7", 3, 5},    {"AB1", 17, 200}, {"AB2", 8, 7},    {"AB3", 8, 9},    {"AB4", 9, 6},
      {"AB5", 5, 77},   {"AB6", 6, 1},    {"SR1", 6, 182},  {"SR2", 1, 8},    {"SR3", 7, 15},   {"SR4", 3, 18},
      {"SR5", 5, 7},    {"SR6", 4, 70},   {"AR0", 1, 37},   {"AR1", 5, 262},  {"AR2", 2, 1},
  };
  // Both sizes are settled before the loop below indexes ChoiceLists() by row number, so a missing
  // list ends the test instead of being read past the end.
  ASSERT_EQ(ChoiceLists().size(), std::size(cases));
  ASSERT_EQ(ChoiceLists().size(), static_cast<std::size_t>(ChoiceListCount));
  // This counts uses by combos. The result equals the number of presets because a list belongs to
  // one combo, so a preset can add at most one to it.
  std::map<std::string_view, int> users;
  for (const TPresetChoices& p : PresetChoicesTable())
    for (TParamCombo combo : FillOrder) ++users[p.Of(combo).Items().Name];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TChoiceList& list = ChoiceLists()[i];
    EXPECT_EQ(list.Name, cases[i].Name);
    EXPECT_EQ(list.Items.size(), static_cast<std::size_t>(cases[i].Items)) << cases[i].Name;
    // For a list that no preset uses, the lookup inserts 0, so it shows up as an ordinary
    // mismatch.
    EXPECT_EQ(users[list.Name], cases[i].Presets) << cases[i].Name;
  }
}

// Positions matter as much as texts, since presets name their defaults by index. SZ16 holds
// "1920*1200" at both 24 and 25; dropping the repeat would move "2048*1536" away from 26 and shift
// any default behind it. It also means that a text does not always lead back to a single index.
TEST(ParameterChoices, SampleItems) {
  struct Case {
    TChoiceListId List;
    int Index;
    const char* Text;
  } cases[] = {
      {clSZ0, 0, "该格式无视频"},   {clSZ1, 0, "保持原分辨率"},   {clSZ1, 27, "2560*1600"},
      {clSZ16, 24, "1920*1200"},    {clSZ16, 25, "1920*1200"},    {clSZ16, 26, "2048*1536"},
      {clSZ8, 11, "640*353"},       {clSZ28, 27, "3840*2160"},    {clSZ2, 0, "112*96"},
      {clVB0, 0, "无视频"},         {clVB1, 6, "900 kbps"},       {clVB20, 0, "216 kbps"},
      {clVB5, 16, "600 kbps"},      {clFR0, 0, "无视频"},         {clFR2, 6, "15"},
      {clFR3, 7, "25"},             {clFR5, 1, "23.98"},          {clFR1, 7, "23.97"},
      {clAB2, 2, "5.9 kbps"},       {clAB3, 6, "116 kbps"},       {clAB6, 0, "5 kbps"},
      {clSR2, 0, "8000"},           {clSR3, 0, "8000"},           {clAR1, 4, "宽屏视频47:20模式"},
      {clAR2, 1, "普通视频4:3模式"}, {clAR0, 0, "无视频"},
  };
  // A sample's index has to stay below the item count of its list: 27 is the last of the 28 items
  // in SZ1.
  for (const Case& c : cases) EXPECT_EQ(ChoiceList(c.List).Items[c.Index], c.Text) << ChoiceList(c.List).Name;
}

TEST(ParameterChoices, TableInvariants) {
  std::vector<int> keys, audioOnly;
  int largestDefault = 0;
  for (const TPresetChoices& p : PresetChoicesTable()) {
    // Adds the preset code to failure messages, as the checks inside this loop print none
    // themselves.
    SCOPED_TRACE(p.Code);
    keys.push_back(p.Code);
    for (TParamCombo combo : FillOrder) {
      const TChoice& choice = p.Of(combo);
      // Without this check a size choice could name a bitrate list, pass the range checks below
      // and fill the size combo with bitrates.
      EXPECT_EQ(choice.Items().Combo, combo);
      // Guards the lookup of the default text for every preset. Shortening a list can break a
      // preset far away from it: SZ28 needs at least 25 items because preset 3402 starts on item
      // 24.
      ASSERT_GE(choice.DefaultIndex, 0);
      ASSERT_LT(choice.DefaultIndex, static_cast<int>(choice.Items().Items.size()));
      largestDefault = std::max(largestDefault, choice.DefaultIndex);
    }
    // The four no-video lists go together: an audio-only preset uses all of them, a preset with
    // video none. Each is compared with VideoOff separately, so a preset switched over only in
    // part fails too.
    const bool noVideoLists[] = {p.Size.List == clSZ0, p.VideoBitrate.List == clVB0, p.FrameRate.List == clFR0,
                                 p.Aspect.List == clAR0};
    for (bool noVideo : noVideoLists) EXPECT_EQ(noVideo, p.VideoOff);
    if (p.VideoOff) audioOnly.push_back(p.Code);
  }
  EXPECT_EQ(largestDefault, 24);
  // Comparing the vectors covers order and repeats as well as the codes themselves.
  EXPECT_EQ(keys, AllPresetCodes());

  // Whether a preset has video is recorded twice, as VideoOff here and as DisableVideo in the
  // preset defaults, and a change has to be made in both. The 37 agrees with the user counts of
  // SZ0, VB0, FR0 and AR0.
  std::vector<int> defaultsKeys, defaultsAudioOnly;
  for (const TPresetDefaults& e : PresetDefaultsTable()) {
    defaultsKeys.push_back(e.Code);
    if (e.DisableVideo) defaultsAudioOnly.push_back(e.Code);
  }
  EXPECT_EQ(keys, defaultsKeys);
  EXPECT_EQ(audioOnly.size(), 37u);
  EXPECT_EQ(audioOnly, defaultsAudioOnly);

  // Codes in the gaps give nullptr, so a caller has to test the result. 1099 can really arrive
  // here: PresetCodeOfMenu returns it for menu item 0 when no format is selected.
  for (int code : {99, 109, 1599, 3513, 1099}) EXPECT_EQ(FindPresetChoices(code), nullptr) << code;
}

// A sample across the categories: the list and default position of each combo.
TEST(ParameterChoices, SampleOfPresets) {
  // Each pair is a list and the position of its default item: {clSZ16, 19} for preset 1401 stands
  // for "1280*720". Preset 1809 is the sole user of AB6 and AR2, so its row is the one that covers
  // them here.
  struct Case {
    int Code;
    TChoice Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect;
    bool VideoOff;
  } cases[] = {
      {100, {clSZ1, 0}, {clVB1, 6}, {clFR1, 9}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {200, {clSZ2, 4}, {clVB4, 9}, {clFR2, 5}, {clAB2, 4}, {clSR2, 0}, {clAR1, 0}, false},
      {209, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB2, 4}, {clSR2, 0}, {clAR0, 0}, true},
      {214, {clSZ3, 4}, {clVB5, 9}, {clFR3, 5}, {clAB4, 0}, {clSR3, 4}, {clAR1, 0}, false},
      {300, {clSZ4, 4}, {clVB6, 3}, {clFR1, 9}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {405, {clSZ5, 3}, {clVB10, 2}, {clFR4, 3}, {clAB1, 13}, {clSR1, 5}, {clAR1, 0}, false},
      {503, {clSZ1, 0}, {clVB6, 3}, {clFR1, 9}, {clAB1, 10}, {clSR4, 1}, {clAR1, 0}, false},
      {605, {clSZ6, 0}, {clVB12, 5}, {clFR5, 4}, {clAB5, 2}, {clSR5, 3}, {clAR1, 0}, false},
      {706, {clSZ10, 12}, {clVB17, 5}, {clFR6, 8}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {808, {clSZ14, 11}, {clVB16, 3}, {clFR6, 7}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {904, {clSZ15, 4}, {clVB20, 4}, {clFR7, 2}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {1005, {clSZ1, 0}, {clVB6, 2}, {clFR1, 5}, {clAB1, 8}, {clSR1, 3}, {clAR1, 0}, false},
      {1103, {clSZ1, 0}, {clVB9, 2}, {clFR1, 5}, {clAB1, 8}, {clSR1, 3}, {clAR1, 0}, false},
      {1200, {clSZ1, 0}, {clVB1, 6}, {clFR1, 0}, {clAB1, 10}, {clSR1, 5}, {clAR1, 0}, false},
      {1301, {clSZ1, 19}, {clVB22, 7}, {clFR1, 10}, {clAB1, 12}, {clSR1, 5}, {clAR1, 0}, false},
      {1401, {clSZ16, 19}, {clVB6, 5}, {clFR1, 10}, {clAB1, 10}, {clSR4, 1}, {clAR1, 0}, false},
      {1406, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 10}, {clSR4, 1}, {clAR0, 0}, true},
      {1505, {clSZ1, 8}, {clVB6, 2}, {clFR1, 9}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {1601, {clSZ5, 2}, {clVB10, 1}, {clFR4, 3}, {clAB1, 10}, {clSR1, 5}, {clAR1, 0}, false},
      {1706, {clSZ1, 12}, {clVB6, 4}, {clFR1, 10}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {1809, {clSZ2, 4}, {clVB4, 9}, {clFR2, 5}, {clAB6, 5}, {clSR2, 0}, {clAR2, 0}, false},
      {1814, {clSZ1, 4}, {clVB6, 2}, {clFR1, 9}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {1903, {clSZ3, 4}, {clVB5, 10}, {clFR3, 6}, {clAB3, 0}, {clSR3, 4}, {clAR1, 0}, false},
      {2006, {clSZ20, 2}, {clVB16, 7}, {clFR6, 9}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {2108, {clSZ22, 4}, {clVB6, 3}, {clFR1, 0}, {clAB1, 10}, {clSR1, 5}, {clAR1, 0}, false},
      {2202, {clSZ1, 19}, {clVB1, 9}, {clFR1, 10}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {2303, {clSZ1, 19}, {clVB24, 10}, {clFR1, 10}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {2402, {clSZ1, 19}, {clVB25, 4}, {clFR1, 9}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {2507, {clSZ24, 1}, {clVB16, 2}, {clFR6, 7}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {2600, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 13}, {clSR1, 5}, {clAR0, 0}, true},
      {2701, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 9}, {clSR1, 2}, {clAR0, 0}, true},
      {2800, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 14}, {clSR1, 5}, {clAR0, 0}, true},
      {2902, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 11}, {clSR1, 4}, {clAR0, 0}, true},
      {3012, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB2, 4}, {clSR2, 0}, {clAR0, 0}, true},
      {3101, {clSZ8, 12}, {clVB17, 3}, {clFR6, 7}, {clAB5, 2}, {clSR6, 3}, {clAR1, 2}, false},
      {3204, {clSZ11, 18}, {clVB27, 4}, {clFR1, 11}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
      {3215, {clSZ0, 0}, {clVB0, 0}, {clFR0, 0}, {clAB1, 10}, {clSR1, 4}, {clAR0, 0}, true},
      {3303, {clSZ26, 4}, {clVB16, 4}, {clFR6, 9}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {3402, {clSZ28, 24}, {clVB17, 6}, {clFR6, 7}, {clAB5, 2}, {clSR6, 3}, {clAR1, 0}, false},
      {3506, {clSZ32, 0}, {clVB36, 3}, {clFR4, 0}, {clAB1, 10}, {clSR1, 5}, {clAR1, 0}, false},
      {3512, {clSZ7, 9}, {clVB26, 7}, {clFR1, 10}, {clAB1, 10}, {clSR1, 4}, {clAR1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    const TPresetChoices* p = FindPresetChoices(c.Code);
    ASSERT_NE(p, nullptr);
    // Has to follow FillOrder, which runs size, video bitrate, frame rate, audio bitrate, sample
    // rate, aspect. The loop pairs the two by position, so a swapped entry would be checked
    // against the wrong combo, and a longer FillOrder would need a further entry here.
    const TChoice expected[] = {c.Size, c.VideoBitrate, c.FrameRate, c.AudioBitrate, c.SampleRate, c.Aspect};
    for (std::size_t i = 0; i < std::size(FillOrder); ++i) {
      EXPECT_EQ(p->Of(FillOrder[i]).List, expected[i].List) << i;
      EXPECT_EQ(p->Of(FillOrder[i]).DefaultIndex, expected[i].DefaultIndex) << i;
    }
    EXPECT_EQ(p->VideoOff, c.VideoOff);
  }
}

// Joins the two halves, list and index, into what the user sees. Preset 100 has {clFR1, 9} and
// shows "25.00"; preset 1401 has {clFR1, 10} and shows "29.97". The audio-only presets 2600 and
// 3012 show a no-video text in four combos but real values for audio bitrate and sample rate.
TEST(ParameterChoices, DefaultTextsShown) {
  struct Case {
    int Code;
    const char *Size, *VideoBitrate, *FrameRate, *AudioBitrate, *SampleRate, *Aspect;
  } cases[] = {
      {100, "保持原分辨率", "900 kbps", "25.00", "128 kbps", "44100", "保持原视频模式"},
      {2600, "该格式无视频", "无视频", "无视频", "192 kbps", "48000", "无视频"},
      {3012, "该格式无视频", "无视频", "无视频", "7.4 kbps", "8000", "无视频"},
      {1401, "1280*720", "1600 kbps", "29.97", "128 kbps", "22050", "保持原视频模式"},
      {702, "1280*720", "1200 kbps", "29.97", "128 kbps", "48000", "宽屏视频16:9模式"},
  };
  for (const Case& c : cases) {
    const TPresetChoices* p = FindPresetChoices(c.Code);
    // Ends the test before the pointer is used, since a code without choices gives nullptr.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Size.DefaultText(), c.Size) << c.Code;
    EXPECT_EQ(p->VideoBitrate.DefaultText(), c.VideoBitrate) << c.Code;
    EXPECT_EQ(p->FrameRate.DefaultText(), c.FrameRate) << c.Code;
    EXPECT_EQ(p->AudioBitrate.DefaultText(), c.AudioBitrate) << c.Code;
    EXPECT_EQ(p->SampleRate.DefaultText(), c.SampleRate) << c.Code;
    EXPECT_EQ(p->Aspect.DefaultText(), c.Aspect) << c.Code;
  }
}
