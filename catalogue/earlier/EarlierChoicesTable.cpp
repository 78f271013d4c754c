// Constant tables of the earlier catalogue's 53 parameter choice lists and of the choices of its 147
// presets, one row per earlier preset code. Item order is part of a list: several resolution lists hold
// "176*144" before "160*120" on purpose.
#include "catalogue/earlier/EarlierChoices.h"

namespace catalogue::earlier {
namespace {

using namespace std::string_view_literals;

// VideoOff() compares the list id and not the text, so choosing this list is what makes a preset
// audio-only. Under the rules of ParameterTexts.h the text reads as an empty size.
constexpr std::string_view ER0[] = {
    "该格式无视频"sv,
};
// Item 0 keeps the source's size and reads as an empty frame size. Preset rows count from it: 4 is
// "320*240", 8 "480*480", 11 "640*480", 12 "704*480" and 19 "1280*720", so an item inserted in the
// middle would silently move those defaults. With 28 items this is the longest list, still within
// the two digits of a parameter index.
constexpr std::string_view ER1[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv,
    "1920*1080"sv, "1920*1200"sv, "1920*1440"sv, "2048*1536"sv, "2560*1600"sv,
};
// There is no item for keeping the source's size, so a preset with this list always names a size.
// Its users, 109 and 700 to 703, stand at position 4, "176*144".
constexpr std::string_view ER2[] = {
    "112*96"sv, "128*96"sv, "160*112"sv, "160*120"sv, "176*144"sv, "192*144"sv, "208*176"sv, "220*176"sv,
    "320*208"sv, "320*224"sv, "320*240"sv,
};
// Offers large sizes besides the item that keeps the source's. Defaults are position 2,
// "1280*720", or 3, "1280*1024"; the same numbers in ER1 mean "176*144" and "240*176", so a row's
// list and position must change together.
constexpr std::string_view ER3[] = {
    "保持原分辨率"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv,
    "1920*1200"sv, "1920*1440"sv, "2048*1536"sv, "2560*1600"sv,
};
// "176*144" is position 1 and "160*120" position 2, so sorting the items by size would swap them.
// The presets using the list start at 3, "320*240", or 6, "640*480".
constexpr std::string_view ER4[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "640*480"sv,
};
// Starts with the first six items of ER4, then puts five sizes in front of "640*480", which moves
// from position 6 to 11. Position 6 is "480*320" here, the default of 407, 413 and 500.
constexpr std::string_view ER5[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv, "480*368"sv,
    "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv,
};
// ER5 with "720*406" appended at position 12, so the positions of ER5 keep their meaning. Preset
// 502 selects the new item together with the 16:9 aspect.
constexpr std::string_view ER6[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv, "480*368"sv,
    "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "720*406"sv,
};
// Presets 600 to 604 share this list and start at 0, "320*240", 1, "368*208", or 4, "720*480".
constexpr std::string_view ER7[] = {
    "320*240"sv, "368*208"sv, "480*272"sv, "640*480"sv, "720*480"sv,
};
// ER2 with two larger sizes appended, so position 4 is "176*144" in both lists. The presets from
// 704 to 713 use it, except the audio-only 708.
constexpr std::string_view ER8[] = {
    "112*96"sv, "128*96"sv, "160*112"sv, "160*120"sv, "176*144"sv, "192*144"sv, "208*176"sv, "220*176"sv,
    "320*208"sv, "320*224"sv, "320*240"sv, "352*288"sv, "480*360"sv,
};
// ER4 plus "1280*720" at position 7, which is the default of 802, the one preset with this list.
constexpr std::string_view ER9[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "640*480"sv, "1280*720"sv,
};
// "480*272" at position 6 pushes "640*480" to 7, the default of 900, 903 and 905. In ER4 position
// 6 is still "640*480".
constexpr std::string_view ER10[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*272"sv, "640*480"sv,
    "704*576"sv,
};
// Presets 901 and 902 start at position 0, which is a real size here, "1280*720", and not the item
// that keeps the source's.
constexpr std::string_view ER11[] = {
    "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// Follows ER1 from "640*480" upwards but without "704*480", so positions cannot be converted by
// subtracting a fixed offset. Preset 904 selects 7, "1280*720", which is 19 in ER1.
constexpr std::string_view ER12[] = {
    "640*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv,
    "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "1920*1440"sv, "2048*1536"sv,
    "2560*1600"sv,
};
// Preset 906 starts at position 2, "1440*1080".
constexpr std::string_view ER13[] = {
    "704*576"sv, "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// ER4 followed by four larger sizes. Presets 907 and 909 select position 8, "1280*720".
constexpr std::string_view ER14[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "640*480"sv, "704*576"sv,
    "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// ER14 with "480*272" inserted at position 6, so each size from "640*480" on stands one place
// later. "1280*720" is therefore 9 in the row of 908 but 8 in those of 907 and 909.
constexpr std::string_view ER15[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*272"sv, "640*480"sv,
    "704*576"sv, "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// Here "160*120" comes first and "176*144" is absent. Presets 1000, 1001, 1002 and 1007 start at
// 2, 4, 1 and 3, that is "480*272", "720*480", "320*240" and "640*480".
constexpr std::string_view ER16[] = {
    "160*120"sv, "320*240"sv, "480*272"sv, "640*480"sv, "720*480"sv,
};
// Presets 1003 to 1006 start at position 0, "320*240".
constexpr std::string_view ER17[] = {
    "320*240"sv, "640*480"sv,
};
// The first 19 items of ER1, cut off after "1024*768", so a position means the same size in both
// lists. An item added to the front part of one breaks that match. Preset 1100 uses position 4,
// "320*240".
constexpr std::string_view ER18[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv,
};
// "960*540" occurs in no other list of this table. Presets 1300 to 1305 start at 0, "640*480", or
// 2, "720*576".
constexpr std::string_view ER19[] = {
    "640*480"sv, "720*480"sv, "720*576"sv, "960*540"sv, "1024*768"sv, "1280*720"sv,
};
// The same text serves the frame rate and aspect lists, but under the rules of ParameterTexts.h it
// reads as -1000 here and as an empty text there.
constexpr std::string_view EV0[] = {
    "无视频"sv,
};
// The common defaults are position 3, "816 kbps", and 4, "1200 kbps". The text rules read the
// number before "kbps" times 1000, so 816 becomes 816000.
constexpr std::string_view EV1[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv,
};
// EV1 with "768 kbps" inserted at position 3. Presets 101, 103 and 1403 select that item; with EV1
// the same position would give "816 kbps".
constexpr std::string_view EV2[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// EV1 with "1000 kbps" inserted at position 4. Preset 102 selects it, while 1402 stays on position
// 3, "816 kbps", which both lists share.
constexpr std::string_view EV3[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// Low rates for small pictures: the presets using this list also take ER2 or ER8 and start at
// "176*144". Their default rate is position 9, "128 kbps".
constexpr std::string_view EV4[] = {
    "8 kbps"sv, "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv, "256 kbps"sv, "320 kbps"sv, "384 kbps"sv,
};
// EV1 with "600 kbps" inserted at position 3, the item that every preset using this list selects,
// such as 110 and 1406.
constexpr std::string_view EV5[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// Starts at "816 kbps" and goes up to "4000 kbps", the highest rate of the video bitrate lists.
// Defaults are 1, "1200 kbps", and 2, "1600 kbps".
constexpr std::string_view EV6[] = {
    "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
    "4000 kbps"sv,
};
// Shared by most presets from 400 to 1007 and by 1300 to 1305. Defaults run from position 2, "600
// kbps", to 7, "1800 kbps"; position 3 is "768 kbps".
constexpr std::string_view EV7[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// Close to EV7, but "512 kbps" takes the place of "600 kbps" at position 2. Preset 603 selects
// that item, and 600 selects 3, "768 kbps".
constexpr std::string_view EV8[] = {
    "216 kbps"sv, "384 kbps"sv, "512 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
};
// EV4 with "512 kbps" and "600 kbps" appended, so shared positions keep their rates: 709 to 713
// use 9, "128 kbps", and 707 uses 10, "160 kbps".
constexpr std::string_view EV9[] = {
    "8 kbps"sv, "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv, "256 kbps"sv, "320 kbps"sv, "384 kbps"sv, "512 kbps"sv,
    "600 kbps"sv,
};
// Position 0 is the only item, so an audio-only row must carry index 0 here; DefaultText() indexes
// the items with whatever the row holds.
constexpr std::string_view EF0[] = {
    "无视频"sv,
};
// Item 0 keeps the source's rate and is the default of 104 and 108. Other rows use 5, "20.00", 9,
// "25.00", or 10, "29.97".
constexpr std::string_view EF1[] = {
    "保持原帧速率"sv, "10.00"sv, "13.00"sv, "15.00"sv, "18.00"sv, "20.00"sv, "23.00"sv, "23.97"sv, "24.00"sv, "25.00"sv,
    "29.97"sv, "30.00"sv,
};
// These rates are whole numbers without decimals, and the text rules pass them on as written:
// position 5 gives "12", not "12.00".
constexpr std::string_view EF2[] = {
    "1"sv, "2"sv, "3"sv, "5"sv, "10"sv, "12"sv, "15"sv,
};
// Position 2 is "29.97" and 3 is "30.00", the two defaults in use. Position 0 keeps the source's
// rate and is no preset's default.
constexpr std::string_view EF3[] = {
    "保持原帧速率"sv, "25.00"sv, "29.97"sv, "30.00"sv,
};
// Writes "23.98" where EF1 has "23.97". The text itself becomes the setting, so the two lists
// produce different values. Defaults are 7, "25.00", 8, "29.97", and 9, "30.00".
constexpr std::string_view EF4[] = {
    "保持原帧速率"sv, "10.00"sv, "12.00"sv, "15.00"sv, "20.00"sv, "23.98"sv, "24.00"sv, "25.00"sv, "29.97"sv, "30.00"sv,
};
// Used by 600 to 604, which all start at position 2, "29.97". The source's rate cannot be kept
// with this list.
constexpr std::string_view EF5[] = {
    "15.00"sv, "23.98"sv, "29.97"sv,
};
// EF2 with "25" appended at position 7. Preset 707 selects 6, "15", and 709 to 713 select 5, "12".
constexpr std::string_view EF6[] = {
    "1"sv, "2"sv, "3"sv, "5"sv, "10"sv, "12"sv, "15"sv, "25"sv,
};
// Resembles EF4 without the rates from "10.00" to "20.00". Presets 1300 to 1305 start at position
// 5, "30.00".
constexpr std::string_view EF7[] = {
    "保持原帧速率"sv, "23.98"sv, "24.00"sv, "25.00"sv, "29.97"sv, "30.00"sv,
};
// Reads as an empty aspect, the same value as the item of EA1 and EA2 that keeps the source's
// mode.
constexpr std::string_view EA0[] = {
    "无视频"sv,
};
// These texts are matched as a whole when read back: position 2 gives "16:9", but a reworded item
// would fall outside the rules and leave the aspect field unchanged. Presets 411 and 502 start at
// position 2; the other users of this list start at 0.
constexpr std::string_view EA1[] = {
    "保持原视频模式"sv, "普通视频4:3模式"sv, "宽屏视频16:9模式"sv, "宽屏视频37:20模式"sv, "宽屏视频47:20模式"sv,
};
// The first two items of EA1, without the widescreen ones. Preset 109 uses it, although 700 to 703
// pair the same size list with the full EA1.
constexpr std::string_view EA2[] = {
    "保持原视频模式"sv, "普通视频4:3模式"sv,
};
// Position 10, "128 kbps", is the usual default; others are 8, "96 kbps", 9, "112 kbps", 12, "160
// kbps", and 13, "192 kbps".
constexpr std::string_view EB1[] = {
    "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "40 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "112 kbps"sv, "128 kbps"sv, "144 kbps"sv, "160 kbps"sv, "192 kbps"sv, "224 kbps"sv, "256 kbps"sv,
    "320 kbps"sv,
};
// Belongs to preset 109, which starts at position 5: "12 kbps" reads as 12000. The steps are not
// even, as 9 and 11 are absent.
constexpr std::string_view EB2[] = {
    "5 kbps"sv, "6 kbps"sv, "7 kbps"sv, "8 kbps"sv, "10 kbps"sv, "12 kbps"sv,
};
// Decimal rates, read exactly: position 4, "7.4 kbps", gives 7400, and 6, "10.2 kbps", gives
// 10200. Each preset with this list also takes ES2, so its sample rate is fixed at "8000".
constexpr std::string_view EB3[] = {
    "4.75 kbps"sv, "5.15 kbps"sv, "5.9 kbps"sv, "6.7 kbps"sv, "7.4 kbps"sv, "7.95 kbps"sv, "10.2 kbps"sv,
    "12.2 kbps"sv,
};
// Position 2, "128 kbps", is the default of all its presets but 1303, which starts at 3, "160
// kbps".
constexpr std::string_view EB4[] = {
    "64 kbps"sv, "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv,
};
// Presets 701, 703 and 705 to 707 start at position 0, the lowest rate, "48 kbps".
constexpr std::string_view EB5[] = {
    "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv, "96 kbps"sv, "112 kbps"sv, "116 kbps"sv, "128 kbps"sv,
};
// EB5 with "32 kbps" put in front, which moves each shared rate up by one: "48 kbps" is 0 there
// and 1 here. Presets 709 to 713 start at the new item.
constexpr std::string_view EB6[] = {
    "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv, "96 kbps"sv, "112 kbps"sv, "116 kbps"sv,
    "128 kbps"sv,
};
// Defaults are 3, "32000", 4, "44100", and 5, "48000". The texts carry no unit, because they go
// into the settings as they stand.
constexpr std::string_view ES1[] = {
    "11025"sv, "16000"sv, "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
// A single real rate, unlike the one-item lists without video, so position 0 still reads as
// "8000".
constexpr std::string_view ES2[] = {
    "8000"sv,
};
// Every preset with this list starts at position 3, "48000". In ES1 the same position would be
// "32000".
constexpr std::string_view ES3[] = {
    "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
// ES1 with "8000" put in front, so "32000" is position 4 here and 3 there. All its presets start
// at 4.
constexpr std::string_view ES4[] = {
    "8000"sv, "11025"sv, "16000"sv, "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
// Used by 1200 to 1203 and 1500 to 1506, audio-only ones included, all starting at position 1,
// "22050".
constexpr std::string_view ES5[] = {
    "11025"sv, "22050"sv, "44100"sv,
};
// "24000" stands in no other sample rate list and is the default of 1304. The neighbouring presets
// start at 2, "32000", 3, "44100", or 4, "48000".
constexpr std::string_view ES6[] = {
    "22050"sv, "24000"sv, "32000"sv, "44100"sv, "48000"sv,
};

// ChoiceList uses the enum value as the index into this array, so the rows must follow
// TChoiceListId exactly. With 20 resolution lists first, clEV0 is 20, and clEF0, clEA0, clEB1 and
// clES1 are 30, 38, 41 and 47. A new list therefore needs its enum constant and its row at the
// same place. The compiler rejects surplus rows but does not notice two swapped ones: the presets
// would then show another list's items, and a default position could fall past the end of a
// shorter list.
constexpr TChoiceList Lists[ChoiceListCount] = {
    {"ER0", TParamCombo::Size, ER0},
    {"ER1", TParamCombo::Size, ER1},
    {"ER2", TParamCombo::Size, ER2},
    {"ER3", TParamCombo::Size, ER3},
    {"ER4", TParamCombo::Size, ER4},
    {"ER5", TParamCombo::Size, ER5},
    {"ER6", TParamCombo::Size, ER6},
    {"ER7", TParamCombo::Size, ER7},
    {"ER8", TParamCombo::Size, ER8},
    {"ER9", TParamCombo::Size, ER9},
    {"ER10", TParamCombo::Size, ER10},
    {"ER11", TParamCombo::Size, ER11},
    {"ER12", TParamCombo::Size, ER12},
    {"ER13", TParamCombo::Size, ER13},
    {"ER14", TParamCombo::Size, ER14},
    {"ER15", TParamCombo::Size, ER15},
    {"ER16", TParamCombo::Size, ER16},
    {"ER17", TParamCombo::Size, ER17},
    {"ER18", TParamCombo::Size, ER18},
    {"ER19", TParamCombo::Size, ER19},
    {"EV0", TParamCombo::VideoBitrate, EV0},
    {"EV1", TParamCombo::VideoBitrate, EV1},
    {"EV2", TParamCombo::VideoBitrate, EV2},
    {"EV3", TParamCombo::VideoBitrate, EV3},
    {"EV4", TParamCombo::VideoBitrate, EV4},
    {"EV5", TParamCombo::VideoBitrate, EV5},
    {"EV6", TParamCombo::VideoBitrate, EV6},
    {"EV7", TParamCombo::VideoBitrate, EV7},
    {"EV8", TParamCombo::VideoBitrate, EV8},
    {"EV9", TParamCombo::VideoBitrate, EV9},
    {"EF0", TParamCombo::FrameRate, EF0},
    {"EF1", TParamCombo::FrameRate, EF1},
    {"EF2", TParamCombo::FrameRate, EF2},
    {"EF3", TParamCombo::FrameRate, EF3},
    {"EF4", TParamCombo::FrameRate, EF4},
    {"EF5", TParamCombo::FrameRate, EF5},
    {"EF6", TParamCombo::FrameRate, EF6},
    {"EF7", TParamCombo::FrameRate, EF7},
    {"EA0", TParamCombo::Aspect, EA0},
    {"EA1", TParamCombo::Aspect, EA1},
    {"EA2", TParamCombo::Aspect, EA2},
    {"EB1", TParamCombo::AudioBitrate, EB1},
    {"EB2", TParamCombo::AudioBitrate, EB2},
    {"EB3", TParamCombo::AudioBitrate, EB3},
    {"EB4", TParamCombo::AudioBitrate, EB4},
    {"EB5", TParamCombo::AudioBitrate, EB5},
    {"EB6", TParamCombo::AudioBitrate, EB6},
    {"ES1", TParamCombo::SampleRate, ES1},
    {"ES2", TParamCombo::SampleRate, ES2},
    {"ES3", TParamCombo::SampleRate, ES3},
    {"ES4", TParamCombo::SampleRate, ES4},
    {"ES5", TParamCombo::SampleRate, ES5},
    {"ES6", TParamCombo::SampleRate, ES6},
};

// code, resolution, video bitrate, frame rate, audio bitrate, sample rate, aspect: {list, default position}
constexpr TPresetChoices Table[] = {
    // category 0
    {100, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {101, {clER1, 0}, {clEV2, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {102, {clER1, 0}, {clEV3, 4}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {103, {clER1, 0}, {clEV2, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {104, {clER1, 0}, {clEV3, 4}, {clEF1, 0}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {105, {clER1, 0}, {clEV1, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {106, {clER1, 4}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {107, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {108, {clER1, 0}, {clEV1, 3}, {clEF1, 0}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {109, {clER2, 4}, {clEV4, 9}, {clEF2, 5}, {clEB2, 5}, {clES2, 0}, {clEA2, 0}},
    {110, {clER1, 0}, {clEV5, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {111, {clER1, 12}, {clEV1, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {112, {clER1, 8}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {113, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {114, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    // category 1
    {200, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {201, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {202, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 13}, {clES1, 5}, {clEA0, 0}},
    {203, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 5}, {clEA0, 0}},
    {204, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 9}, {clES1, 4}, {clEA0, 0}},
    {205, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {206, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 9}, {clES1, 4}, {clEA0, 0}},
    {207, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {208, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {209, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES1, 4}, {clEA0, 0}},
    {210, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 13}, {clES1, 5}, {clEA0, 0}},
    {211, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 12}, {clES1, 5}, {clEA0, 0}},
    {212, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB3, 4}, {clES2, 0}, {clEA0, 0}},
    // category 2
    {300, {clER3, 2}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {301, {clER3, 2}, {clEV6, 1}, {clEF3, 3}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {302, {clER3, 2}, {clEV6, 1}, {clEF3, 2}, {clEB1, 13}, {clES1, 5}, {clEA1, 0}},
    {303, {clER3, 3}, {clEV6, 2}, {clEF3, 3}, {clEB1, 13}, {clES1, 5}, {clEA1, 0}},
    {304, {clER3, 3}, {clEV6, 2}, {clEF3, 2}, {clEB1, 12}, {clES1, 5}, {clEA1, 0}},
    {305, {clER3, 3}, {clEV6, 1}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {306, {clER3, 3}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {307, {clER3, 2}, {clEV6, 1}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {308, {clER3, 3}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {309, {clER3, 3}, {clEV6, 2}, {clEF3, 3}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    // category 3
    {400, {clER4, 3}, {clEV7, 4}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {401, {clER4, 3}, {clEV7, 2}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {402, {clER4, 3}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {403, {clER4, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {404, {clER4, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {405, {clER4, 6}, {clEV7, 5}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {406, {clER4, 6}, {clEV7, 2}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {407, {clER5, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {408, {clER5, 11}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {409, {clER5, 11}, {clEV7, 5}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {410, {clER5, 11}, {clEV7, 2}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {411, {clER5, 9}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 2}},
    {412, {clER5, 3}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {413, {clER5, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 4
    {500, {clER5, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {501, {clER5, 11}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {502, {clER6, 12}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 2}},
    {503, {clER6, 11}, {clEV7, 5}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {504, {clER6, 3}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {505, {clER6, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 5
    {600, {clER7, 0}, {clEV8, 3}, {clEF5, 2}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {601, {clER7, 1}, {clEV8, 4}, {clEF5, 2}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {602, {clER7, 1}, {clEV8, 5}, {clEF5, 2}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {603, {clER7, 1}, {clEV8, 2}, {clEF5, 2}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {604, {clER7, 4}, {clEV8, 4}, {clEF5, 2}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 6
    {700, {clER2, 4}, {clEV4, 9}, {clEF2, 5}, {clEB3, 4}, {clES2, 0}, {clEA1, 0}},
    {701, {clER2, 4}, {clEV4, 9}, {clEF2, 5}, {clEB5, 0}, {clES4, 4}, {clEA1, 0}},
    {702, {clER2, 4}, {clEV4, 9}, {clEF2, 5}, {clEB3, 6}, {clES2, 0}, {clEA1, 0}},
    {703, {clER2, 4}, {clEV4, 9}, {clEF2, 5}, {clEB5, 0}, {clES4, 4}, {clEA1, 0}},
    {704, {clER8, 4}, {clEV4, 9}, {clEF2, 5}, {clEB3, 4}, {clES2, 0}, {clEA1, 0}},
    {705, {clER8, 4}, {clEV4, 9}, {clEF2, 5}, {clEB5, 0}, {clES4, 4}, {clEA1, 0}},
    {706, {clER8, 4}, {clEV4, 9}, {clEF2, 5}, {clEB5, 0}, {clES4, 4}, {clEA1, 0}},
    {707, {clER8, 4}, {clEV9, 10}, {clEF6, 6}, {clEB5, 0}, {clES4, 4}, {clEA1, 0}},
    {708, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB3, 4}, {clES2, 0}, {clEA0, 0}},
    {709, {clER8, 4}, {clEV9, 9}, {clEF6, 5}, {clEB6, 0}, {clES4, 4}, {clEA1, 0}},
    {710, {clER8, 4}, {clEV9, 9}, {clEF6, 5}, {clEB6, 0}, {clES4, 4}, {clEA1, 0}},
    {711, {clER8, 4}, {clEV9, 9}, {clEF6, 5}, {clEB6, 0}, {clES4, 4}, {clEA1, 0}},
    {712, {clER8, 4}, {clEV9, 9}, {clEF6, 5}, {clEB6, 0}, {clES4, 4}, {clEA1, 0}},
    {713, {clER8, 4}, {clEV9, 9}, {clEF6, 5}, {clEB6, 0}, {clES4, 4}, {clEA1, 0}},
    // category 7
    {800, {clER4, 3}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {801, {clER4, 6}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {802, {clER9, 7}, {clEV7, 6}, {clEF4, 8}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {803, {clER4, 6}, {clEV7, 7}, {clEF4, 8}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {804, {clER4, 6}, {clEV7, 2}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 8
    {900, {clER10, 7}, {clEV7, 5}, {clEF4, 8}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {901, {clER11, 0}, {clEV7, 5}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {902, {clER11, 0}, {clEV7, 5}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {903, {clER10, 7}, {clEV7, 4}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {904, {clER12, 7}, {clEV7, 5}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {905, {clER10, 7}, {clEV7, 5}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {906, {clER13, 2}, {clEV7, 7}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {907, {clER14, 8}, {clEV7, 7}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {908, {clER15, 9}, {clEV7, 5}, {clEF4, 8}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {909, {clER14, 8}, {clEV7, 7}, {clEF4, 9}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 9
    {1000, {clER16, 2}, {clEV7, 4}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1001, {clER16, 4}, {clEV7, 4}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1002, {clER16, 1}, {clEV7, 2}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1003, {clER17, 0}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1004, {clER17, 0}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1005, {clER17, 0}, {clEV7, 5}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1006, {clER17, 0}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    {1007, {clER16, 3}, {clEV7, 3}, {clEF4, 7}, {clEB4, 2}, {clES3, 3}, {clEA1, 0}},
    // category 10
    {1100, {clER18, 4}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1101, {clER1, 0}, {clEV1, 4}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1102, {clER1, 0}, {clEV1, 4}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1103, {clER1, 0}, {clEV1, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1104, {clER1, 0}, {clEV1, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    // category 11
    {1200, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1201, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1202, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES5, 1}, {clEA0, 0}},
    {1203, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES5, 1}, {clEA0, 0}},
    // category 12
    {1300, {clER19, 0}, {clEV7, 5}, {clEF7, 5}, {clEB4, 2}, {clES6, 2}, {clEA1, 0}},
    {1301, {clER19, 2}, {clEV7, 5}, {clEF7, 5}, {clEB4, 2}, {clES6, 3}, {clEA1, 0}},
    {1302, {clER19, 0}, {clEV7, 4}, {clEF7, 5}, {clEB4, 2}, {clES6, 2}, {clEA1, 0}},
    {1303, {clER19, 2}, {clEV7, 6}, {clEF7, 5}, {clEB4, 3}, {clES6, 4}, {clEA1, 0}},
    {1304, {clER19, 0}, {clEV7, 4}, {clEF7, 5}, {clEB4, 2}, {clES6, 1}, {clEA1, 0}},
    {1305, {clER19, 0}, {clEV7, 5}, {clEF7, 5}, {clEB4, 2}, {clES6, 3}, {clEA1, 0}},
    // category 13
    {1400, {clER1, 0}, {clEV3, 4}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1401, {clER1, 4}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1402, {clER1, 0}, {clEV3, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1403, {clER1, 0}, {clEV2, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1404, {clER3, 3}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {1405, {clER3, 3}, {clEV6, 2}, {clEF3, 3}, {clEB1, 13}, {clES1, 5}, {clEA1, 0}},
    {1406, {clER1, 11}, {clEV5, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1407, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 8}, {clES1, 3}, {clEA1, 0}},
    {1408, {clER1, 12}, {clEV1, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1409, {clER1, 8}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1410, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    // category 14
    {1500, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1501, {clER1, 19}, {clEV1, 5}, {clEF1, 10}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1502, {clER1, 4}, {clEV5, 3}, {clEF1, 9}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1503, {clER1, 4}, {clEV1, 2}, {clEF1, 5}, {clEB1, 8}, {clES5, 1}, {clEA1, 0}},
    {1504, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES5, 1}, {clEA1, 0}},
    {1505, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES5, 1}, {clEA0, 0}},
    {1506, {clER0, 0}, {clEV0, 0}, {clEF0, 0}, {clEB1, 10}, {clES5, 1}, {clEA0, 0}},
    // category 15
    {1600, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1601, {clER1, 19}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {1602, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1603, {clER1, 0}, {clEV3, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1604, {clER1, 4}, {clEV5, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1605, {clER1, 0}, {clEV1, 2}, {clEF1, 5}, {clEB1, 8}, {clES1, 3}, {clEA1, 0}},
    {1606, {clER1, 19}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    // category 16
    {1700, {clER1, 0}, {clEV1, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1701, {clER1, 19}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
    {1702, {clER1, 4}, {clEV1, 2}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1703, {clER1, 0}, {clEV3, 4}, {clEF1, 10}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1704, {clER1, 4}, {clEV5, 3}, {clEF1, 9}, {clEB1, 10}, {clES1, 4}, {clEA1, 0}},
    {1705, {clER1, 0}, {clEV1, 2}, {clEF1, 5}, {clEB1, 8}, {clES1, 3}, {clEA1, 0}},
    {1706, {clER1, 19}, {clEV6, 2}, {clEF3, 2}, {clEB1, 10}, {clES1, 5}, {clEA1, 0}},
};

}  // namespace

// The span refers to the constant array itself, so references that ChoiceList takes from it stay
// valid for the whole run.
std::span<const TChoiceList> ChoiceLists() { return Lists; }

// Rows must stay in ascending code order, as the header promises, so a new preset goes in at its
// number. Row 411 shows how one is read: {clER5, 9} is "640*272", {clEV7, 3} "768 kbps", {clEF4,
// 7} "25.00", {clEB4, 2} "128 kbps", {clES3, 3} "48000" and {clEA1, 2} the 16:9 item. All columns
// share one type, so a list in the wrong column still compiles, and DefaultText() does not check
// that a position lies inside its list.
std::span<const TPresetChoices> PresetChoicesTable() { return Table; }

}  // namespace catalogue::earlier
