// Constant tables of the category menu and the 35 format lists. Captions are kept exactly as the
// program shows them, repeated captions and double blanks included: each position is its own preset.
#include "catalogue/FormatCatalogue.h"

namespace catalogue {
namespace {

// The category ids do not follow the menu order: position 0 leads to category 10, position 9 to
// category 0. The number behind each entry is its position, which the banners below repeat ("menu
// item 9"), so both need renumbering when an entry moves. No id occurs twice; 1, 18, 23, 24, 28,
// 30, 32 and 34 have no entry, which leaves 27 of the 35 categories. The bound comes from
// CategoryMenuCount: one entry too many does not compile, but a missing one does and leaves a
// default entry at the end.
constexpr TCategoryMenuItem Menu[CategoryMenuCount] = {
    {"MOV视频", 10},  // 0
    {"HD高清", 15},  // 1
    {"H.264视频", 22},  // 2
    {"iPad视频", 5},  // 3
    {"iPod视频", 7},  // 4
    {"Xbox视频", 19},  // 5
    {"DV视频", 21},  // 6
    {"iPhone视频", 6},  // 7
    {"PSP视频", 8},  // 8
    {"AVI视频", 0},  // 9
    {"智能手机", 31},  // 10
    {"MP4视频", 2},  // 11
    {"MPEG视频", 3},  // 12
    {"FLV视频", 4},  // 13
    {"MKV视频", 9},  // 14
    {"ASF视频", 11},  // 15
    {"WMV视频", 12},  // 16
    {"SWF视频", 13},  // 17
    {"DVD视频", 14},  // 18
    {"VCD视频", 16},  // 19
    {"电脑视频", 17},  // 20
    {"智能电视", 33},  // 21
    {"MP5视频", 20},  // 22
    {"MP3音频", 25},  // 23
    {"CD音频", 26},  // 24
    {"WMA音频", 27},  // 25
    {"更多音频", 29},  // 26
};

// Category 0 (menu item 9), preset codes 100-108.
constexpr TFormatItem Category0[] = {
    {"AVI - 标准音频视频交错格式(*.avi)", 0},
    {"AVI - HD高清晰的AVI视频格式(*.avi)", 1},
    {"AVI - 优化的AVI视频格式(*.avi)", 0},
    {"AVI - 高压缩的AVI视频格式(*.avi)", 1},
    {"AVI - 采用DivX5编码的AVI视频格式(*.avi)", 0},
    {"AVI - 采用DivX编码的AVI视频格式(*.avi)", 1},
    {"AVI - 采用XviD-1编码的AVI视频格式(*.avi)", 0},
    {"AVI - 采用XviD-2编码的AVI视频格式(*.avi)", 1},
    {"AVI - 采用MPEG-4编码的AVI视频格式(*.avi)", 0},
};

// Category 1 (no menu item), preset codes 200-214.
constexpr TFormatItem Category1[] = {
    {"3GP - 手机3GP视频---AMR音频(*.3gp)", 0},
    {"3GP - 手机3GP视频---AAC音频(*.3gp)", 1},
    {"3GPP2 - 手机3GPP2视频---AMR音频(*.3g2)", 0},
    {"3GPP2 - 手机3GPP2视频---AAC音频(*.3g2)", 1},
    {"Symbian(塞班)系统 - Symbian(塞班)智能平台手机专用MP4视频(*.mp4)", 0},
    {"黑莓手机 - 黑莓手机3GP视频+AMR音频(*.3gp)", 1},
    {"黑莓手机 - 黑莓手机3GP视频+AAC音频(*.3gp)", 0},
    {"黑莓手机 - 黑莓手机AVI视频(*.avi)", 1},
    {"黑莓手机 - 黑莓手机MPEG-4视频(*.mp4)", 0},
    {"黑莓手机 - 黑莓手机AMR音频格式(*.amr)", 1},
    {"智能手机 - Symbian(塞班)智能平台手机专用MP4视频(*.mp4)", 0},
    {"常用手机 - 各种手机常用的MP4视频(*.mp4)", 1},
    {"常用手机 - 各种手机常用的AVI视频(*.avi)", 0},
    {"常用手机 - 各种手机常用的MOV视频(*.mov)", 1},
    {"常用手机 - 各种手机常用的MP4视频(*.mp4)", 0},
};

// Category 2 (menu item 11), preset codes 300-306.
constexpr TFormatItem Category2[] = {
    {"MP4 - MP4机播放的MP4视频格式(*.mp4)", 0},
    {"MP4 - 电脑上使用的MP4视频格式(*.mp4)", 1},
    {"MP4 - MPEG-4视频高清晰视频格式(*.mp4)", 0},
    {"MP4 - MP4 AVC视频格式(*.mp4)", 1},
    {"MP4 - MP4 H264编码视频格式(*.mp4)", 0},
    {"MP4 - HD高清电视MP4视频格式(*.mp4)", 1},
    {"MP4 - 手机常用MP4视频格式(*.mp4)", 0},
};

// Category 3 (menu item 12), preset codes 400-410.
constexpr TFormatItem Category3[] = {
    {"MPEG - MPG标准视频(*.mpg)", 0},
    {"MPEG - MPEG-1标准视频(*.mpg)", 1},
    {"MPEG - MPEG-2标准视频(*.mpg)", 0},
    {"MP4 - MPEG-4标准视频(*.mp4)", 1},
    {"HD高清 - MPEG-2高清HD视频(*.mpg)", 0},
    {"HD高清 - MPEG-4高清HD视频(*.mp4)", 1},
    {"MPEG - MPEG-2优化视频(*.mpg)", 0},
    {"MPEG - MPEG-2高压缩视频(*.mpg)", 1},
    {"DVD - DVD格式高清晰视频(*.mpg)", 0},
    {"SVCD - SVCD格式标清视频(*.mpg)", 1},
    {"VCD - VCD格式清晰视频(*.mpg)", 0},
};

// Category 4 (menu item 13), preset codes 500-505.
constexpr TFormatItem Category4[] = {
    {"FLV - FLV在线网络视频(*.flv)", 0},
    {"FLV - HD高清FLV在线网络视频(*.flv)", 1},
    {"SWF - SWF动画视频FLASH动画视频(*.swf)", 0},
    {"SWF - HD高清SWF动画视频FLASH动画视频(*.swf)", 1},
    {"FLV - FLV在线网络音频格式(*.flv)", 0},
    {"SWF - SWF动画视频FLASH动画音频格式(*.swf)", 1},
};

// Category 5 (menu item 3), preset codes 600-610.
constexpr TFormatItem Category5[] = {
    {"iPad - iPad标准视频格式(*.mp4)", 0},
    {"iPad - iPad高清视频格式H.264编码(*.mp4)", 1},
    {"iPad - iPad MPEG-4视频格式 XviD编码 (*.mp4)", 0},
    {"iPad - iPad 720P HD高清晰视频MPEG-4(*.mp4)", 1},
    {"iPad - iPad 优化视频方案1(*.mp4)", 0},
    {"iPad - iPad 优化视频方案2(*.mp4)", 1},
    {"iPad - iPad 1080P FHD全高清晰视频MPEG-4(*.mp4)", 0},
    {"iPad - iPad 标准MOV视频(*.mov)", 1},
    {"iPad - iPad 高清MOV视频(*.mov)", 0},
    {"iPad - iPad 标准AVI视频(*.avi)", 1},
    {"iPad - iPad 高清AVI视频(*.avi)", 0},
};

// Category 6 (menu item 7), preset codes 700-714.
constexpr TFormatItem Category6[] = {
    {"iPhone - 标准iPhone MPEG-4视频(*.mp4)", 0},
    {"iPhone - MPEG-4视频480P(*.mp4)", 1},
    {"iPhone - 高清iPhone MPEG-4视频720P(*.mp4)", 0},
    {"iPhone - 高清iPhone H264视频720P(*.mp4)", 1},
    {"iPhone - 高清iPhone H264视频1080P(*.mp4)", 0},
    {"iPhone - MPEG-4视频宽屏(*.mp4)", 1},
    {"iPhone - MPEG-4高清晰视频(*.mp4)", 0},
    {"iPhone - MPEG-4视频(320X240)(*.mp4)", 1},
    {"iPhone - MPEG-4视频(480X320)(*.mp4)", 0},
    {"iPhone - 标准MOV视频(*.mov)", 1},
    {"iPhone - 高清MOV视频(*.mov)", 0},
    {"iPhone - 标准AVI视频-Xvid(*.avi)", 1},
    {"iPhone - 高清DivX视频(*.avi)", 0},
    {"iPhone - 高清AVI视频(*.avi)", 1},
    {"iPhone - 高清WMV视频(*.wmv)", 0},
};

// Category 7 (menu item 4), preset codes 800-813.
constexpr TFormatItem Category7[] = {
    {"iPod - (320X240) 高清晰视频(*.mp4)", 0},
    {"iPod - (320X240) 高压缩视频(*.mp4)", 1},
    {"iPod - (320X240) 标准视频(*.mp4)", 0},
    {"iPod - Video2 TV OutPut视频(*.mp4)", 1},
    {"iPod - Video2 (640X480)视频(*.mp4)", 0},
    {"iPod - Video2 (640X480)高清晰视频(*.mp4)", 1},
    {"iPod - Video2 (640X480)高压缩视频(*.mp4)", 0},
    {"iPod - touch MPEG-4视频(*.mp4)", 1},
    {"iPod - touch MPEG-4 480P视频(*.mp4)", 0},
    {"iPod - touch MPEG-4 480P高清晰视频(*.mp4)", 1},
    {"iPod - touch MPEG-4 480P高压缩视频(*.mp4)", 0},
    {"iPod - touch MPEG-4 480P宽屏视频(*.mp4)", 1},
    {"iPod - touch MPEG-4 (320X240)视频(*.mp4)", 0},
    {"iPod - touch MPEG-4 (480X320)视频(*.mp4)", 1},
};

// Category 8 (menu item 8), preset codes 900-904.
constexpr TFormatItem Category8[] = {
    {"PSP MPEG-4视频(*.mp4)", 0},
    {"PSP AVC MPEG-4视频(*.mp4)", 1},
    {"PSP 高清晰MPEG-4视频(*.mp4)", 0},
    {"PSP 高压缩MPEG-4视频(*.mp4)", 1},
    {"PSP Video MPEG-4视频480P(*.mp4)", 0},
};

// Category 9 (menu item 14), preset codes 1000-1006.
constexpr TFormatItem Category9[] = {
    {"MKV - MKV标准视频(*.mkv)", 0},
    {"MKV - HD高清MKV视频，采用H.264编码(*.mkv)", 1},
    {"MKV - 网络上常用的MKV视频，采用XivD编码(*.mkv)", 0},
    {"MKV - 电脑上常用的MKV标准视频，采用XivD编码(*.mkv)", 1},
    {"MKV - 优化的MKV视频，采用DivX编码(*.mkv)", 0},
    {"MKV - 高压缩的MKV视频，采用XivD编码(*.mkv)", 1},
    {"MKV - 高清的HD MKV视频，采用XivD编码(*.mkv)", 0},
};

// Category 10 (menu item 0), preset codes 1100-1103.
constexpr TFormatItem Category10[] = {
    {"MOV - 标准MOV视频格式(*.mov)", 0},
    {"MOV - 高清MOV视频格式(*.mov)", 1},
    {"MOV - 优化MOV视频格式(*.mov)", 0},
    {"MOV - 高压缩MOV视频格式(*.mov)", 1},
};

// Category 11 (menu item 15), preset codes 1200-1203.
constexpr TFormatItem Category11[] = {
    {"ASF - 标准ASF视频格式(*.asf)", 0},
    {"ASF - HD高清ASF视频格式(*.asf)", 1},
    {"ASF - 优化ASF视频格式(*.asf)", 0},
    {"ASF - 高压缩ASF视频格式(*.asf)", 1},
};

// Category 12 (menu item 16), preset codes 1300-1303.
constexpr TFormatItem Category12[] = {
    {"WMV - 标准WMV视频格式(*.wmv)", 0},
    {"WMV - 高清WMV视频格式(*.wmv)", 1},
    {"WMV - 优化WMV视频格式(*.wmv)", 0},
    {"WMV - 高压缩WMV视频格式(*.wmv)", 1},
};

// Category 13 (menu item 17), preset codes 1400-1406.
constexpr TFormatItem Category13[] = {
    {"SWF - 标准的SWF视频格式(*.swf)", 0},
    {"SWF - 高清的SWF动画视频FLASH动画视频(*.swf)", 1},
    {"SWF - 优化的SWF视频格式(*.swf)", 0},
    {"SWF - 高压缩的SWF视频格式(*.swf)", 1},
    {"FLV - FLV在线网络视频(*.flv)", 0},
    {"SWF - SWF动画视频FLASH动画音频格式(*.swf)", 1},
    {"FLV - FLV在线网络音频格式(*.flv)", 0},
};

// Category 14 (menu item 18), preset codes 1500-1507.
constexpr TFormatItem Category14[] = {
    {"DVD - PAL视频格式(*.mpg)", 0},
    {"DVD - NTSC视频格式(*.mpg)", 1},
    {"VOB  - DVD视频格式(*.vob)", 0},
    {"HD DVD - HD DVD高清视频格式(*.mpg)", 1},
    {"SVCD - PAL视频格式(*.mpg)", 0},
    {"SVCD - NTSC视频格式(*.mpg)", 1},
    {"VCD - PAL视频格式(*.mpg)", 0},
    {"VCD - NTSC视频格式(*.mpg)", 1},
};

// Category 15 (menu item 1), preset codes 1600-1609.
constexpr TFormatItem Category15[] = {
    {"HD - 高清AVI视频格式DivX视频编码(*.avi)", 0},
    {"HD - 高清AVI视频格式XviD视频编码(*.avi)", 1},
    {"HD - 高清AVI视频格式H.264视频编码(*.avi)", 0},
    {"HD - 高清MPEG-4视频格式(*.mp4)", 1},
    {"HD - 高清MOV视频格式(*.mov)", 0},
    {"HD - 高清ASF视频格式(*.asf)", 1},
    {"HD - 高清WMV视频格式(*.wmv)", 0},
    {"HD - 高清DVD视频格式(*.vob)", 1},
    {"HD - 高清MPEG-2视频格式(*.mpg)", 0},
    {"HD - 高清MKV视频格式(*.mkv)", 1},
};

// Category 16 (menu item 19), preset codes 1700-1707.
constexpr TFormatItem Category16[] = {
    {"VCD - PAL视频格式(*.mpg)", 0},
    {"VCD - NTSC视频格式(*.mpg)", 1},
    {"SVCD - PAL视频格式(*.mpg)", 0},
    {"SVCD - NTSC视频格式(*.mpg)", 1},
    {"DVD - PAL视频格式(*.mpg)", 0},
    {"DVD - NTSC视频格式(*.mpg)", 1},
    {"VOB  - DVD视频格式(*.vob)", 0},
    {"HD DVD - HD DVD高清视频格式(*.mpg)", 1},
};

// Category 17 (menu item 20), preset codes 1800-1814.
constexpr TFormatItem Category17[] = {
    {"AVI - 音频视频交错格式(*.avi)", 0},
    {"MP4 - MPEG-4视频格式(*.mp4)", 1},
    {"DivX - 视频格式(*.avi)", 0},
    {"MOV - 苹果QuickTime视频格式(*.mov)", 1},
    {"XviD - 视频格式(*.avi)", 0},
    {"MKV - Matroska视频格式(*.mkv)", 1},
    {"MPEG-1  视频格式(*.mpg)", 0},
    {"MPEG-2  视频格式(*.mpg)", 1},
    {"ASF - 高级流视频格式(*.asf)", 0},
    {"3GP - 视频格式(*.3gp)", 1},
    {"WMV - 视频格式(*.wmv)", 0},
    {"DVD - 视频格式(*.mpg)", 1},
    {"SVCD - 视频格式(*.mpg)", 0},
    {"VCD - 视频格式(*.mpg)", 1},
    {"RM - REAL视频格式(*.rm)", 0},
};

// Category 18 (no menu item), preset codes 1900-1904.
constexpr TFormatItem Category18[] = {
    {"黑莓手机 - 黑莓手机3GP视频+AMR音频(*.3gp)", 0},
    {"黑莓手机 - 黑莓手机3GP视频+AAC音频(*.3gp)", 1},
    {"黑莓手机 - 黑莓手机AVI视频(*.avi)", 0},
    {"黑莓手机 - 黑莓手机MPEG-4视频(*.mp4)", 1},
    {"黑莓手机 - 黑莓手机AMR音频格式(*.amr)", 0},
};

// Category 19 (menu item 5), preset codes 2000-2009.
constexpr TFormatItem Category19[] = {
    {"Xbox360 HD H.264视频(*.mp4)", 0},
    {"Xbox360 MCE HD MPEG-2视频(*.mpg)", 1},
    {"Xbox360 MCE HD MPEG-2视频(*.mpg)", 0},
    {"Xbox360 MPEG-4视频(*.mp4)", 1},
    {"Xbox360 MP4高清晰视频(*.mp4)", 0},
    {"Xbox360 WMV视频(*.wmv)", 1},
    {"Xbox360 WMV HDTV视频(*.wmv)", 0},
    {"Xbox360 MCE 高清晰AVI视频(*.avi)", 1},
    {"Xbox360 MCE 高清晰AVI视频(*.avi)", 0},
    {"Xbox360 MCE 高清晰AVI视频(*.avi)", 1},
};

// Category 20 (menu item 22), preset codes 2100-2108.
constexpr TFormatItem Category20[] = {
    {"AVI - AVI视频格式DivX视频编码(*.avi)", 0},
    {"AVI - AVI视频格式XviD视频编码(*.avi)", 1},
    {"AVI - AVI视频格式H.264视频编码(*.mp4)", 0},
    {"MP4 - MPEG-4视频格式(*.mp4)", 1},
    {"MOV - MOV视频格式(*.mov)", 0},
    {"ASF - ASF视频格式(*.asf)", 1},
    {"WMV - WMV视频格式(*.wmv)", 0},
    {"MPEG-2 - MPEG-2视频格式(*.mpg)", 0},
    {"MKV - MKV视频格式(*.mkv)", 1},
};

// Category 21 (menu item 6), preset codes 2200-2204.
constexpr TFormatItem Category21[] = {
    {"AVCHD - 高清AVI H.264编码视频格式(*.avi)", 0},
    {"AVI - 高清AVI视频格式DivX视频编码(*.avi)", 1},
    {"AVI - 高清AVI视频格式XviD视频编码(*.avi)", 0},
    {"MP4 - 高清AVCHD H.264编码视频格式(*.mp4)", 1},
    {"MP4 - 高清MPEG-4视频格式(*.mp4)", 0},
};

// Category 22 (menu item 2), preset codes 2300-2303.
constexpr TFormatItem Category22[] = {
    {"AVI - 高清AVI H.264编码视频格式(*.avi)", 0},
    {"MP4 - 高清MPEG-4 H.264编码视频格式(*.mp4)", 1},
    {"MKV - 高清MKV H.264编码视频格式(*.mkv)", 0},
    {"MPEG-4 - 高清MPEG-4  H.264编码视频格式(*.mp4)", 1},
};

// Category 23 (no menu item), preset codes 2400-2403.
constexpr TFormatItem Category23[] = {
    {"RM - 标准REAL视频格式(*.rm)", 0},
    {"RM - 优化REAL视频格式(*.rm)", 1},
    {"RM - 高清晰REAL视频格式(*.rm)", 0},
    {"RM - 高压缩REAL视频格式(*.rm)", 1},
};

// Category 24 (no menu item), preset codes 2500-2507.
constexpr TFormatItem Category24[] = {
    {"Zune MPEG-4 AVC视频(*.mp4)", 0},
    {"Zune MPEG-4 AVC视频(*.mp4)", 1},
    {"Zune MPEG-4视频(*.mp4)", 0},
    {"Zune WMV多媒体视频(*.wmv)", 1},
    {"iRiver PMP-100视频(*.avi)", 0},
    {"爱可视AV500/GMini402视频(*.avi)", 1},
    {"爱可视AV700视频(*.avi)", 0},
    {"Creative Zen Vision视频(*.avi)", 1},
};

// Category 25 (menu item 23), preset codes 2600-2603.
constexpr TFormatItem Category25[] = {
    {"MP3 - 高清晰MP3音频格式(*.mp3)", 0},
    {"MP3 - 高压缩MP3音频格式(*.mp3)", 1},
    {"MP3 - 优化MP3音频格式(*.mp3)", 0},
    {"MP3 - 标准MP3音频格式(*.mp3)", 1},
};

// Category 26 (menu item 24), preset codes 2700-2703.
constexpr TFormatItem Category26[] = {
    {"CD - 高保真CD音频格式(*.wav)", 0},
    {"CD - 高压缩CD音频格式(*.wav)", 1},
    {"CD - 优化CD音频格式(*.wav)", 0},
    {"CD - 标准CD音频格式(*.wav)", 1},
};

// Category 27 (menu item 25), preset codes 2800-2803.
constexpr TFormatItem Category27[] = {
    {"WMA - 高清晰WMA音频格式(*.wma)", 0},
    {"WMA - 高压缩WMA音频格式(*.wma)", 1},
    {"WMA - 优化WMA音频格式(*.wma)", 0},
    {"WMA - 标准WMA音频格式(*.wma)", 1},
};

// Category 28 (no menu item), preset codes 2900-2903.
constexpr TFormatItem Category28[] = {
    {"WAV - 高清晰WAV音频格式(*.wav)", 0},
    {"WAV - 高压缩WAV音频格式(*.wav)", 1},
    {"WAV - 优化WAV音频格式(*.wav)", 0},
    {"WAV - 标准WAV音频格式(*.wav)", 1},
};

// Category 29 (menu item 26), preset codes 3000-3012.
constexpr TFormatItem Category29[] = {
    {"MP3 - MPEG Layer-3音频格式(*.mp3)", 0},
    {"WMA - Windows媒体音频格式(*.wma)", 1},
    {"WAV - 波形音频格式(*.wav)", 0},
    {"AAC - 高级音频格式(*.aac)", 1},
    {"M4A - MPEG-4音频格式(*.m4a)", 0},
    {"OGG - Ogg Vorbis音频格式(*.ogg)", 1},
    {"RA - RealAudio音频格式(*.ra)", 0},
    {"AC3 - 杜比数字AC-3音频格式(*.ac3)", 1},
    {"AIFF - 音频交换文件格式(*.aiff)", 0},
    {"MP2 - MPEG Layer-2音频格式(*.mp2)", 1},
    {"FLAC - 音频格式(*.flac)", 0},
    {"MP4 - MP4音频格式(*.m4a)", 1},
    {"AMR - 手机音频格式(*.amr)", 0},
};

// Category 30 (no menu item), preset codes 3100-3111.
constexpr TFormatItem Category30[] = {
    {"AVI - Android手机AVI视频(*.avi)", 0},
    {"MP4 - Android手机MPEG-4视频(*.mp4)", 1},
    {"MP4 - Android平台高清MP4视频(*.mp4)", 0},
    {"MP4 - 安卓手机专用MP4视频(*.mp4)", 1},
    {"H.264 - H.264高清的MP4视频(*.mp4)", 0},
    {"DivX - 各种手机常用的AVI视频DivX(*.avi)", 1},
    {"Xvid - 安卓适用的AVI视频Xvid(*.avi)", 0},
    {"MOV - 安卓常用的MOV视频(*.mov)", 1},
    {"WMV - Android常用的WMV视频(*.wmv)", 0},
    {"MPG - Android常用的MPEG视频(*.mpg)", 1},
    {"MKV - Android平台的MKV视频(*.mkv)", 0},
    {"FLV - Android平台的FLV视频(*.flv)", 1},
};

// Category 31 (menu item 10), preset codes 3200-3215.
constexpr TFormatItem Category31[] = {
    {"MP4 - 智能手机标准MP4视频(*.mp4)", 0},
    {"DivX - 智能手机DivX视频(*.mp4)", 1},
    {"Xvid - 智能手机Xvid视频(*.mp4)", 0},
    {"H.264 - H.264编码高清视频(*.mp4)", 1},
    {"AVI - 智能手机高清AVI视频(*.avi)", 0},
    {"AVI - AVI视频-智能手机适用(*.avi)", 1},
    {"MKV - MKV格式视频(*.mkv)", 0},
    {"MOV - 手机MOV视频(*.mov)", 1},
    {"FLV - FLV网络格式视频(*.flv)", 0},
    {"3GP - 手机3GP视频(*.3gp)", 1},
    {"WMV - WMV格式视频(*.wmv)", 0},
    {"ASF - ASF格式视频(*.asf)", 1},
    {"MPG - MPG格式视频(*.mpg)", 0},
    {"MPEG-2 - 智能手机支持的MPEG-2视频(*.mpg)", 1},
    {"MPEG-4 - 智能手机支持的MPEG-4视频(*.mp4)", 0},
    {"MP3 - 手机MP3格式音频(*.mp3)", 1},
};

// Category 32 (no menu item), preset codes 3300-3312.
constexpr TFormatItem Category32[] = {
    {"AVI - 高清AVI格式视频(*.avi)", 0},
    {"AVI - 平板电脑支持的AVI视频(*.avi)", 1},
    {"MP4 - 平板电脑标准的MP4视频(*.mp4)", 0},
    {"MP4 - 适用平板电脑的DivX视频(*.mp4)", 1},
    {"Xvid - Xvid视频高清(*.mp4)", 0},
    {"H.264 - H.264格式高清视频(*.mp4)", 1},
    {"MPEG-2 - 安卓平板电脑MPEG-2视频(*.mpg)", 0},
    {"MP4 - Android平板支持的MPEG-4视频(*.mp4)", 1},
    {"MKV - MKV格式视频(*.mkv)", 0},
    {"MOV - MOV格式视频(*.mov)", 1},
    {"FLV - FLV格式视频(*.flv)", 0},
    {"WMV - 平板电脑WMV视频(*.wmv)", 1},
    {"MP3 - 平板电脑MP3音频(*.mp3)", 0},
};

// Category 33 (menu item 21), preset codes 3400-3411.
constexpr TFormatItem Category33[] = {
    {"MP4 - 智能电视高清MP4视频(*.mp4)", 0},
    {"4K - 4K高清电视DivX视频(*.mp4)", 1},
    {"Xvid - 电视高清Xvid视频(*.mp4)", 0},
    {"H.264 - H.264编码高清视频(*.mp4)", 1},
    {"AVI - 高清智能电视AVI视频(*.avi)", 0},
    {"4K - 4K高清电视AVI视频(*.avi)", 1},
    {"MKV - 智能电视适用的MKV视频(*.mkv)", 0},
    {"MOV - 高清MOV格式视频(*.mov)", 1},
    {"FLV - FLV网络视频(*.flv)", 0},
    {"WMV - WMV高清视频(*.wmv)", 1},
    {"MPG - 高清MPEG视频(*.mpg)", 0},
    {"MP4 - MPEG-4超高清视频(*.mp4)", 1},
};

// Category 34 (no menu item), preset codes 3500-3512.
constexpr TFormatItem Category34[] = {
    {"MP4 - 高清MPEG-4视频(*.mp4)", 0},
    {"MP4 - 网络机顶盒标准MP4视频(*.mp4)", 1},
    {"DivX - 网络机顶盒高清MP4视频DivX(*.mp4)", 0},
    {"MP4 - 高清Xvid编码视频(*.mp4)", 1},
    {"MP4 - 全高清H.264视频(*.mp4)", 0},
    {"MPG - 网络机顶盒MPEG-2视频(*.mpg)", 1},
    {"AVI - 网络机顶盒适用的AVI视频(*.avi)", 0},
    {"AVI - 高清AVI视频-网络机顶盒(*.avi)", 1},
    {"MKV - 高清MKV视频(*.mkv)", 0},
    {"MOV - 高清MOV视频(*.mov)", 1},
    {"FLV - FLV格式视频(*.flv)", 0},
    {"WMV - WMV高清格式视频(*.wmv)", 1},
    {"MPG - 高清晰MPG格式视频(*.mpg)", 0},
};

// Indexed by category id, so the order of the names is the mapping: two names swapped would show
// one category's formats under the other's id. Each span takes its length from its array, so lists
// of 4 to 16 items need no count kept by hand. A name left out would still compile; the lists
// behind it would move down by one id and the last would be empty. The banner codes follow (id +
// 1) * 100 + position, so category 19, position 7 is 2007, and an item inserted in the middle
// shifts the codes behind it.
constexpr std::span<const TFormatItem> Lists[CategoryCount] = {
    Category0, Category1, Category2, Category3, Category4, Category5, Category6, Category7, Category8,
    Category9, Category10, Category11, Category12, Category13, Category14, Category15, Category16, Category17,
    Category18, Category19, Category20, Category21, Category22, Category23, Category24, Category25,
    Category26, Category27, Category28, Category29, Category30, Category31, Category32, Category33,
    Category34,
};

}  // namespace

// The array converts to a span over its full length without copying an entry. The table is a
// compile-time constant with static storage, so the span stays valid for the whole run. A position
// in this span is not a category id: FormatList needs the id stored in the entry. Position 2
// (H.264视频) holds 22, whose list has four items, while FormatList(2) gives the seven items of the
// MP4 list.
std::span<const TCategoryMenuItem> CategoryMenu() { return Menu; }

// Answers for categories without a menu item too: FormatList(18) gives five items. An item is
// identified by category id and position together, not by its caption: "VCD - PAL视频格式(*.mpg)" is
// position 6 of category 14 (code 1506) and position 0 of category 16 (code 1700), and category 19
// has the same caption at positions 7, 8 and 9. Nor can an item's second number be computed from
// its position: it alternates between 0 and 1 in the other lists, but category 20 has 0 at both
// positions 6 and 7.
std::span<const TFormatItem> FormatList(int ACategoryId) {
  // The id is a signed int, so both ends are tested: -1 would read in front of the array and
  // CategoryCount one past its end. Ids 0 to 34 pass, 35 does not. A rejected id is reported only
  // by an empty span; a loop over it does nothing, but a caller that indexes the result has to
  // check its size first.
  if (ACategoryId < 0 || ACategoryId >= CategoryCount) return {};
  // Only a pointer and a length are copied; the items stay in the constant arrays above, so the
  // caller owns nothing and may keep the span. Id 34 reaches the last one, 13 items with the codes
  // 3500 to 3512.
  return Lists[ACategoryId];
}

}  // namespace catalogue
