// The dialog's format tables, one per category, in list order.
#include "settings_dialog/DialogFormatCatalogue.h"

#include <array>

namespace settings_dialog {

namespace {

// Keeps the captions of the format categories and the formats in each, and finds a format from its
// code by arithmetic instead of a search. A code is (category index + 1) * 100 plus the position
// in that category's table, so 1203 is item 3 of category 11. The captions, the tables and
// kCategories must therefore stay in the same order, and codes within a table must run from 0
// upwards without gaps. The lookups go through DialogFormatList, which turns an unknown category
// into an empty list. All tables are constant, so returned views and pointers stay valid.
constexpr std::string_view kCategoryCaptions[DialogCategoryCount] = {
    "常用视频", "常用音频", "HD视频", "iPod视频", "iPhone视频", "PSP视频",
    "3GP视频", "APPLE视频", "XboX视频", "PMP视频", "MP4视频", "Flash视频"};

// 0 "常用视频"
constexpr TDialogFormat kCategory0[] = {
    {100, "AVI - 音频视频交错格式(*.avi)",
     "AVI最常用的视频格式,语音和影像同步组合在一起的文件格式"},
    {101, "MP4 - MPEG-4视频格式(*.mp4)",
     "为网络广播和视频通信制定的压缩标准,有很小的体积和清晰的画质"},
    {102, "DivX - 视频格式(*.avi)",
     "DivX采用MPEG-4技术来压缩的数字多媒体格式,有接近DVD的画质和完美的音质"},
    {103, "MOV - 苹果QuickTime视频格式(*.mov)",
     "MOV即QuickTime影片格式，它是Apple公司开发的音频视频文件格式"},
    {104, "XviD - 视频格式(*.avi)",
     "XviD是世界上最流行的视频编码,很多电影是用XviD压制的"},
    {105, "MKV - Matroska视频格式(*.mkv)",
     "Matroska是一种新的多媒体封装格式 ，有超清晰的画面，和完美的音质"},
    {106, "MPEG-1视频格式(*.mpg)",
     "工业级标准而设计的压缩格式，具有VHS的画质和接近CD的音质"},
    {107, "MPEG-2视频格式(*.mpg)",
     "工业级标准而设计的压缩格式，具有广播级的视频画质和CD的音质"},
    {108, "ASF - 高级流视频格式(*.asf)",
     "微软制定的高级流媒体视频格式，被广泛用于网络"},
    {109, "3GP - 视频格式(*.3gp)",
     "3GP是一种3G流媒体的视频编码格式，手机支持的视频格式"},
    {110, "WMV - 视频格式(*.wmv)",
     "WMV是微软推出的一种流媒体格式,WMV格式的体积非常小,很适合在网上播放和传输"},
    {111, "DVD - 视频格式(*.mpg)",
     "DVD-数字视频光盘通,常用来播放标准电视机清晰度的电影,高质量的音乐"},
    {112, "SVCD - 视频格式(*.mpg)",
     "SVCD采用MPEG-2压缩,比VCD视频有更好的视频质量"},
    {113, "VCD - 视频格式(*.mpg)",
     "可以在VCD机上直接播放,也可以在配置了光驱的电脑中播放。"},
    {114, "RM - REAL视频格式(*.rm)",
     "RealNetWorks推出的一种流媒体格式,低码率,很适合在网上播放和传输"},
};
// 1 "常用音频"
constexpr TDialogFormat kCategory1[] = {
    {200, "MP3 - MPEG Layer-3音频格式(*.mp3)",
     "最流行的音频格式,具有体积小,音质高的特点,几乎成为网上音乐的代名词"},
    {201, "WMA - Windows媒体音频格式(*.wma)",
     "微软公司推出的与MP3格式齐名的一种新的音频格式"},
    {202, "WAV - 波形音频格式(*.wav) ",
     "WAV为微软公司开发的波形声音文件格式"},
    {203, "AAC - 高级音频格式(*.aac)",
     "高级声音数据设计的文件压缩格式,与Mp3类似,苹果公司的ipod,iPhone支持的音频格式"},
    {204, "M4A - MPEG-4音频格式(*.m4a)",
     "M4A是MPEG4音频标准的文件,几乎所有支持MPEG4音频的软件都支持m4a音频"},
    {205, "OGG - Ogg Vorbis音频格式(*.ogg)",
     "OGG是一种常见的格式，在音乐软件、游戏音效、便携播放器、网络浏览器上都得到广泛支持"},
    {206, "RA - RealAudio音频格式(*.ra)",
     "RealNetworks制定的流媒体音频格式,便于网络传输的音频格式"},
    {207, "AC3 - 杜比数字AC-3音频格式(*.ac3)",
     "杜比数字AC-3是杜比公司开发的新一代家庭影院多声道数字音频系统。"},
    {208, "AIFF - 音频交换文件格式(*.aiff)",
     "AIFF是音频交换文件格式是Apple公司开发的声音文件格式,广泛应用于各种专业的音频软件中"},
    {209, "MP2 - MPEG Layer-2音频格式(*.mp2)",
     "MPEG Layer-2音频格式，具有CD级别的音质"},
    {210, "FLAC-音频格式(*.flac)",
     "FLAC是一套著名的无损压缩编码,所以还原CD音乐光盘音质"},
    {211, "ALAC-Apple Lossless无损音频格式(*.alac) ",
     "ALAC是流行的Apple Lossless无损音频格,ALAC是一种无损压缩音频技术,具有完美的CD音质"},
    {212, "AMR-手机音频格式(*.amr)",
     "AMR是流行的手机数字音乐文件格式之一"},
};
// 2 "HD视频"
constexpr TDialogFormat kCategory2[] = {
    {300, "高清AVI视频格式(*.avi)",
     "高清晰AVI视频格式(DivX视频编码)"},
    {301, "高清AVI视频格式(*.avi)",
     "高清晰AVI视频格式(XviD视频编码)"},
    {302, "高清H264视频格式(*.mp4)",
     "高清晰H264视频格式(H264 AVC视频编码)"},
    {303, "高清MPEG-4视频格式(*.mp4)",
     "高清MPEG-4视频格式)"},
    {304, "高清MOV视频格式(*.mov)",
     "高清MOV视频格式(QuickTime苹果视频格式)"},
    {305, "高清ASF视频格式(*.asf)",
     "微软高清晰ASF视频格式(高级流视频格式)"},
    {306, "高清WMV视频格式(*.wmv)",
     "微软高清晰WMV视频格式(高级流视频格式)"},
    {307, "高清DVD视频格式(*.vob)",
     "高清DVD视频格式"},
    {308, "高清MPEG-2视频格式(*.mpg)",
     "高清MPEG-2视频格式"},
    {309, "高清MKV视频格式(*.mkv)",
     "高清MKV视频格式"},
};
// 3 "iPod视频"
constexpr TDialogFormat kCategory3[] = {
    {400, "iPod (320X240) 高清晰视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240高质量)"},
    {401, "iPod (320X240) 高压缩视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240高压缩)"},
    {402, "iPod (320X240) 标准视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240标准)"},
    {403, "iPod Video2 TV OutPut视频(*.mp4)",
     "为iPod优化的电视TV视频预置方案."},
    {404, "iPod Video2 (640X480)视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480标准)"},
    {405, "iPod Video2 (640X480)高清晰视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480高清晰)"},
    {406, "iPod Video2 (640X480)高压缩视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480高压缩)"},
    {407, "iPod touch MPEG-4视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案."},
    {408, "iPod touch MPEG-4 480P视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(480P)"},
    {409, "iPod touch MPEG-4 480P高清晰视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(高清晰)"},
    {410, "iPod touch MPEG-4 480P高压缩视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(高压缩)"},
    {411, "iPod touch MPEG-4 480P宽屏视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(宽频)"},
    {412, "iPod touch MPEG-4 (320X240)视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(320*240)"},
    {413, "iPod touch MPEG-4 (480X320)视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(480X320)"},
};
// 4 "iPhone视频"
constexpr TDialogFormat kCategory4[] = {
    {500, "iPhone MPEG-4视频(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案."},
    {501, "iPhone MPEG-4视频480P(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(480P)"},
    {502, "iPhone MPEG-4视频宽屏(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(宽屏)"},
    {503, "iPhone MPEG-4高清晰视频(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(高清晰)"},
    {504, "iPhone MPEG-4视频(320X240)(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(320*240)"},
    {505, "iPhone MPEG-4视频(480X320)(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(480*320)"},
};
// 5 "PSP视频"
constexpr TDialogFormat kCategory5[] = {
    {600, "PSP MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案."},
    {601, "PSP AVC MPEG-4视频(*.mp4)",
     "为PSP优化的AVC MPEG-4视频预置方案."},
    {602, "PSP高清晰MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(高清晰)"},
    {603, "PSP高压缩MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(高压缩)"},
    {604, "PSP Video MPEG-4视频480P(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(480P)"},
};
// 6 "3GP视频"
constexpr TDialogFormat kCategory6[] = {
    {700, "3GPP -  第三代合作项目-3GP视频+AMR音频(*.3gp)",
     "第三代合作伙伴项目3GPP制定的多媒体格式，手机视频格式.(AMR音频)"},
    {701, "3GPP -  第三代合作项目-3GP视频+AAC音频(*.3gp)",
     "第三代合作伙伴项目3GPP制定的多媒体格式，手机视频格式.(AAC音频)"},
    {702, "3GPP2 -  第三代合作项目2-3G2视频+AMR音频(*.3g2))",
     "第三代合作伙伴项目2-3GPP2制定的多媒体格式，手机视频格式.(AMR音频)"},
    {703, "3GPP2 -  第三代合作项目2-3G2视频+AAC音频(*.3g2)",
     "第三代合作伙伴项目2-3GPP2制定的多媒体格式，手机视频格式.(AAC音频)"},
    {704, "黑莓手机3GP视频+AMR音频(*.3gp)",
     "为黑莓手机优化的AMR音频预置方案.(AMR音频)"},
    {705, "黑莓手机3GP视频+AAC音频(*.3gp)",
     "为黑莓手机优化的3GPP视频预置方案.(AAC音频)"},
    {706, "黑莓手机AVI视频(*.avi)",
     "为黑莓手机优化的AVI视频预置方案."},
    {707, "黑莓手机MPEG-4视频(*.mp4)",
     "为黑莓手机优化的MPEG-4视频预置方案."},
    {708, "黑莓手机AMR音频格式(*.amr)",
     "为黑莓手机优化的AMR音频格式预置方案."},
    {709, "Symbian智能平台手机专用MP4视频(*.mp4)",
     "为智能手机手机优化的MP4视频预置方案.(如诺基亚等)"},
    {710, "各种手机常用的MP4视频(*.mp4)",
     "为常用手机优化的MP4视频预置方案.(如索爱/三星/摩托罗拉等)"},
    {711, "各种手机常用的AVI视频(*.avi)",
     "为常用手机优化的AVI视频预置方案."},
    {712, "各种手机常用的MOV视频(*.mov)",
     "为手机优化的MOV视频预置方案."},
    {713, "各种手机常用的MP4视频(*.mp4)",
     "为手机优化的MP4视频预置方案."},
};
// 7 "APPLE视频"
constexpr TDialogFormat kCategory7[] = {
    {800, "Apple TV H264视频(320X240)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(320X240)"},
    {801, "Apple TV H264视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(640X480)"},
    {802, "Apple TV H264视频720P(1280X720)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(1280X720)"},
    {803, "Apple TV H264高清晰视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(640X480高清晰)"},
    {804, "Apple TV MPEG-4高压缩视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4视频预置方案.(640X480高压缩)"},
};
// 8 "XboX视频"
constexpr TDialogFormat kCategory8[] = {
    {900, "Xbox360 HD H.264视频(*.mp4)",
     "Xbox360支持AVC/H.264视频文件."},
    {901, "Xbox360 MCE HD MPEG-2视频(*.mpg)",
     "为Xbox360优化的高清晰MPEG-2视频预置方案."},
    {902, "Xbox360 MCE HD MPEG-2视频(*.mpg)",
     "为Xbox360优化的高清晰MPEG-2视频预置方案."},
    {903, "Xbox360 MPEG-4视频(*.mp4)",
     "为Xbox360优化的MP4视频预置方案."},
    {904, "Xbox360 MP4高清晰视频(*.mp4)",
     "为Xbox360优化的MP4视频预置方案.(高清晰)"},
    {905, "Xbox360 WMV视频(*.wmv)",
     "为Xbox360优化的WMV视频预置方案."},
    {906, "Xbox360 WMV HDTV视频(*.wmv)",
     "为Xbox360优化的WMV视频预置方案.(高清晰)"},
    {907, "Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(高清晰)."},
    {908, "Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(微软编码1)."},
    {909, "Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(微软编码2)."},
};
// 9 "PMP视频"
constexpr TDialogFormat kCategory9[] = {
    {1000, "爱可视AV500/GMini402视频(*.avi)",
     "为爱可视AV500/GMini402优化的MPEG-4视频预置方案"},
    {1001, "爱可视AV700视频(*.avi)",
     "为爱可视AV700优化的MPEG-4视频预置方案"},
    {1002, "Creative Zen Vision视频(*.avi)",
     "为Creative Zen Vision优化的MPEG-4视频预置方案"},
    {1003, "Zune MPEG-4 AVC视频(*.mp4)",
     "为微软Zune优化的MPEG-4 AVC视频预置方案"},
    {1004, "Zune MPEG-4 AVC视频(*.mp4)",
     "为微软Zune优化的MPEG-4 AVC视频预置方案"},
    {1005, "Zune MPEG-4视频(*.mp4)",
     "为微软Zune优化的MPEG-4视频预置方案"},
    {1006, "Zune WMV多媒体视频(*.wmv)",
     "为微软Zune优化的WMV多媒体视频预置方案"},
    {1007, "iRiver PMP-100视频(*.avi)",
     "为iRiver PMP-100优化的MPEG-4视频预置方案"},
};
// 10 "MP4视频"
constexpr TDialogFormat kCategory10[] = {
    {1100, "MP4机播放的MP4视频格式(*.mp4)",
     "为各种MP4机优化的MPEG-4视频预置方案"},
    {1101, "电脑上使用的MP4视频格式(*.mp4)",
     "为电脑上使用的MP4优化的MPEG-4视频预置方案"},
    {1102, "MPEG-4视频高清晰视频(*.mp4)",
     "MPEG-4视频预置方案(高清晰编码格式)"},
    {1103, "MP4 AVC视频(*.mp4)",
     "MPEG-4 AVC视频预置方案"},
    {1104, "MP4 H264编码视频(*.mp4)",
     "优化的MPEG-4视频预置方案(H264高清晰编码)"},
};
// 11 "Flash视频"
constexpr TDialogFormat kCategory11[] = {
    {1200, "FLV在线网络视频(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)"},
    {1201, "SWF动画视频FLASH动画视频(*.swf)",
     "最常用的FLASH动画视频预置方案，动画格式为SWF文件"},
    {1202, "FLV在线网络音频格式(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)(音频格式)"},
    {1203, "SWF动画视频FLASH动画音频格式(*.swf)",
     "最常用的FLASH动画视频预置方案，动画格式为SWF文件(音频格式)"},
};

// Position here is the category index and must agree with both the caption order and the hundreds
// of the codes: kCategory3 holds codes 400 to 413 and stands at index 3. Swapping two entries
// would still compile, but lookups would then return formats with other codes. Spans are used
// because the tables have different lengths, from 4 to 15 formats.
constexpr std::array<std::span<const TDialogFormat>, DialogCategoryCount> kCategories = {
    kCategory0, kCategory1, kCategory2, kCategory3, kCategory4,  kCategory5,
    kCategory6, kCategory7, kCategory8, kCategory9, kCategory10, kCategory11};

}  // namespace

// The captions come in category order, so the position of a caption can be passed as it is to
// DialogFormatList.
std::span<const std::string_view> DialogCategoryCaptions() { return kCategoryCaptions; }

// Gives the formats of one category in display order. The position in the returned span is also
// the last two digits of the code: item 4 of category 0 is code 104.
std::span<const TDialogFormat> DialogFormatList(int ACategoryIndex) {
  // An index outside the categories gives an empty span instead of an error. This covers -1, the
  // usual value for no selection, and FindDialogFormat relies on it for codes whose hundreds match
  // no category.
  if (ACategoryIndex < 0 || ACategoryIndex >= DialogCategoryCount) return {};
  // The cast comes after the range test, because a negative index would turn into a huge unsigned
  // value.
  return kCategories[static_cast<std::size_t>(ACategoryIndex)];
}

// Finds a format in constant time by splitting the code into category and position. Returns
// nullptr for a code without a format, otherwise a pointer to a constant entry that the caller
// must not free. The entry's own Code is not compared with ACode, so the result is right only
// while the tables follow the numbering rule.
const TDialogFormat* FindDialogFormat(int ACode) {
  // Subtracting 1 maps the hundreds to the category index: 708 gives 7 - 1 = 6. Codes 0 to 99 give
  // -1 and codes from 1300 give 12 or more, and both produce an empty list.
  const std::span<const TDialogFormat> list = DialogFormatList(ACode / 100 - 1);
  // Two digits are left for the position, so a category can hold at most 100 formats, 0 to 99,
  // before its codes run into the next one.
  const int index = ACode % 100;
  // The sign test is needed because C++ division rounds toward zero and the remainder keeps the
  // sign: -1 gives index -1, which would pass the size test even against an empty list. The size
  // test rejects codes just past a table, such as 115, where index 15 equals the 15 entries of
  // category 0, and with an empty list it rejects index 0 as well.
  if (ACode < 0 || index >= static_cast<int>(list.size())) return nullptr;
  // The address is that of the table entry, not of something inside the local span, so it outlives
  // this call.
  return &list[static_cast<std::size_t>(index)];
}

// Builds a new vector on each call, which the caller owns; keep the result when it's needed
// repeatedly.
std::vector<int> AllDialogPresetCodes() {
  std::vector<int> codes;
  // Going through categories and then tables in order yields ascending codes, 100 first and 1203
  // last, the same sequence as the rows in DialogChoices.cpp. A format added here needs a choice
  // row with the same code there, or FindDialogChoices has nothing to return for it.
  for (int category = 0; category < DialogCategoryCount; ++category)
    for (const TDialogFormat& format : DialogFormatList(category)) codes.push_back(format.Code);
  return codes;
}

}  // namespace settings_dialog
