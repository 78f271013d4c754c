// Constant tables of the earlier catalogue: its 17 categories and their format lists. Texts are kept
// exactly as the program shows them, repeated titles, double blanks and unbalanced parentheses included:
// each position is its own preset.
#include "catalogue/earlier/EarlierCatalogue.h"

namespace catalogue::earlier {
namespace {

// A row's position is the category index that FormatList accepts and that FindFormat derives from
// a code, so this table and Lists have to stay in the same order. Moving a row here alone would
// put a title above another category's formats. The number beside the title is separate from that
// index and follows it just up to row 11: the iPad row sits at index 12 but carries 15, while 13
// belongs to the AVI row at index 15. Using that number to pick a list would therefore open the
// wrong one from index 12 onwards.
constexpr TCategory CategoryTable[CategoryCount] = {
    {"常用视频", 0},    // 0
    {"常用音频", 1},    // 1
    {"HD视频", 2},      // 2
    {"iPod视频", 3},    // 3
    {"iPhone视频", 4},  // 4
    {"PSP视频", 5},     // 5
    {"3GP视频", 6},     // 6
    {"APPLE视频", 7},   // 7
    {"XboX视频", 8},    // 8
    {"PMP视频", 9},     // 9
    {"MP4视频", 10},    // 10
    {"Flash视频", 11},  // 11
    {"iPad视频", 15},   // 12: pictures 15, 18, 19, 13 and 14 from here on
    {"MPG视频", 18},    // 13
    {"SWF视频", 19},    // 14
    {"AVI视频", 13},    // 15
    {"MKV视频", 14},    // 16
};

// Category 0, codes 100-114.
constexpr TFormat Category0[] = {
    {"AVI - 音频视频交错格式(*.avi)",
     "AVI最常用的视频格式,语音和影像同步组合在一起的文件格式"},  // 0
    {"MP4 - MPEG-4视频格式(*.mp4)",
     "为网络广播和视频通信制定的压缩标准,有很小的体积和清晰的画质"},  // 1
    {"DivX - 视频格式(*.avi)",
     "DivX采用MPEG-4技术来压缩的数字多媒体格式,有接近DVD的画质和完美的音质"},  // 2
    {"MOV - 苹果QuickTime视频格式(*.mov)",
     "MOV即QuickTime影片格式，它是Apple公司开发的音频视频文件格式"},  // 3
    {"XviD - 视频格式(*.avi)",
     "XviD是世界上最流行的视频编码,很多电影是用XviD压制的"},  // 4
    {"MKV - Matroska视频格式(*.mkv)",
     "Matroska是一种新的多媒体封装格式 ，有超清晰的画面，和完美的音质"},  // 5
    {"MPEG-1视频格式(*.mpg)",
     "工业级标准而设计的压缩格式，具有VHS的画质和接近CD的音质"},  // 6
    {"MPEG-2视频格式(*.mpg)",
     "工业级标准而设计的压缩格式，具有广播级的视频画质和CD的音质"},  // 7
    {"ASF - 高级流视频格式(*.asf)",
     "微软制定的高级流媒体视频格式，被广泛用于网络"},  // 8
    {"3GP - 视频格式(*.3gp)",
     "3GP是一种3G流媒体的视频编码格式，手机支持的视频格式"},  // 9
    {"WMV - 视频格式(*.wmv)",
     "WMV是微软推出的一种流媒体格式,WMV格式的体积非常小,很适合在网上播放和传输"},  // 10
    {"DVD - 视频格式(*.mpg)",
     "DVD-数字视频光盘通,常用来播放标准电视机清晰度的电影,高质量的音乐"},  // 11
    {"SVCD - 视频格式(*.mpg)",
     "SVCD采用MPEG-2压缩,比VCD视频有更好的视频质量"},  // 12
    {"VCD - 视频格式(*.mpg)",
     "可以在VCD机上直接播放,也可以在配置了光驱的电脑中播放。"},  // 13
    {"RM - REAL视频格式(*.rm)",
     "RealNetWorks推出的一种流媒体格式,低码率,很适合在网上播放和传输"},  // 14
};

// Category 1, codes 200-212.
constexpr TFormat Category1[] = {
    {"MP3 - MPEG Layer-3音频格式(*.mp3)",
     "最流行的音频格式,具有体积小,音质高的特点,几乎成为网上音乐的代名词"},  // 0
    {"WMA - Windows媒体音频格式(*.wma)",
     "微软公司推出的与MP3格式齐名的一种新的音频格式"},  // 1
    {"WAV - 波形音频格式(*.wav)",
     "WAV为微软公司开发的波形声音文件格式"},  // 2
    {"AAC - 高级音频格式(*.aac)",
     "高级声音数据设计的文件压缩格式,与Mp3类似,苹果公司的ipod,iPhone支持的音频格式"},  // 3
    {"M4A - MPEG-4音频格式(*.m4a)",
     "M4A是MPEG4音频标准的文件,几乎所有支持MPEG4音频的软件都支持m4a音频"},  // 4
    {"OGG - Ogg Vorbis音频格式(*.ogg)",
     "OGG是一种常见的格式，在音乐软件、游戏音效、便携播放器、网络浏览器上都得到广泛支持"},  // 5
    {"RA - RealAudio音频格式(*.ra)",
     "RealNetworks制定的流媒体音频格式,便于网络传输的音频格式"},  // 6
    {"AC3 - 杜比数字AC-3音频格式(*.ac3)",
     "杜比数字AC-3是杜比公司开发的新一代家庭影院多声道数字音频系统。"},  // 7
    {"AIFF - 音频交换文件格式(*.aiff)",
     "AIFF是音频交换文件格式是Apple公司开发的声音文件格式,广泛应用于各种专业的音频软件中"},  // 8
    {"MP2 - MPEG Layer-2音频格式(*.mp2)",
     "MPEG Layer-2音频格式，具有CD级别的音质"},  // 9
    {"FLAC-音频格式(*.flac)",
     "FLAC是一套著名的无损压缩编码,所以还原CD音乐光盘音质"},  // 10
    {"MP4-MP4音频格式(*.m4a)",
     "MP4音频格式,具有完美的CD音质"},  // 11
    {"AMR-手机音频格式(*.amr)",
     "AMR是流行的手机数字音乐文件格式之一"},  // 12
};

// Category 2, codes 300-309.
constexpr TFormat Category2[] = {
    {"高清AVI视频格式(*.avi)",
     "高清晰AVI视频格式(DivX视频编码)"},  // 0
    {"高清AVI视频格式(*.avi)",
     "高清晰AVI视频格式(XviD视频编码)"},  // 1
    {"高清H264视频格式(*.mp4)",
     "高清晰H264视频格式(H264 AVC视频编码)"},  // 2
    {"高清MPEG-4视频格式(*.mp4)",
     "高清MPEG-4视频格式)"},  // 3
    {"高清MOV视频格式(*.mov)",
     "高清MOV视频格式(QuickTime苹果视频格式)"},  // 4
    {"高清ASF视频格式(*.asf)",
     "微软高清晰ASF视频格式(高级流视频格式)"},  // 5
    {"高清WMV视频格式(*.wmv)",
     "微软高清晰WMV视频格式(高级流视频格式)"},  // 6
    {"高清DVD视频格式(*.vob)",
     "高清DVD视频格式"},  // 7
    {"高清MPEG-2视频格式(*.mpg)",
     "高清MPEG-2视频格式"},  // 8
    {"高清MKV视频格式(*.mkv)",
     "高清MKV视频格式"},  // 9
};

// Category 3, codes 400-413.
constexpr TFormat Category3[] = {
    {"iPod (320X240) 高清晰视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240高质量)"},  // 0
    {"iPod (320X240) 高压缩视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240高压缩)"},  // 1
    {"iPod (320X240) 标准视频(*.mp4)",
     "为iPod优化的MPEG-4视频预置方案.(320*240标准)"},  // 2
    {"iPod Video2 TV OutPut视频(*.mp4)",
     "为iPod优化的电视TV视频预置方案."},  // 3
    {"iPod Video2 (640X480)视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480标准)"},  // 4
    {"iPod Video2 (640X480)高清晰视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480高清晰)"},  // 5
    {"iPod Video2 (640X480)高压缩视频(*.mp4)",
     "为iPod Video2优化的(640X480)视频预置方案.(640X480高压缩)"},  // 6
    {"iPod touch MPEG-4视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案."},  // 7
    {"iPod touch MPEG-4 480P视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(480P)"},  // 8
    {"iPod touch MPEG-4 480P高清晰视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(高清晰)"},  // 9
    {"iPod touch MPEG-4 480P高压缩视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(高压缩)"},  // 10
    {"iPod touch MPEG-4 480P宽屏视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(宽频)"},  // 11
    {"iPod touch MPEG-4 (320X240)视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(320*240)"},  // 12
    {"iPod touch MPEG-4 (480X320)视频(*.mp4)",
     "为iPod touch优化的MPEG-4视频预置方案.(480X320)"},  // 13
};

// Category 4, codes 500-505.
constexpr TFormat Category4[] = {
    {"iPhone MPEG-4视频(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案."},  // 0
    {"iPhone MPEG-4视频480P(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(480P)"},  // 1
    {"iPhone MPEG-4视频宽屏(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(宽屏)"},  // 2
    {"iPhone MPEG-4高清晰视频(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(高清晰)"},  // 3
    {"iPhone MPEG-4视频(320X240)(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(320*240)"},  // 4
    {"iPhone MPEG-4视频(480X320)(*.mp4)",
     "为iPhone优化的MPEG-4视频预置方案.(480*320)"},  // 5
};

// Category 5, codes 600-604.
constexpr TFormat Category5[] = {
    {"PSP MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案."},  // 0
    {"PSP AVC MPEG-4视频(*.mp4)",
     "为PSP优化的AVC MPEG-4视频预置方案."},  // 1
    {"PSP高清晰MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(高清晰)"},  // 2
    {"PSP高压缩MPEG-4视频(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(高压缩)"},  // 3
    {"PSP Video MPEG-4视频480P(*.mp4)",
     "为PSP优化的MPEG-4视频预置方案.(480P)"},  // 4
};

// Category 6, codes 700-713.
constexpr TFormat Category6[] = {
    {"3GPP -  第三代合作项目-3GP视频+AMR音频(*.3gp)",
     "第三代合作伙伴项目3GPP制定的多媒体格式，手机视频格式.(AMR音频)"},  // 0
    {"3GPP -  第三代合作项目-3GP视频+AAC音频(*.3gp)",
     "第三代合作伙伴项目3GPP制定的多媒体格式，手机视频格式.(AAC音频)"},  // 1
    {"3GPP2 -  第三代合作项目2-3G2视频+AMR音频(*.3g2)",
     "第三代合作伙伴项目2-3GPP2制定的多媒体格式，手机视频格式.(AMR音频)"},  // 2
    {"3GPP2 -  第三代合作项目2-3G2视频+AAC音频(*.3g2)",
     "第三代合作伙伴项目2-3GPP2制定的多媒体格式，手机视频格式.(AAC音频)"},  // 3
    {"黑莓手机3GP视频+AMR音频(*.3gp)",
     "为黑莓手机优化的AMR音频预置方案.(AMR音频)"},  // 4
    {"黑莓手机3GP视频+AAC音频(*.3gp)",
     "为黑莓手机优化的3GPP视频预置方案.(AAC音频)"},  // 5
    {"黑莓手机AVI视频(*.avi)",
     "为黑莓手机优化的AVI视频预置方案."},  // 6
    {"黑莓手机MPEG-4视频(*.mp4)",
     "为黑莓手机优化的MPEG-4视频预置方案."},  // 7
    {"黑莓手机AMR音频格式(*.amr)",
     "为黑莓手机优化的AMR音频格式预置方案."},  // 8
    {"Symbian智能平台手机专用MP4视频(*.mp4)",
     "为智能手机手机优化的MP4视频预置方案.(如诺基亚等)"},  // 9
    {"各种手机常用的MP4视频(*.mp4)",
     "为常用手机优化的MP4视频预置方案.(如索爱/三星/摩托罗拉等)"},  // 10
    {"各种手机常用的AVI视频(*.avi)",
     "为常用手机优化的AVI视频预置方案."},  // 11
    {"各种手机常用的MOV视频(*.mov)",
     "为手机优化的MOV视频预置方案."},  // 12
    {"各种手机常用的MP4视频(*.mp4)",
     "为手机优化的MP4视频预置方案."},  // 13
};

// Category 7, codes 800-804.
constexpr TFormat Category7[] = {
    {"Apple TV H264视频(320X240)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(320X240)"},  // 0
    {"Apple TV H264视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(640X480)"},  // 1
    {"Apple TV H264视频720P(1280X720)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(1280X720)"},  // 2
    {"Apple TV H264高清晰视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4 H264视频预置方案.(640X480高清晰)"},  // 3
    {"Apple TV MPEG-4高压缩视频480P(640X480)(*.mp4)",
     "为Apple TV优化的MPEG-4视频预置方案.(640X480高压缩)"},  // 4
};

// Category 8, codes 900-909.
constexpr TFormat Category8[] = {
    {"Xbox360 HD H.264视频(*.mp4)",
     "Xbox360支持AVC/H.264视频文件."},  // 0
    {"Xbox360 MCE HD MPEG-2视频(*.mpg)",
     "为Xbox360优化的高清晰MPEG-2视频预置方案."},  // 1
    {"Xbox360 MCE HD MPEG-2视频(*.mpg)",
     "为Xbox360优化的高清晰MPEG-2视频预置方案."},  // 2
    {"Xbox360 MPEG-4视频(*.mp4)",
     "为Xbox360优化的MP4视频预置方案."},  // 3
    {"Xbox360 MP4高清晰视频(*.mp4)",
     "为Xbox360优化的MP4视频预置方案.(高清晰)"},  // 4
    {"Xbox360 WMV视频(*.wmv)",
     "为Xbox360优化的WMV视频预置方案."},  // 5
    {"Xbox360 WMV HDTV视频(*.wmv)",
     "为Xbox360优化的WMV视频预置方案.(高清晰)"},  // 6
    {"Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(高清晰)."},  // 7
    {"Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(微软编码1)."},  // 8
    {"Xbox360 MCE 高清晰AVI视频(*.avi)",
     "为Xbox360优化的AVI视频预置方案.(微软编码2)."},  // 9
};

// Category 9, codes 1000-1007.
constexpr TFormat Category9[] = {
    {"爱可视AV500/GMini402视频(*.avi)",
     "为爱可视AV500/GMini402优化的MPEG-4视频预置方案"},  // 0
    {"爱可视AV700视频(*.avi)",
     "为爱可视AV700优化的MPEG-4视频预置方案"},  // 1
    {"Creative Zen Vision视频(*.avi)",
     "为Creative Zen Vision优化的MPEG-4视频预置方案"},  // 2
    {"Zune MPEG-4 AVC视频(*.mp4)",
     "为微软Zune优化的MPEG-4 AVC视频预置方案"},  // 3
    {"Zune MPEG-4 AVC视频(*.mp4)",
     "为微软Zune优化的MPEG-4 AVC视频预置方案"},  // 4
    {"Zune MPEG-4视频(*.mp4)",
     "为微软Zune优化的MPEG-4视频预置方案"},  // 5
    {"Zune WMV多媒体视频(*.wmv)",
     "为微软Zune优化的WMV多媒体视频预置方案"},  // 6
    {"iRiver PMP-100视频(*.avi)",
     "为iRiver PMP-100优化的MPEG-4视频预置方案"},  // 7
};

// Category 10, codes 1100-1104.
constexpr TFormat Category10[] = {
    {"MP4机播放的MP4视频格式(*.mp4)",
     "为各种MP4机优化的MPEG-4视频预置方案"},  // 0
    {"电脑上使用的MP4视频格式(*.mp4)",
     "为电脑上使用的MP4优化的MPEG-4视频预置方案"},  // 1
    {"MPEG-4视频高清晰视频(*.mp4)",
     "MPEG-4视频预置方案(高清晰编码格式)"},  // 2
    {"MP4 AVC视频(*.mp4)",
     "MPEG-4 AVC视频预置方案"},  // 3
    {"MP4 H264编码视频(*.mp4)",
     "优化的MPEG-4视频预置方案(H264高清晰编码)"},  // 4
};

// Category 11, codes 1200-1203.
constexpr TFormat Category11[] = {
    {"FLV在线网络视频(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)"},  // 0
    {"SWF动画视频FLASH动画视频(*.swf)",
     "最常用的FLASH动画视频预置方案，动画格式为SWF文件"},  // 1
    {"FLV在线网络音频格式(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)(音频格式)"},  // 2
    {"SWF动画视频FLASH动画音频格式(*.swf)",
     "最常用的FLASH动画视频预置方案，动画格式为SWF文件(音频格式)"},  // 3
};

// Category 12, codes 1300-1305.
constexpr TFormat Category12[] = {
    {"iPad标准视频格式(*.mp4)",
     "标准的iPad的MPEG-4视频预置方案."},  // 0
    {"iPad高清视频格式H.264编码(*.mp4)",
     "HD高清的iPad的MPEG-4视频预置方案.(H.264编码)"},  // 1
    {"iPad MPEG-4视频格式 XviD编码 (*.mp4)",
     "为iPad优化的MPEG-4视频预置方案.(XviD视频编码)"},  // 2
    {"iPad 720P HD高清晰视频MPEG-4(*.mp4)",
     "720P高清的iPad的MPEG-4视频预置方案."},  // 3
    {"iPad 优化视频方案1(*.mp4)",
     "为iPad优化的MPEG-4视频预置方案1."},  // 4
    {"iPad 优化视频方案2(*.mp4)",
     "为iPad优化的MPEG-4视频预置方案2."},  // 5
};

// Category 13, codes 1400-1410.
constexpr TFormat Category13[] = {
    {"MPG标准视频(*.mpg)",
     "MPG格式标准视频，电脑常用格式"},  // 0
    {"MPEG-1标准视频(*.mpg)",
     "最常用的MPEG-1标准视频预置方案"},  // 1
    {"MPEG-2标准视频(*.mpg)",
     "最常用的MPEG-2标准视频预置方案，液晶电视常用"},  // 2
    {"MPEG-4标准视频(*.mp4)",
     "最常用的MPEG-4标准视频预置方案，MP4视频格式"},  // 3
    {"MPEG-2高清HD视频(*.mpg)",
     "HD高清的MPEG-2视频预置方案，高清MPG视频格式，高清液晶电视常用"},  // 4
    {"MPEG-4高清HD视频(*.mp4)",
     "HD高清的MPEG-4标准视频预置方案，高清MP4视频格式"},  // 5
    {"MPEG-2优化视频(*.mpg)",
     "常用的MPEG-2优化视频预置方案"},  // 6
    {"MPEG-2高压缩视频(*.mpg)",
     "常用的MPEG-2高压缩视频预置方案"},  // 7
    {"DVD格式高清晰视频(*.mpg)",
     "标准的DVD格式高清晰视频预置方案"},  // 8
    {"SVCD格式标清视频(*.mpg)",
     "标准的SVCD格式标清视频预置方案"},  // 9
    {"VCD格式清晰视频(*.mpg)",
     "标准的VCD格式清晰视频预置方案"},  // 10
};

// Category 14, codes 1500-1506.
constexpr TFormat Category14[] = {
    {"标准的SWF视频格式(*.swf)",
     "电脑上常用的标准的SWF视频格式"},  // 0
    {"高清的SWF动画视频FLASH动画视频(*.swf)",
     "高清的FLASH动画视频预置方案，动画格式为SWF文件"},  // 1
    {"优化的SWF视频格式(*.swf)",
     "采用优化方式处理的SWF视频格式"},  // 2
    {"高压缩的SWF视频格式(*.swf)",
     "采用高压缩方式处理的SWF视频格式，便于网络传输"},  // 3
    {"FLV在线网络视频(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)"},  // 4
    {"SWF动画视频FLASH动画音频格式(*.swf)",
     "最常用的FLASH动画视频预置方案，动画格式为SWF文件(音频格式)"},  // 5
    {"FLV在线网络音频格式(*.flv)",
     "在线视频网站常用的视频预置方案如(优酷、酷六、土豆网)(音频格式)"},  // 6
};

// Category 15, codes 1600-1606.
constexpr TFormat Category15[] = {
    {"AVI标准视频(*.avi)",
     "最常用的AVI标准视频格式，采用DivX编码"},  // 0
    {"HD高清晰AVI标准视频(*.avi)",
     "HD高清晰的AVI标准视频格式，采用H.264编码"},  // 1
    {"网络上常用的AVI视频(*.avi)",
     "网络上常用的AVI视频视频格式，采用XivD编码"},  // 2
    {"电脑上常用的AVI视频(*.avi)",
     "电脑上常用的AVI视频视频格式，采用XivD编码"},  // 3
    {"优化的AVI视频(*.avi)",
     "优化的AVI视频视频格式，采用DivX编码"},  // 4
    {"高压缩的AVI视频(*.avi)",
     "高压缩的AVI视频视频格式，采用XivD编码"},  // 5
    {"高清的HD AVI视频(*.avi)",
     "高清的AVI视频视频格式，采用XivD编码"},  // 6
};

// Category 16, codes 1700-1706.
constexpr TFormat Category16[] = {
    {"MKV标准视频(*.mkv)",
     "最常用的标准MKV视频格式"},  // 0
    {"HD高清MKV视频(*.mkv)",
     "HD高清晰的MKV标准视频格式，采用H.264编码"},  // 1
    {"网络上常用的MKV视频(*.mkv)",
     "网络上常用的MKV视频视频格式，采用XivD编码"},  // 2
    {"电脑上常用的MKV标准视频(*.mkv)",
     "电脑上常用的AVI视频视频格式，采用XivD编码"},  // 3
    {"优化的MKV视频(*.mkv)",
     "优化的MKV视频视频格式，采用DivX编码"},  // 4
    {"高压缩的MKV视频(*.mkv)",
     "高压缩的MKV视频视频格式，采用XivD编码"},  // 5
    {"高清的HD MKV视频(*.mkv)",
     "高清的MKV视频视频格式，采用XivD编码"},  // 6
};

// Each element views one of the arrays above and takes its length from that array, so a row
// appended to a category is picked up here without a count to maintain. Inserting or removing a
// row in the middle shifts the codes of the rows behind it, because the position is the code's
// last two digits. The array bound rejects surplus entries at compile time, but a missing one
// would compile and leave an empty list at the end. The 17 lists hold between 4 and 15 rows, 147
// together.
constexpr std::span<const TFormat> Lists[CategoryCount] = {
    Category0,  Category1,  Category2,  Category3,  Category4,  Category5,  Category6,  Category7,  Category8,
    Category9,  Category10, Category11, Category12, Category13, Category14, Category15, Category16,
};

}  // namespace

// Returns a view of the constant table, not a copy. The table has static storage duration, so the
// span and the titles it leads to stay valid for the whole run. An element's position in the span
// is the index to hand to FormatList.
std::span<const TCategory> Categories() { return CategoryTable; }

// Maps a zero-based category index to its rows, so index 0 gives the list behind codes 100-114.
// The result is a small view onto constant data that callers may keep. FindFormat and
// AllPresetCodes both go through this function, which keeps the range check in one place.
std::span<const TFormat> FormatList(int ACategoryIndex) {
  // Both ends are checked because the index is signed and may come from arithmetic on a code. An
  // index out of range yields an empty span instead of an error, and FindFormat builds on that:
  // code 1800 gives index 17, receives an empty list and ends in nullptr without a check of its
  // own for the upper limit.
  if (ACategoryIndex < 0 || ACategoryIndex >= CategoryCount) return {};
  return Lists[ACategoryIndex];
}

// Splits a code into its hundreds, which are the category index plus one, and its last two digits,
// which are the row. Code 1305 gives 1305 / 100 - 1 = 12 and 1305 % 100 = 5, the last row of the
// iPad list. The pointer refers to the constant table, so it stays valid and must not be freed.
// Search by code rather than by title: codes 901 and 902 have identical texts, as do 1003 and
// 1004, and 1200 repeats as 1504.
const TFormat* FindFormat(int APresetCode) {
  // Needed for negative codes above all. Division and remainder truncate toward zero, so -1 would
  // give category -1 with an empty list but also row -1, and -1 < 0 would pass the size test below
  // and index in front of an empty span. Codes 0-99 would end in nullptr even without this line,
  // since their category index is -1 and their row is not negative.
  if (APresetCode < 100) return nullptr;
  // The subtraction is there because codes start at 100 while categories count from 0. Codes
  // 100-199 all land on index 0, whether or not a row exists for them; the size test below sorts
  // out the gaps.
  const std::span<const TFormat> list = FormatList(APresetCode / 100 - 1);
  // Two digits leave room for rows 0-99 in a category. A list with more than 100 rows would have
  // rows that no code reaches here, as the next number already belongs to the following category.
  const int formatIndex = APresetCode % 100;
  // Code 114 reaches row 14 of the 15 rows in the first list, whereas 115 gives 15 < 15 and
  // returns nullptr. The size is cast to int so that the comparison stays signed, and the row is
  // cast back for indexing, which is sound because the guard above has excluded negative values.
  return formatIndex < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(formatIndex)] : nullptr;
}

// Builds a new vector on each call, which the caller owns. The codes come out category by category
// and in row order within each one: 100-114, then 200-212, up to 1700-1706. They are therefore
// ascending, with gaps between categories, so a code is not a position in this vector: 200 stands
// at position 15.
std::vector<int> AllPresetCodes() {
  std::vector<int> codes;
  // Avoids reallocation while the codes are appended. It affects capacity alone; the number of
  // codes returned follows from the lists, even if the constant and the lists disagreed.
  codes.reserve(PresetCount);
  // The inner bound is read from the list itself, so an added row gets its code without a change
  // here, and an empty list would contribute nothing.
  for (int category = 0; category < CategoryCount; ++category)
    for (int format = 0; format < static_cast<int>(FormatList(category).size()); ++format)
      codes.push_back(PresetCode(category, format));
  return codes;
}

}  // namespace catalogue::earlier
