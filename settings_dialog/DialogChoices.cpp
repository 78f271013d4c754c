// The dialog's 50 choice lists and its 109 choice rows (list and default item of each combo).
#include "settings_dialog/DialogChoices.h"

#include <algorithm>
#include <array>

#include "catalogue/CodeLookup.h"

namespace settings_dialog {

using catalogue::TParamCombo;

namespace {

// Holds, as constant data, what each of the six parameter combos shows and preselects for a preset
// code, and looks it up by code, list id or combo. A row stores, per combo, a list id and an
// index; the id picks an entry of kLists, whose span points at one of the text arrays below. Code
// 111, for example, has {dlS1, 12}, which leads to kS1[12], "704*480". An index is a bare
// position, so inserting, removing or reordering texts changes the defaults of the rows that use
// that array.
constexpr std::string_view kS1[] = {
    "保持原分辨率", "128*96", "176*144", "240*176", "320*240", "352*240", "352*288", "384*288", "480*480", "480*576",
    "640*368", "640*480", "704*480", "704*576", "720*480", "720*576", "800*600", "852*480", "1024*768", "1280*720",
    "1280*1024", "1600*1024", "1600*1200", "1920*1080", "1920*1200", "1920*1440", "2048*1536", "2560*1600",
};
// Rows 109 and 700 to 703 preselect item 4, "176*144". kS9 starts with these same eleven texts in
// the same positions, so index 4 means the same size in both lists.
constexpr std::string_view kS2[] = {
    "112*96", "128*96", "160*112", "160*120", "176*144", "192*144", "208*176", "220*176", "320*208", "320*224",
    "320*240",
};
// Audio-only rows still point at a real item, so their default index 0 is valid and DefaultText
// needs no special case for an empty list.
constexpr std::string_view kS3[] = {"该格式无视频"};
// The keep-original entry is followed by the sizes found at 18 to 27 in kS1, so an index can't be
// carried from one list to the other: "1280*720" is item 2 here and item 19 there. Rows 300 to 309
// start at item 2 or 3, 1280*720 or 1280*1024.
constexpr std::string_view kS4[] = {
    "保持原分辨率", "1024*768", "1280*720", "1280*1024", "1600*1024", "1600*1200", "1920*1080", "1920*1200", "1920*1440",
    "2048*1536", "2560*1600",
};
// 160*120 stands after 176*144, so the items aren't in ascending size and a position can't be
// worked out by comparing sizes. The rows that use this list start at 3 (320*240) or 6 (640*480).
constexpr std::string_view kS5[] = {"128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "640*480"};
// The first six texts equal those of kS5, but from item 6 on the lists differ: {dlS5, 6} in row
// 404 gives "640*480", while {dlS6, 6} in row 407 gives "480*320". Changing a row's list id
// therefore means checking its index too.
constexpr std::string_view kS6[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "480*320", "480*368", "512*384", "640*272",
    "640*353", "640*480",
};
// Appending 720*406 at the end keeps items 0 to 11 equal to kS6. Row 502 uses the extra item 12 as
// its default, together with the 16:9 aspect entry.
constexpr std::string_view kS7[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "480*320", "480*368", "512*384", "640*272",
    "640*353", "640*480", "720*406",
};
// Row 604 starts at the last item, 4 ("720*480"). Shortening the list would put that index outside
// Items, which DefaultText reads without a range check.
constexpr std::string_view kS8[] = {"320*240", "368*208", "480*272", "640*480", "720*480"};
// Extends kS2 at the end with two larger sizes, which leaves default 4 at "176*144" for rows 704
// to 707 and 709 to 713.
constexpr std::string_view kS9[] = {
    "112*96", "128*96", "160*112", "160*120", "176*144", "192*144", "208*176", "220*176", "320*208", "320*224",
    "320*240", "352*288", "480*360",
};
// These are the texts of kS5 plus 1280*720 as item 7, the default of row 802.
constexpr std::string_view kS10[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "640*480", "1280*720",
};
// 480*272 is inserted at item 6, which moves 640*480 from 6 in kS5 to 7 here. Rows 900, 903 and
// 905 accordingly use default 7.
constexpr std::string_view kS11[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "480*272", "640*480", "704*576",
};
// Rows 901 and 902 start at item 0, so the smallest size of this list, 1280*720, is preselected.
constexpr std::string_view kS12[] = {"1280*720", "1440*1080", "1920*1080"};
// There is no keep-original entry, so item 0 is already a real size. Row 904 starts at item 7,
// "1280*720".
constexpr std::string_view kS13[] = {
    "640*480", "704*576", "720*480", "720*576", "800*600", "852*480", "1024*768", "1280*720", "1280*1024",
    "1600*1024", "1600*1200", "1920*1080", "1920*1200", "1920*1440", "2048*1536", "2560*1600",
};
// Row 906 starts at item 2, "1440*1080", not at the largest size.
constexpr std::string_view kS14[] = {"704*576", "1280*720", "1440*1080", "1920*1080"};
// Rows 907 and 909 start at item 8, "1280*720".
constexpr std::string_view kS15[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "640*480", "704*576", "1280*720", "1440*1080",
    "1920*1080",
};
// Differs from kS15 by 480*272 at item 6, which pushes the later items up by one: row 908 needs
// index 9 for the 1280*720 that rows 907 and 909 reach with 8.
constexpr std::string_view kS16[] = {
    "128*96", "176*144", "160*120", "320*240", "352*288", "368*208", "480*272", "640*480", "704*576", "1280*720",
    "1440*1080", "1920*1080",
};
// Has the same length as kS8 but other contents at 0 and 1, so index 1 is 320*240 here and 368*208
// there. Row 1002 relies on the former.
constexpr std::string_view kS17[] = {"160*120", "320*240", "480*272", "640*480", "720*480"};
// Rows 1003 to 1006 start at item 0, "320*240".
constexpr std::string_view kS18[] = {"320*240", "640*480"};
// Equals the first nineteen items of kS1, cut after 1024*768, so indexes 0 to 18 agree in both.
// Row 1100 uses default 4, "320*240".
constexpr std::string_view kS19[] = {
    "保持原分辨率", "128*96", "176*144", "240*176", "320*240", "352*240", "352*288", "384*288", "480*480", "480*576",
    "640*368", "640*480", "704*480", "704*576", "720*480", "720*576", "800*600", "852*480", "1024*768",
};
// Defaults into this list are 2, 3 and 4: 528, 816 and 1200 kbps. The next two lists and kVB5 each
// add one rate in the middle, so the same index can name another rate there.
constexpr std::string_view kVB1[] = {
    "128 kbps", "288 kbps", "528 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps",
};
// 768 kbps is inserted at item 3, the default of rows 101 and 103. With kVB1 the same index would
// give 816 kbps.
constexpr std::string_view kVB2[] = {
    "128 kbps", "288 kbps", "528 kbps", "768 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps",
};
// 1000 kbps is inserted at item 4, the default of rows 102 and 104; in kVB1 item 4 is 1200 kbps.
constexpr std::string_view kVB3[] = {
    "128 kbps", "288 kbps", "528 kbps", "816 kbps", "1000 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps",
};
// Row 109 and rows 700 to 706 start at item 9, "128 kbps".
constexpr std::string_view kVB4[] = {
    "8 kbps", "16 kbps", "24 kbps", "32 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "128 kbps",
    "160 kbps", "192 kbps", "256 kbps", "320 kbps", "384 kbps",
};
// 600 kbps is inserted at item 3 and is the default of row 110.
constexpr std::string_view kVB5[] = {
    "128 kbps", "288 kbps", "528 kbps", "600 kbps", "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps",
};
// The text has no digits, so code that turns a video bitrate text into a number has to allow for
// this list.
constexpr std::string_view kVB6[] = {"无视频"};
// Starts at 816 kbps, so low indexes already mean high rates: rows 300 to 309 use 1 (1200 kbps) or
// 2 (1600 kbps).
constexpr std::string_view kVB7[] = {
    "816 kbps", "1200 kbps", "1600 kbps", "1800 kbps", "2000 kbps", "2500 kbps", "3000 kbps", "4000 kbps",
};
// Rows for one device differ mainly by the index into this list: 401, 402 and 400 use 2, 3 and 4,
// which are 600, 768 and 1000 kbps at the same 320*240 size.
constexpr std::string_view kVB8[] = {
    "192 kbps", "384 kbps", "600 kbps", "768 kbps", "1000 kbps", "1200 kbps", "1500 kbps", "1800 kbps", "2000 kbps",
};
// Items 1 and 3 to 6 match kVB8, but item 2 is 512 kbps here and 600 there. Row 603 uses item 2.
constexpr std::string_view kVB9[] = {
    "216 kbps", "384 kbps", "512 kbps", "768 kbps", "1000 kbps", "1200 kbps", "1500 kbps",
};
// Extends kVB4 at the end, so item 9 stays "128 kbps" for rows 709 to 713. Row 707 uses item 10,
// "160 kbps".
constexpr std::string_view kVB10[] = {
    "8 kbps", "16 kbps", "24 kbps", "32 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "128 kbps",
    "160 kbps", "192 kbps", "256 kbps", "320 kbps", "384 kbps", "512 kbps", "600 kbps",
};
// Item 0 keeps the source rate and is the default of rows 104 and 108. Other rows with this list
// start at 9 (25.00) or 10 (29.97).
constexpr std::string_view kFR1[] = {
    "保持原帧速率", "10.00", "13.00", "15.00", "18.00", "20.00", "23.00", "23.97", "24.00", "25.00", "29.97", "30.00",
};
// These texts are whole numbers without decimals, unlike kFR1, so a comparison by text would not
// match "15" with "15.00". The default in use is item 5, "12".
constexpr std::string_view kFR2[] = {"1", "2", "3", "5", "10", "12", "15"};
constexpr std::string_view kFR3[] = {"无视频"};
// Item 0 is the keep-original entry; rows 300 to 309 start at 2 (29.97) or 3 (30.00).
constexpr std::string_view kFR4[] = {"保持原帧速率", "25.00", "29.97", "30.00"};
// Spells the film rate "23.98" where kFR1 has "23.97", so neither text can be looked up in the
// other list. Defaults in use are 7, 8 and 9: 25.00, 29.97 and 30.00.
constexpr std::string_view kFR5[] = {
    "保持原帧速率", "10.00", "12.00", "15.00", "20.00", "23.98", "24.00", "25.00", "29.97", "30.00",
};
// Has no keep-original entry, so a rate is always chosen; rows 600 to 604 start at item 2,
// "29.97".
constexpr std::string_view kFR6[] = {"15.00", "23.98", "29.97"};
// kFR2 with 25 appended, which leaves the earlier indexes unchanged. Row 707 starts at 6 ("15"),
// rows 709 to 713 at 5 ("12").
constexpr std::string_view kFR7[] = {"1", "2", "3", "5", "10", "12", "15", "25"};
// Defaults in use are 9, 10, 12 and 13: 112, 128, 160 and 192 kbps.
constexpr std::string_view kAB1[] = {
    "16 kbps", "24 kbps", "32 kbps", "40 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "112 kbps",
    "128 kbps", "144 kbps", "160 kbps", "192 kbps", "224 kbps", "256 kbps", "320 kbps",
};
// Rows that use this list start at its last item, 5 ("12 kbps"), and pair it with the single 8000
// Hz rate of kSR2.
constexpr std::string_view kAB2[] = {"5 kbps", "6 kbps", "7 kbps", "8 kbps", "10 kbps", "12 kbps"};
// Some rates have decimals, so an integer conversion would turn 4.75 into 4. Rows 212 and 708
// start at item 4, "7.4 kbps", again with 8000 Hz.
constexpr std::string_view kAB3[] = {
    "4.75 kbps", "5.15 kbps", "5.9 kbps", "6.7 kbps", "7.4 kbps", "7.95 kbps", "10.2 kbps", "12.2 kbps",
};
// The rows that use this list all start at item 2, "128 kbps", with item 3 of kSR3, "48000".
constexpr std::string_view kAB4[] = {"64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps"};
constexpr std::string_view kAB5[] = {
    "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "112 kbps", "116 kbps", "128 kbps",
};
// 32 kbps is put in front of the kAB5 items, so each of those moves up by one. Default 0 therefore
// means 32 kbps in rows 709 to 713 but 48 kbps in rows with kAB5.
constexpr std::string_view kAB6[] = {
    "32 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "112 kbps", "116 kbps", "128 kbps",
};
// Index 4 is 44100 here and 32000 in kSR4, which has 8000 in front. The two lists can't be
// exchanged without correcting the default.
constexpr std::string_view kSR1[] = {"11025", "16000", "22050", "32000", "44100", "48000"};
constexpr std::string_view kSR2[] = {"8000"};
constexpr std::string_view kSR3[] = {"22050", "32000", "44100", "48000"};
constexpr std::string_view kSR4[] = {"8000", "11025", "16000", "22050", "32000", "44100", "48000"};
// Rows 1200 to 1203 start at item 1, "22050".
constexpr std::string_view kSR5[] = {"11025", "22050", "44100"};
// Apart from rows 411 and 502, which start at item 2 (16:9), rows with this list start at item 0
// and keep the source aspect.
constexpr std::string_view kAS1[] = {"保持原视频模式", "普通视频4:3模式", "宽屏视频16:9模式", "宽屏视频37:20模式", "宽屏视频47:20模式"};
// Used by row 109, whose other five choices equal those of row 700; the aspect list is the
// difference between the two.
constexpr std::string_view kAS2[] = {"保持原视频模式", "普通视频4:3模式"};
constexpr std::string_view kAS3[] = {"无视频"};

// TDialogListId is used directly as the index, so the entries must stand in enum order: dlVB1 has
// the value 19 and must find "VB1" at position 19. The compiler rejects surplus entries but not
// swapped ones, and it would fill missing ones at the end with empty names and spans. A new list
// thus needs its array, its enum value and its entry here at matching places.
constexpr std::array<TDialogChoiceList, DialogListCount> kLists = {{
    {"S1", TParamCombo::Size, kS1},
    {"S2", TParamCombo::Size, kS2},
    {"S3", TParamCombo::Size, kS3},
    {"S4", TParamCombo::Size, kS4},
    {"S5", TParamCombo::Size, kS5},
    {"S6", TParamCombo::Size, kS6},
    {"S7", TParamCombo::Size, kS7},
    {"S8", TParamCombo::Size, kS8},
    {"S9", TParamCombo::Size, kS9},
    {"S10", TParamCombo::Size, kS10},
    {"S11", TParamCombo::Size, kS11},
    {"S12", TParamCombo::Size, kS12},
    {"S13", TParamCombo::Size, kS13},
    {"S14", TParamCombo::Size, kS14},
    {"S15", TParamCombo::Size, kS15},
    {"S16", TParamCombo::Size, kS16},
    {"S17", TParamCombo::Size, kS17},
    {"S18", TParamCombo::Size, kS18},
    {"S19", TParamCombo::Size, kS19},
    {"VB1", TParamCombo::VideoBitrate, kVB1},
    {"VB2", TParamCombo::VideoBitrate, kVB2},
    {"VB3", TParamCombo::VideoBitrate, kVB3},
    {"VB4", TParamCombo::VideoBitrate, kVB4},
    {"VB5", TParamCombo::VideoBitrate, kVB5},
    {"VB6", TParamCombo::VideoBitrate, kVB6},
    {"VB7", TParamCombo::VideoBitrate, kVB7},
    {"VB8", TParamCombo::VideoBitrate, kVB8},
    {"VB9", TParamCombo::VideoBitrate, kVB9},
    {"VB10", TParamCombo::VideoBitrate, kVB10},
    {"FR1", TParamCombo::FrameRate, kFR1},
    {"FR2", TParamCombo::FrameRate, kFR2},
    {"FR3", TParamCombo::FrameRate, kFR3},
    {"FR4", TParamCombo::FrameRate, kFR4},
    {"FR5", TParamCombo::FrameRate, kFR5},
    {"FR6", TParamCombo::FrameRate, kFR6},
    {"FR7", TParamCombo::FrameRate, kFR7},
    {"AB1", TParamCombo::AudioBitrate, kAB1},
    {"AB2", TParamCombo::AudioBitrate, kAB2},
    {"AB3", TParamCombo::AudioBitrate, kAB3},
    {"AB4", TParamCombo::AudioBitrate, kAB4},
    {"AB5", TParamCombo::AudioBitrate, kAB5},
    {"AB6", TParamCombo::AudioBitrate, kAB6},
    {"SR1", TParamCombo::SampleRate, kSR1},
    {"SR2", TParamCombo::SampleRate, kSR2},
    {"SR3", TParamCombo::SampleRate, kSR3},
    {"SR4", TParamCombo::SampleRate, kSR4},
    {"SR5", TParamCombo::SampleRate, kSR5},
    {"AS1", TParamCombo::Aspect, kAS1},
    {"AS2", TParamCombo::Aspect, kAS2},
    {"AS3", TParamCombo::Aspect, kAS3},
}};

// code, size, video bitrate, frame rate, audio bitrate, sample rate, aspect, audio-only
constexpr TDialogChoiceRow kRows[] = {
    {100, {dlS1, 0}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {101, {dlS1, 0}, {dlVB2, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {102, {dlS1, 0}, {dlVB3, 4}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {103, {dlS1, 0}, {dlVB2, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {104, {dlS1, 0}, {dlVB3, 4}, {dlFR1, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {105, {dlS1, 0}, {dlVB1, 4}, {dlFR1, 10}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {106, {dlS1, 4}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {107, {dlS1, 0}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {108, {dlS1, 0}, {dlVB1, 3}, {dlFR1, 0}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {109, {dlS2, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB2, 5}, {dlSR2, 0}, {dlAS2, 0}, false},
    {110, {dlS1, 0}, {dlVB5, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {111, {dlS1, 12}, {dlVB1, 4}, {dlFR1, 10}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {112, {dlS1, 8}, {dlVB1, 2}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {113, {dlS1, 4}, {dlVB1, 2}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {114, {dlS1, 4}, {dlVB1, 2}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {200, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {201, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {202, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 13}, {dlSR1, 5}, {dlAS3, 0}, true},
    {203, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 5}, {dlAS3, 0}, true},
    {204, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 9}, {dlSR1, 4}, {dlAS3, 0}, true},
    {205, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {206, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 9}, {dlSR1, 4}, {dlAS3, 0}, true},
    {207, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {208, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {209, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR1, 4}, {dlAS3, 0}, true},
    {210, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 13}, {dlSR1, 5}, {dlAS3, 0}, true},
    {211, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 12}, {dlSR1, 5}, {dlAS3, 0}, true},
    {212, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB3, 4}, {dlSR2, 0}, {dlAS3, 0}, true},
    {300, {dlS4, 2}, {dlVB7, 2}, {dlFR4, 2}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {301, {dlS4, 2}, {dlVB7, 1}, {dlFR4, 3}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {302, {dlS4, 2}, {dlVB7, 1}, {dlFR4, 2}, {dlAB1, 13}, {dlSR1, 5}, {dlAS1, 0}, false},
    {303, {dlS4, 3}, {dlVB7, 2}, {dlFR4, 3}, {dlAB1, 13}, {dlSR1, 5}, {dlAS1, 0}, false},
    {304, {dlS4, 3}, {dlVB7, 2}, {dlFR4, 2}, {dlAB1, 12}, {dlSR1, 5}, {dlAS1, 0}, false},
    {305, {dlS4, 3}, {dlVB7, 1}, {dlFR4, 2}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {306, {dlS4, 3}, {dlVB7, 2}, {dlFR4, 2}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {307, {dlS4, 2}, {dlVB7, 1}, {dlFR4, 2}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {308, {dlS4, 3}, {dlVB7, 2}, {dlFR4, 2}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {309, {dlS4, 3}, {dlVB7, 2}, {dlFR4, 3}, {dlAB1, 10}, {dlSR1, 5}, {dlAS1, 0}, false},
    {400, {dlS5, 3}, {dlVB8, 4}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {401, {dlS5, 3}, {dlVB8, 2}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {402, {dlS5, 3}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {403, {dlS5, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {404, {dlS5, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {405, {dlS5, 6}, {dlVB8, 5}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {406, {dlS5, 6}, {dlVB8, 2}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {407, {dlS6, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {408, {dlS6, 11}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {409, {dlS6, 11}, {dlVB8, 5}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {410, {dlS6, 11}, {dlVB8, 2}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {411, {dlS6, 9}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 2}, false},
    {412, {dlS6, 3}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {413, {dlS6, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {500, {dlS6, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {501, {dlS6, 11}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {502, {dlS7, 12}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 2}, false},
    {503, {dlS7, 11}, {dlVB8, 5}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {504, {dlS7, 3}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {505, {dlS7, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {600, {dlS8, 0}, {dlVB9, 3}, {dlFR6, 2}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {601, {dlS8, 1}, {dlVB9, 4}, {dlFR6, 2}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {602, {dlS8, 1}, {dlVB9, 5}, {dlFR6, 2}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {603, {dlS8, 1}, {dlVB9, 2}, {dlFR6, 2}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {604, {dlS8, 4}, {dlVB9, 4}, {dlFR6, 2}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {700, {dlS2, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB2, 5}, {dlSR2, 0}, {dlAS1, 0}, false},
    {701, {dlS2, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB5, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {702, {dlS2, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB2, 5}, {dlSR2, 0}, {dlAS1, 0}, false},
    {703, {dlS2, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB5, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {704, {dlS9, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB2, 5}, {dlSR2, 0}, {dlAS1, 0}, false},
    {705, {dlS9, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB5, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {706, {dlS9, 4}, {dlVB4, 9}, {dlFR2, 5}, {dlAB5, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {707, {dlS9, 4}, {dlVB10, 10}, {dlFR7, 6}, {dlAB5, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {708, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB3, 4}, {dlSR2, 0}, {dlAS3, 0}, true},
    {709, {dlS9, 4}, {dlVB10, 9}, {dlFR7, 5}, {dlAB6, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {710, {dlS9, 4}, {dlVB10, 9}, {dlFR7, 5}, {dlAB6, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {711, {dlS9, 4}, {dlVB10, 9}, {dlFR7, 5}, {dlAB6, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {712, {dlS9, 4}, {dlVB10, 9}, {dlFR7, 5}, {dlAB6, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {713, {dlS9, 4}, {dlVB10, 9}, {dlFR7, 5}, {dlAB6, 0}, {dlSR4, 4}, {dlAS1, 0}, false},
    {800, {dlS5, 3}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {801, {dlS5, 6}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {802, {dlS10, 7}, {dlVB8, 6}, {dlFR5, 8}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {803, {dlS5, 6}, {dlVB8, 7}, {dlFR5, 8}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {804, {dlS5, 6}, {dlVB8, 2}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {900, {dlS11, 7}, {dlVB8, 5}, {dlFR5, 8}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {901, {dlS12, 0}, {dlVB8, 5}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {902, {dlS12, 0}, {dlVB8, 5}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {903, {dlS11, 7}, {dlVB8, 4}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {904, {dlS13, 7}, {dlVB8, 5}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {905, {dlS11, 7}, {dlVB8, 5}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {906, {dlS14, 2}, {dlVB8, 7}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {907, {dlS15, 8}, {dlVB8, 7}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {908, {dlS16, 9}, {dlVB8, 5}, {dlFR5, 8}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {909, {dlS15, 8}, {dlVB8, 7}, {dlFR5, 9}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1000, {dlS17, 2}, {dlVB8, 4}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1001, {dlS17, 4}, {dlVB8, 4}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1002, {dlS17, 1}, {dlVB8, 2}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1003, {dlS18, 0}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1004, {dlS18, 0}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1005, {dlS18, 0}, {dlVB8, 5}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1006, {dlS18, 0}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1007, {dlS17, 3}, {dlVB8, 3}, {dlFR5, 7}, {dlAB4, 2}, {dlSR3, 3}, {dlAS1, 0}, false},
    {1100, {dlS19, 4}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {1101, {dlS1, 0}, {dlVB1, 4}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {1102, {dlS1, 0}, {dlVB1, 4}, {dlFR1, 9}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {1103, {dlS1, 0}, {dlVB1, 4}, {dlFR1, 10}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {1104, {dlS1, 0}, {dlVB1, 4}, {dlFR1, 10}, {dlAB1, 10}, {dlSR1, 4}, {dlAS1, 0}, false},
    {1200, {dlS1, 0}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR5, 1}, {dlAS1, 0}, false},
    {1201, {dlS1, 0}, {dlVB1, 3}, {dlFR1, 9}, {dlAB1, 10}, {dlSR5, 1}, {dlAS1, 0}, false},
    {1202, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR5, 1}, {dlAS3, 0}, true},
    {1203, {dlS3, 0}, {dlVB6, 0}, {dlFR3, 0}, {dlAB1, 10}, {dlSR5, 1}, {dlAS3, 0}, true},
};

}  // namespace

// The span refers to static constant storage, so it can be kept for the whole run of the program.
std::span<const TDialogChoiceList> DialogChoiceLists() { return kLists; }

// Direct indexing without a range check: AId must be a list id below DialogListCount, which is
// itself a count and not a list.
const TDialogChoiceList& DialogChoiceList(TDialogListId AId) { return kLists[static_cast<std::size_t>(AId)]; }

// Lets callers loop over the combos and treat the row's six named fields alike.
const TDialogChoice& TDialogChoiceRow::Of(TParamCombo ACombo) const {
  // The six choices share one type, so the compiler can't notice two arguments in the wrong order;
  // a swap would give a combo another combo's list.
  return catalogue::OfCombo(ACombo, Size, VideoBitrate, FrameRate, AudioBitrate, SampleRate, Aspect);
}

// The length comes from the array itself, so a new row is included without changing a count.
// Insert it at its place by code to keep the ascending order.
std::span<const TDialogChoiceRow> DialogChoiceRows() { return kRows; }

// The result points into the constant table: callers don't own or free it, and must test for
// nullptr before using Of or a field.
const TDialogChoiceRow* FindDialogChoices(int ACode) {
  // Searches by the Code field, not by position, since codes have gaps: 114 is followed by 200.
  return catalogue::FindByCode(DialogChoiceRows(), ACode);
}

}  // namespace settings_dialog
