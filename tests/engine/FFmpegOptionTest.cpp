// The option dispatcher: one table over every option name with the value it is given and the outcome
// (the field it sets, the line it only logs, or the message it is refused with).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/OptionValues.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "tests/support/PollingFFmpeg.h"
#include "tests/support/TestSupport.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Captures the logger's lines on the logging thread for the life of the object.
class LogCapture {
public:
  // The logger is shared by the whole process, so its two settings are saved before they are
  // changed. Debug level is set so that lower levels are not filtered out, and the handler is
  // installed last, when everything it needs is ready.
  LogCapture() {
    FWasInMain = DefaultLogger()->TriggerEventInMainThread();
    FLevel = DefaultLogger()->LogLevel();
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetLogLevel(llDebug);
    // The handler captures this, so the object must outlive its registration; the destructor
    // removes it. Lines may arrive on whichever thread logs, hence the lock.
    DefaultLogger()->SetOnLog([this](const void*, std::uint32_t, TLogLevel ALevel, const std::string& AText) {
      std::lock_guard<std::mutex> lock(FMutex);
      FLines.push_back({ALevel, AText});
    });
  }
  // The handler goes first, so that no line reaches this object while the settings are put back.
  // Captures restore what they found, so nested ones have to end in reverse order, as local
  // objects do.
  ~LogCapture() {
    DefaultLogger()->SetOnLog(nullptr);
    DefaultLogger()->SetTriggerEventInMainThread(FWasInMain);
    DefaultLogger()->SetLogLevel(FLevel);
  }
  // Both level and text must match exactly; a line that merely contains the text does not count.
  bool Has(TLogLevel ALevel, const std::string& AText) const {
    std::lock_guard<std::mutex> lock(FMutex);
    return std::any_of(FLines.begin(), FLines.end(),
                       [&](const auto& line) { return line.first == ALevel && line.second == AText; });
  }
  // Like Has, but for a line at whatever level, which suits a check that a text is absent.
  bool HasText(const std::string& AText) const {
    std::lock_guard<std::mutex> lock(FMutex);
    return std::any_of(FLines.begin(), FLines.end(), [&](const auto& line) { return line.second == AText; });
  }
  // Counts the captured lines of all levels, so call Clear just before the step whose output is to
  // be counted.
  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FLines.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(FMutex);
    FLines.clear();
  }

private:
  // Mutable so that the const queries can lock it; it guards FLines against the handler.
  mutable std::mutex FMutex;
  std::vector<std::pair<TLogLevel, std::string>> FLines;
  // The logger's settings as the constructor found them. The initial values here are overwritten
  // before use.
  bool FWasInMain = true;
  TLogLevel FLevel = llInfo;
};

// The exception class a refusal is expected to raise. Other stands for the general Exception,
// whose message the test does not compare.
enum class Refusal { FFmpeg, Convert, Assertion, Other };

// A transcoder whose option fields the tables below can read.
class TOptionProbe : public testing_support::TPollingFFmpeg {
public:
  // Room for 4 files. Reset runs at once, so that a new probe holds the same state as one reset
  // later.
  TOptionProbe() : TPollingFFmpeg(4) { Reset(); }

  // An option that changes pending state; Check reads the state back.
  struct SetRow {
    Options Before;  // applied first
    std::string Name, Value;
    // Runs after SetOption has returned without raising. An ASSERT inside it leaves the lambda,
    // not the test, so the remaining rows still run.
    std::function<void(TOptionProbe&)> Check;
  };
  // An option that only logs: the line it logs, and no option field changes.
  struct LogRow {
    // A row names its option and value, then the exact line to be found in the log. Unlike the
    // other two tables there is no Before: the option is applied to a fresh transcoder.
    std::string Name, Value;
    TLogLevel Level;
    std::string Text;
  };
  // An option that is refused: the exception and its message; with Unchanged nothing changed.
  struct RefusedRow {
    // Applied before the snapshot is taken, so these settings belong to the state that the refusal
    // must preserve.
    Options Before;
    std::string Name, Value;
    Refusal Kind;
    // Compared in full with what the exception says, except where Kind is Other.
    std::string Message;
    // False for a value that may be refused after part of it has been stored; the test then skips
    // the comparison of snapshots.
    bool Unchanged = true;
  };

  // The tables are members so that their lambdas have the class's own access to the inherited
  // option fields. They are functions and not static data, so the rows are built when a test asks
  // for them.
  static std::vector<SetRow> SetRows();
  static std::vector<LogRow> LogRows();
  static std::vector<RefusedRow> RefusedRows();

  // Goes through SetOption in the order given, since one option can depend on an earlier one: a
  // crop needs the size from "s". An exception passes to the caller, and the options before it
  // stay applied.
  void Apply(const Options& AOptions) {
    for (const auto& [name, value] : AOptions) SetOption(name, value);
  }
  void OpenFakeOutput() { Fnb_output_files = 1; }
  void SetFrameSize(int AWidth, int AHeight) {
    Fframe_width = AWidth;
    Fframe_height = AHeight;
  }

  // Every option field as text, to see that a refused or ignored option changed nothing.
  std::string Snapshot() const {
    // Two snapshots are equal when every value written here is equal, so a new option field must
    // be added here or the tests will not notice a change to it. The text is meant for comparison
    // and is not parsed anywhere.
    std::ostringstream s;
    // Writes "name=value;", so a difference in a failed comparison can be traced to its field.
    auto str = [&](const char* n, const auto& v) { s << n << '=' << v << ';'; };
    str("fmt", Flast_asked_format);
    str("w", Fframe_width);
    str("h", Fframe_height);
    str("aspect", Fframe_aspect_ratio);
    str("pix", static_cast<int>(Fframe_pix_fmt));
    str("smp", static_cast<int>(Faudio_sample_fmt));
    str("bands", Fframe_topBand + 10 * Fframe_bottomBand + 100 * Fframe_leftBand + 1000 * Fframe_rightBand);
    // One entry per element under the same name; the order in the array tells them apart.
    for (int v : Fmax_frames) str("maxf", v);
    str("rate", Fframe_rate.num * 100000 + Fframe_rate.den);
    str("q", Fvideo_qscale);
    // For the matrices the size stands for the content: 0 entries against 64 shows whether one was
    // stored.
    str("intra", Fintra_matrix.size());
    str("inter", Finter_matrix.size());
    str("rc", Fvideo_rc_override_string);
    str("vn", Fvideo_disable);
    str("vdt", Fvideo_discard);
    str("vcodec", Fvideo_codec_name);
    str("vtag", Fvideo_codec_tag);
    str("vlang", Fvideo_language);
    str("sameq", Fsame_quality);
    str("deint", Fdo_deinterlace);
    str("top", Ftop_field_first);
    str("me", Fme_threshold);
    str("dc", Fintra_dc_precision);
    str("loopi", Floop_input);
    str("loopo", Floop_output);
    str("qph", Fqp_hist);
    str("vf", Fvfilters);
    str("intraonly", Fintra_only);
    str("ffps", Fforce_fps);
    str("pgm", Fpgmyuv_compatibility_hack);
    str("vc", Fvideo_channel);
    str("tvstd", Fvideo_standard);
    str("vglobal", Fvideo_global_header);
    str("ar", Faudio_sample_rate);
    str("aq", Faudio_qscale);
    str("an", Faudio_disable);
    str("ac", Faudio_channels);
    str("acodec", Faudio_codec_name);
    str("atag", Faudio_codec_tag);
    str("alang", Faudio_language);
    str("vol", Faudio_volume);
    str("async", Faudio_sync_method);
    str("adrift", Faudio_drift_threshold);
    str("sn", Fsubtitle_disable);
    str("scodec", Fsubtitle_codec_name);
    str("slang", Fsubtitle_language);
    str("stag", Fsubtitle_codec_tag);
    // One decimal digit per kind: an audio copy gives 1, a video copy 10 and both together 11.
    str("copies", Faudio_stream_copy + 10 * Fvideo_stream_copy + 100 * Fsubtitle_stream_copy);
    str("preload", Fmux_preload);
    str("maxdelay", Fmux_max_delay);
    str("t", Frecording_time);
    str("ss", Fstart_time);
    str("stamp", Frecording_timestamp);
    str("itsoffset", Finput_ts_offset);
    str("meta", Fmetadata.size());
    str("hex", Fdo_hex_dump);
    str("dump", Fdo_pkt_dump);
    str("psnr", Fdo_psnr);
    str("pass", Fdo_pass);
    str("passlog", Fpass_logfilename_prefix);
    str("vsync", Fvideo_sync_method);
    str("copyts", Fcopy_ts);
    str("shortest", Fopt_shortest);
    str("vstats", Fvstats_filename);
    str("programid", Fopt_programid);
    str("copyinkf", Fcopy_initial_nonkeyframes);
    str("re", Frate_emu);
    str("xerror", Fexit_on_error);
    str("vhook", Fusing_vhook);
    // Whether there is a hook, not its address, because snapshots of two different transcoders are
    // compared and addresses would differ.
    str("hooks", FFirstHook != nullptr);
    str("verbose", Fverbose);
    str("threads", Fthread_count);
    str("isync", Finput_sync);
    str("fs", Flimit_filesize);
    str("dts", Fdts_delta_threshold);
    // Numbers of filters folded into digits: one video filter and two audio filters give 1 + 20 =
    // 21.
    str("bsf", Fvideo_bitstream_filters.size() + 10 * Faudio_bitstream_filters.size() +
                   100 * Fsubtitle_bitstream_filters.size());
    // Covers the generic options, which have no field of their own; storing one shows as a larger
    // count.
    str("generic", FOptions.opt_names.size());
    str("maps", Fnb_stream_maps);
    str("metamaps", Fnb_meta_data_maps);
    for (int v : Fstreamid_map) str("sid", v);
    // Takes the scales of the first input file, the one that "itsscale" with file 0 would change.
    for (double v : Finput_files_ts_scale[0]) str("scale", v);
    str("total", FTotalOutputDuration.load());
    // Belongs to the shared logger and not to this transcoder. Snapshots to be compared must
    // therefore be taken under the same log level, for example within the life of one LogCapture.
    str("loglevel", static_cast<int>(DefaultLogger()->LogLevel()));
    return s.str();
  }
};

// Each row is {Before, Name, Value, Check} and gets a transcoder of its own, so rows do not
// influence one another and their order does not matter. Where the expected result could also be a
// default, Before first sets something else: "vn" is switched on before "0" switches it off.
std::vector<TOptionProbe::SetRow> TOptionProbe::SetRows() {
  using F = TOptionProbe&;
  // The rows for copyts and xerror give "0" and still expect true: these two switch on whatever
  // the value. Further down, some values are accepted without effect: "ar" with 0 leaves 44100,
  // "ac" with -1 leaves 2, and "croptop" with -3 leaves a band of 0.
  return {
      // flags: true unless exactly "0"
      {{}, "dump", "", [](F f) { EXPECT_TRUE(f.Fdo_pkt_dump); }},
      {{}, "hex", "1", [](F f) { EXPECT_TRUE(f.Fdo_hex_dump); }},
      {{}, "re", "yes", [](F f) { EXPECT_TRUE(f.Frate_emu); }},
      {{}, "loop_input", "", [](F f) { EXPECT_TRUE(f.Floop_input); }},
      {{}, "shortest", "", [](F f) { EXPECT_TRUE(f.Fopt_shortest); }},
      {{}, "intra", "", [](F f) { EXPECT_TRUE(f.Fintra_only); }},
      {{}, "vn", "", [](F f) { EXPECT_TRUE(f.Fvideo_disable); }},
      {{{"vn", ""}}, "vn", "0", [](F f) { EXPECT_FALSE(f.Fvideo_disable); }},
      {{}, "sameq", "", [](F f) { EXPECT_TRUE(f.Fsame_quality); }},
      {{}, "deinterlace", "", [](F f) { EXPECT_TRUE(f.Fdo_deinterlace); }},
      {{}, "psnr", "", [](F f) { EXPECT_TRUE(f.Fdo_psnr); }},
      {{}, "qphist", "", [](F f) { EXPECT_TRUE(f.Fqp_hist); }},
      {{}, "force_fps", "", [](F f) { EXPECT_TRUE(f.Fforce_fps); }},
      {{}, "an", "", [](F f) { EXPECT_TRUE(f.Faudio_disable); }},
      {{{"an", ""}}, "an", "0", [](F f) { EXPECT_FALSE(f.Faudio_disable); }},
      {{}, "sn", "", [](F f) { EXPECT_TRUE(f.Fsubtitle_disable); }},
      {{}, "isync", "", [](F f) { EXPECT_TRUE(f.Finput_sync); }},
      {{}, "copyts", "0", [](F f) { EXPECT_TRUE(f.Fcopy_ts); }},
      {{}, "xerror", "0", [](F f) { EXPECT_TRUE(f.Fexit_on_error); }},
      // integers, stored without range checks
      {{}, "loop_output", "3", [](F f) { EXPECT_EQ(f.Floop_output, 3); }},
      {{}, "vsync", "2", [](F f) { EXPECT_EQ(f.Fvideo_sync_method, 2); }},
      {{}, "async", "1", [](F f) { EXPECT_EQ(f.Faudio_sync_method, 1); }},
      {{}, "vglobal", "1", [](F f) { EXPECT_EQ(f.Fvideo_global_header, 1); }},
      {{}, "programid", "-7", [](F f) { EXPECT_EQ(f.Fopt_programid, -7); }},
      {{}, "copyinkf", "1", [](F f) { EXPECT_EQ(f.Fcopy_initial_nonkeyframes, 1); }},
      {{}, "vdt", "0x10", [](F f) { EXPECT_EQ(f.Fvideo_discard, 16); }},
      {{}, "dc", "10", [](F f) { EXPECT_EQ(f.Fintra_dc_precision, 10); }},
      {{}, "vol", "-5", [](F f) { EXPECT_EQ(f.Faudio_volume, -5); }},
      {{}, "vol", "0", [](F f) { EXPECT_EQ(f.Faudio_volume, 0); }},
      {{}, "vframes", "100", [](F f) { EXPECT_EQ(f.Fmax_frames[0], 100); }},
      {{}, "aframes", "200", [](F f) { EXPECT_EQ(f.Fmax_frames[1], 200); }},
      {{}, "dframes", "300", [](F f) {
         EXPECT_EQ(f.Fmax_frames[2], 300);
         // The fourth limit keeps its default, the largest int, which shows that "dframes" writes
         // to index 2 alone.
         EXPECT_EQ(f.Fmax_frames[3], 2147483647);
       }},
      {{}, "fs", "5000000000", [](F f) { EXPECT_EQ(f.Flimit_filesize, 5000000000LL); }},
      // decimals
      {{}, "adrift_threshold", "0.25", [](F f) { EXPECT_FLOAT_EQ(f.Faudio_drift_threshold, 0.25f); }},
      {{}, "dts_delta_threshold", "3", [](F f) { EXPECT_FLOAT_EQ(f.Fdts_delta_threshold, 3.0f); }},
      {{}, "aq", "4.5", [](F f) { EXPECT_FLOAT_EQ(f.Faudio_qscale, 4.5f); }},
      {{}, "muxdelay", "-1", [](F f) { EXPECT_FLOAT_EQ(f.Fmux_max_delay, -1.0f); }},
      {{}, "muxpreload", "0", [](F f) { EXPECT_FLOAT_EQ(f.Fmux_preload, 0.0f); }},
      // texts
      {{}, "vlang", "eng", [](F f) { EXPECT_EQ(f.Fvideo_language, "eng"); }},
      {{}, "alang", "中文", [](F f) { EXPECT_EQ(f.Faudio_language, "中文"); }},
      {{}, "slang", "fre", [](F f) { EXPECT_EQ(f.Fsubtitle_language, "fre"); }},
      {{}, "passlogfile", "/tmp/pass", [](F f) { EXPECT_EQ(f.Fpass_logfilename_prefix, "/tmp/pass"); }},
      // formats, sizes, rates
      {{}, "f", "mp4", [](F f) { EXPECT_EQ(f.Flast_asked_format, "mp4"); }},
      {{}, "f", "pgmyuv", [](F f) {
         // "pgmyuv" is an alias: the format stored is image2, and a separate flag remembers how it
         // was asked for.
         EXPECT_EQ(f.Flast_asked_format, "image2");
         EXPECT_EQ(f.Fpgmyuv_compatibility_hack, 1);
       }},
      {{{"f", "avi"}}, "f", "", [](F f) { EXPECT_EQ(f.Flast_asked_format, "avi"); }},
      {{}, "r", "30000/1001", [](F f) {
         // The rate is kept as the fraction given, not rounded to 29.97.
         EXPECT_EQ(f.Fframe_rate.num, 30000);
         EXPECT_EQ(f.Fframe_rate.den, 1001);
       }},
      {{}, "r", "ntsc", [](F f) { EXPECT_EQ(av_cmp_q(f.Fframe_rate, AVRational{30000, 1001}), 0); }},
      {{}, "s", "qcif", [](F f) {
         // A size can be given by name as well as in the form WxH.
         EXPECT_EQ(f.Fframe_width, 176);
         EXPECT_EQ(f.Fframe_height, 144);
       }},
      {{}, "s", "641x481", [](F f) {  // odd sizes are accepted
         EXPECT_EQ(f.Fframe_width, 641);
         EXPECT_EQ(f.Fframe_height, 481);
       }},
      {{}, "aspect", "16:9", [](F f) { EXPECT_FLOAT_EQ(f.Fframe_aspect_ratio, 1.7777778f); }},
      {{}, "aspect", "-4:3", [](F f) { EXPECT_FLOAT_EQ(f.Fframe_aspect_ratio, -1.3333334f); }},
      {{}, "aspect", "2.35", [](F f) { EXPECT_FLOAT_EQ(f.Fframe_aspect_ratio, 2.35f); }},
      {{}, "pix_fmt", "yuv422p", [](F f) { EXPECT_EQ(f.Fframe_pix_fmt, AV_PIX_FMT_YUV422P); }},
      {{}, "sample_fmt", "s16", [](F f) { EXPECT_EQ(f.Faudio_sample_fmt, AV_SAMPLE_FMT_S16); }},
      {{}, "sample_fmt", "nonsense", [](F f) { EXPECT_EQ(f.Faudio_sample_fmt, AV_SAMPLE_FMT_NONE); }},
      // crops reduce the current frame size
      {{{"s", "640x480"}}, "croptop", "10", [](F f) {
         // The band is stored and the height shrinks with it: 480 - 10 = 470. A second crop would
         // start from 470, so the size has to be set before the crops.
         EXPECT_EQ(f.Fframe_topBand, 10);
         EXPECT_EQ(f.Fframe_height, 470);
       }},
      {{{"s", "640x480"}}, "cropbottom", "20", [](F f) {
         EXPECT_EQ(f.Fframe_bottomBand, 20);
         EXPECT_EQ(f.Fframe_height, 460);
       }},
      {{{"s", "640x480"}}, "cropleft", "30", [](F f) {
         // Left and right take from the width in the same way: 640 - 30 = 610 here.
         EXPECT_EQ(f.Fframe_leftBand, 30);
         EXPECT_EQ(f.Fframe_width, 610);
       }},
      {{{"s", "640x480"}}, "cropright", "40", [](F f) {
         EXPECT_EQ(f.Fframe_rightBand, 40);
         EXPECT_EQ(f.Fframe_width, 600);
       }},
      {{{"s", "640x480"}}, "croptop", "0", [](F f) {
         // A band of 0 is valid and leaves the height alone.
         EXPECT_EQ(f.Fframe_topBand, 0);
         EXPECT_EQ(f.Fframe_height, 480);
       }},
      {{}, "croptop", "-3", [](F f) { EXPECT_EQ(f.Fframe_topBand, 0); }},
      {{}, "qscale", "255", [](F f) { EXPECT_FLOAT_EQ(f.Fvideo_qscale, 255.0f); }},
      {{}, "qscale", "0.5", [](F f) { EXPECT_FLOAT_EQ(f.Fvideo_qscale, 0.5f); }},
      // codecs and tags
      {{{"vcodec", "mpeg4"}}, "vcodec", "copy", [](F f) {
         // "copy" is a request and not an encoder: it clears the name set before and raises the
         // copy flag.
         EXPECT_EQ(f.Fvideo_codec_name, "");
         EXPECT_EQ(f.Fvideo_stream_copy, 1);
       }},
      {{{"vcodec", "copy"}}, "vcodec", "mpeg4", [](F f) {
         EXPECT_EQ(f.Fvideo_codec_name, "mpeg4");
         EXPECT_EQ(f.Fvideo_stream_copy, 1);  // cleared only when the stream is made
       }},
      {{{"vcodec", "mpeg4"}}, "vcodec", "", [](F f) { EXPECT_EQ(f.Fvideo_codec_name, "mpeg4"); }},
      {{}, "acodec", "libmp3lame", [](F f) { EXPECT_EQ(f.Faudio_codec_name, "libmp3lame"); }},
      {{}, "acodec", "copy", [](F f) { EXPECT_EQ(f.Faudio_stream_copy, 1); }},
      {{}, "scodec", "mov_text", [](F f) { EXPECT_EQ(f.Fsubtitle_codec_name, "mov_text"); }},
      {{}, "scodec", "copy", [](F f) { EXPECT_EQ(f.Fsubtitle_stream_copy, 1); }},
      {{}, "vtag", "XVID", [](F f) { EXPECT_EQ(f.Fvideo_codec_tag, MKTAG('X', 'V', 'I', 'D')); }},
      {{}, "atag", "mp4a", [](F f) { EXPECT_EQ(f.Faudio_codec_tag, MKTAG('m', 'p', '4', 'a')); }},
      {{}, "stag", "tx3g", [](F f) { EXPECT_EQ(f.Fsubtitle_codec_tag, MKTAG('t', 'x', '3', 'g')); }},
      {{{"vtag", "DIVX"}}, "vtag", "", [](F f) { EXPECT_EQ(f.Fvideo_codec_tag, MKTAG('D', 'I', 'V', 'X')); }},
      {{}, "vfilters", "scale=320:240", [](F f) { EXPECT_EQ(f.Fvfilters, "scale=320:240"); }},
      {{{"vf", "hflip"}}, "vf", "", [](F f) { EXPECT_EQ(f.Fvfilters, "hflip"); }},
      // other setters
      {{}, "me_threshold", "7", [](F f) { EXPECT_EQ(f.Fme_threshold, 7); }},
      {{}, "pass", "2", [](F f) { EXPECT_EQ(f.Fdo_pass, 2); }},
      {{}, "top", "0", [](F f) { EXPECT_EQ(f.Ftop_field_first, 0); }},
      {{}, "vc", "3", [](F f) { EXPECT_EQ(f.Fvideo_channel, 3); }},
      {{}, "tvstd", "pal", [](F f) { EXPECT_EQ(f.Fvideo_standard, "pal"); }},
      {{}, "v", "-1", [](F f) { EXPECT_EQ(f.Fverbose, -1); }},
      {{}, "ar", "22050", [](F f) { EXPECT_EQ(f.Faudio_sample_rate, 22050); }},
      {{}, "ar", "0", [](F f) { EXPECT_EQ(f.Faudio_sample_rate, 44100); }},
      {{}, "ac", "6", [](F f) { EXPECT_EQ(f.Faudio_channels, 6); }},
      {{}, "ac", "-1", [](F f) { EXPECT_EQ(f.Faudio_channels, 2); }},
      {{}, "loglevel", "error", [](F) { EXPECT_EQ(DefaultLogger()->LogLevel(), llError); }},
      // bit rates and other generic options, kept as name/value pairs
      {{}, "b", "64", [](F f) {
         // The value is kept as text under the video options and is not scaled: "64" stays 64 bits
         // per second, which is why this option also logs a warning.
         const AVDictionaryEntry* e = ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], "b", nullptr, 0);
         ASSERT_NE(e, nullptr);
         EXPECT_STREQ(e->value, "64");
       }},
      {{}, "vb", "1200k", [](F f) {
         // "vb" is stored under the library's name "b", and the suffix stays in the text for the
         // library to read.
         const AVDictionaryEntry* e = ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], "b", nullptr, 0);
         ASSERT_NE(e, nullptr);
         EXPECT_STREQ(e->value, "1200k");
       }},
      {{}, "ab", "64000", [](F f) {  // FFmpeg 5.1 knows "ab" itself, as the audio bit rate
         const AVDictionaryEntry* e = ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_AUDIO], "ab", nullptr, 0);
         ASSERT_NE(e, nullptr);
         EXPECT_STREQ(e->value, "64000");
         // Shows that the audio rate did not end up as the video bit rate as well.
         EXPECT_EQ(ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], "b", nullptr, 0), nullptr);
       }},
      {{}, "g", "12", [](F f) {
         // No field exists for "g"; the name is looked up among the library's options and stored
         // for the video encoder.
         const AVDictionaryEntry* e = ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], "g", nullptr, 0);
         ASSERT_NE(e, nullptr);
         EXPECT_STREQ(e->value, "12");
       }},
      {{}, "preset", "fast", [](F f) {  // private option of an encoder
         EXPECT_NE(ff::av_dict_get(f.FOptions.avcodec_opts[AVMEDIA_TYPE_VIDEO], "preset", nullptr, 0), nullptr);
       }},
      {{}, "movflags", "+faststart", [](F f) {  // private option of a muxer
         // Muxer options go to a dictionary of their own, apart from those of the encoders.
         EXPECT_NE(ff::av_dict_get(f.FOptions.avformat_opts, "movflags", nullptr, 0), nullptr);
       }},
      {{}, "packetsize", "2324", [](F f) {
         EXPECT_NE(ff::av_dict_get(f.FOptions.avformat_opts, "packetsize", nullptr, 0), nullptr);
       }},
      // structured options
      {{}, "map", "0.1:1.0", [](F f) {
         // The size is asserted first, because the entry read below exists just when the map was
         // stored. "0.1:1.0" reads as file 0, stream 1, synchronised to file 1, stream 0.
         ASSERT_EQ(f.Fnb_stream_maps, 1);
         EXPECT_EQ(f.Fstream_maps[0].file_index, 0);
         EXPECT_EQ(f.Fstream_maps[0].stream_index, 1);
         EXPECT_EQ(f.Fstream_maps[0].sync_file_index, 1);
         EXPECT_EQ(f.Fstream_maps[0].sync_stream_index, 0);
       }},
      {{}, "map_meta_data", "1:0", [](F f) {
         ASSERT_EQ(f.Fnb_meta_data_maps, 1);
         // The output file comes first and the input file second: "1:0" copies from input 0 to
         // output 1.
         EXPECT_EQ(f.Fmeta_data_maps[0].out_file, 1);
         EXPECT_EQ(f.Fmeta_data_maps[0].in_file, 0);
       }},
      {{}, "t", "00:01:30", [](F f) {
         // Times are in microseconds: 00:01:30 is 90 seconds, thus 90 * 1000000. The same value
         // becomes the expected total duration.
         EXPECT_EQ(f.Frecording_time, 90000000);
         EXPECT_EQ(f.FTotalOutputDuration, 90000000);
       }},
      {{}, "ss", "1.5", [](F f) { EXPECT_EQ(f.Fstart_time, 1500000); }},
      {{}, "itsoffset", "2", [](F f) { EXPECT_EQ(f.Finput_ts_offset, 2000000); }},
      {{}, "timestamp", "1970-01-01T00:01:40Z", [](F f) { EXPECT_EQ(f.Frecording_timestamp, 100); }},
      {{}, "itsscale", "0:0.5", [](F f) { EXPECT_EQ(f.Finput_files_ts_scale[0][0], 0.5); }},
      {{}, "metadata", "a=b=c", [](F f) {
         // The text is split at the first "=", so a value may contain more of them.
         ASSERT_EQ(f.Fmetadata.size(), 1u);
         EXPECT_EQ(f.Fmetadata[0].key, "a");
         EXPECT_EQ(f.Fmetadata[0].value, "b=c");
       }},
      {{}, "streamid", "3:5", [](F f) { EXPECT_EQ(f.Fstreamid_map[3], 5); }},
      {{}, "vbsf", "h264_mp4toannexb", [](F f) {
         // Filters are kept by name in a list for each kind of stream.
         EXPECT_EQ(f.Fvideo_bitstream_filters, std::vector<std::string>{"h264_mp4toannexb"});
       }},
      {{}, "absf", "aac_adtstoasc=x", [](F f) {
         // The name ends at the "="; what follows it is not part of the stored name.
         EXPECT_EQ(f.Faudio_bitstream_filters, std::vector<std::string>{"aac_adtstoasc"});
       }},
      {{}, "sbsf", "null", [](F f) { EXPECT_EQ(f.Fsubtitle_bitstream_filters, std::vector<std::string>{"null"}); }},
      {{}, "intra_matrix", std::string(64 * 2 - 1, ',').replace(0, 1, "8"), [](F f) {
         // The value is 127 commas with the first replaced, so an 8 and then 126 commas. 64
         // coefficients need 63 separators; reading stops at 64 entries and the rest of the text
         // does no harm.
         ASSERT_EQ(f.Fintra_matrix.size(), 64u);
         EXPECT_EQ(f.Fintra_matrix[0], 8);
       }},
      {{}, "inter_matrix", "16" + std::string(63, ','), [](F f) {
         // Here the text has exactly the 63 separators that 64 coefficients need; empty places are
         // accepted.
         ASSERT_EQ(f.Finter_matrix.size(), 64u);
         EXPECT_EQ(f.Finter_matrix[0], 16);
       }},
      {{}, "rc_override", "0,10,2", [](F f) { EXPECT_EQ(f.Fvideo_rc_override_string, "0,10,2"); }},
      {{}, "vstats", "0", [](F f) {
         // The name is generated, so the test looks at its fixed parts: "vstats_" somewhere and
         // ".log" in the last four characters. "vstats" sets it even with the value "0".
         EXPECT_NE(f.Fvstats_filename.find("vstats_"), std::string::npos);
         EXPECT_EQ(f.Fvstats_filename.substr(f.Fvstats_filename.size() - 4), ".log");
       }},
      {{}, "vstats_file", "my.log", [](F f) { EXPECT_EQ(f.Fvstats_filename, "my.log"); }},
      {{}, "vhook", TEST_PLUGIN_DIR "/frame_hook_test.so a b", [](F f) {
         // The value is the path of the plug-in, then its arguments, separated by spaces. The hook
         // is really loaded, so the test plug-in must have been built into TEST_PLUGIN_DIR.
         EXPECT_TRUE(f.Fusing_vhook);
         EXPECT_NE(f.FFirstHook, nullptr);
       }},
      // target and presets
      {{}, "target", "pal-vcd", [](F f) {
         // One target sets several options at once: the prefix picks the PAL size 352x288, the
         // rest picks the format and the encoder.
         EXPECT_EQ(f.Flast_asked_format, "vcd");
         EXPECT_EQ(f.Fvideo_codec_name, "mpeg1video");
         EXPECT_EQ(f.Fframe_width, 352);
         EXPECT_EQ(f.Fframe_height, 288);
       }},
      {{{"vcodec", "libx264"}}, "vpre", "baseline", [](F f) { EXPECT_FALSE(f.FOptions.opt_names.empty()); }},
      {{}, "apre", "libx264-main", [](F f) { EXPECT_FALSE(f.FOptions.opt_names.empty()); }},
      {{}, "spre", "libx264-main", [](F f) { EXPECT_FALSE(f.FOptions.opt_names.empty()); }},
  };
}

std::vector<TOptionProbe::LogRow> TOptionProbe::LogRows() {
  std::vector<LogRow> rows;
  // These names share one outcome, so their rows are generated; for "h" the line is "Do nothing:
  // option - h". The value is arbitrary because it is not looked at.
  for (const char* name : {"L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters", "i", "y",
                           "benchmark"})
    rows.push_back({name, "anything", llInfo, std::string("Do nothing: option - ") + name});
  rows.push_back({"timelimit", "10", llWarning, "Warning: -timelimit not implemented on Windows"});
  // The three bit-rate names also have rows in SetRows or store a value besides the warning, so
  // they do more than log.
  for (const char* name : {"b", "vb", "ab"})
    rows.push_back({name, "64", llWarning,
                    "WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s"});
  return rows;
}

std::vector<TOptionProbe::RefusedRow> TOptionProbe::RefusedRows() {
  // Shared by the rows for top and bottom, as the next text is by those for left and right. The
  // messages are compared in full, line break included.
  const std::string vertical =
      "Vertical crop dimensions are outside the range of the original image.\nRemember to crop first and scale "
      "second.";
  const std::string horizontal =
      "Horizontal crop dimensions are outside the range of the original image.\nRemember to crop first and "
      "scale second.";
  // Limits are tested from both sides together with SetRows: "qscale" takes 255 and refuses 256,
  // and refuses 0 while 0.5 passes. A crop must leave something of the picture, so "croptop" 480
  // of a height of 480 is refused. "pix_fmt" starts from yuv422p, so a refusal that cleared the
  // field would show. The target "vcd" names no television standard, and with no frame rate set it
  // is refused, while "pal-vcd" is accepted.
  return {
      {{}, "threads", "2", Refusal::FFmpeg, "TODO: option - threads"},
      {{}, "padtop", "8", Refusal::FFmpeg, "Please use vfilters=pad"},
      {{}, "padbottom", "8", Refusal::FFmpeg, "Please use vfilters=pad"},
      {{}, "padleft", "8", Refusal::FFmpeg, "Please use vfilters=pad"},
      {{}, "padright", "8", Refusal::FFmpeg, "Please use vfilters=pad"},
      {{}, "padcolor", "000000", Refusal::FFmpeg, "Please use vfilters=pad"},
      {{}, "r", "fast", Refusal::FFmpeg, "Incorrect frame rate"},
      {{}, "r", "-25", Refusal::FFmpeg, "Incorrect frame rate"},
      {{}, "s", "300", Refusal::FFmpeg, "Incorrect frame size"},
      {{}, "s", "axb", Refusal::FFmpeg, "Incorrect frame size"},
      {{}, "aspect", "4:0", Refusal::FFmpeg, "Incorrect aspect ratio specification."},
      {{}, "aspect", "0:3", Refusal::FFmpeg, "Incorrect aspect ratio specification."},
      {{}, "aspect", "abc", Refusal::FFmpeg, "Incorrect aspect ratio specification."},
      {{{"pix_fmt", "yuv422p"}}, "pix_fmt", "nosuch", Refusal::FFmpeg, "Unknown pixel format requested: nosuch"},
      {{{"s", "640x480"}}, "croptop", "480", Refusal::FFmpeg, vertical},
      {{{"s", "640x480"}}, "cropbottom", "500", Refusal::FFmpeg, vertical},
      {{{"s", "640x480"}}, "cropleft", "640", Refusal::FFmpeg, horizontal},
      {{{"s", "640x480"}}, "cropright", "641", Refusal::FFmpeg, horizontal},
      {{}, "croptop", "2", Refusal::FFmpeg, vertical},  // no size known yet
      {{}, "qscale", "0", Refusal::FFmpeg, "qscale must be > 0.0 and <= 255"},
      {{}, "qscale", "256", Refusal::FFmpeg, "qscale must be > 0.0 and <= 255"},
      {{}, "pass", "3", Refusal::FFmpeg, "pass number can be only 1 or 2"},
      {{}, "pass", "0", Refusal::FFmpeg, "pass number can be only 1 or 2"},
      {{}, "newvideo", "", Refusal::FFmpeg, "At least one output file must be specified"},
      {{}, "newaudio", "", Refusal::FFmpeg, "At least one output file must be specified"},
      {{}, "newsubtitle", "", Refusal::FFmpeg, "At least one output file must be specified"},
      // tags of another length
      {{}, "vtag", "XVI", Refusal::Assertion, "video tag parameter must be 4 chars"},
      {{}, "atag", "mp4a1", Refusal::Assertion, "audio tag parameter must be 4 chars"},
      {{}, "stag", "t", Refusal::Assertion, "subtitle tag parameter must be 4 chars"},
      // malformed numbers
      {{}, "vol", "loud", Refusal::Convert, "'loud' is not a valid integer value"},
      {{}, "vframes", "12.5", Refusal::Convert, "'12.5' is not a valid integer value"},
      {{}, "ar", "", Refusal::Convert, "'' is not a valid integer value"},
      {{}, "programid", "99999999999", Refusal::Convert, "'99999999999' is not a valid integer value"},
      {{}, "fs", "10MB", Refusal::Convert, "'10MB' is not a valid integer value"},
      {{}, "croptop", "ten", Refusal::Convert, "'ten' is not a valid integer value"},
      {{}, "pass", "two", Refusal::Convert, "'two' is not a valid integer value"},
      {{}, "aq", "1,5", Refusal::Convert, "'1,5' is not a valid floating point value"},
      {{}, "muxdelay", "", Refusal::Convert, "'' is not a valid floating point value"},
      {{}, "qscale", "high", Refusal::Convert, "'high' is not a valid floating point value"},
      {{}, "loglevel", "chatty", Refusal::Other, ""},
      // structured values
      {{}, "t", "abc", Refusal::FFmpeg, "Invalid duration specification for t: abc"},
      {{}, "ss", "1:xx", Refusal::FFmpeg, "Invalid duration specification for ss: 1:xx"},
      {{}, "itsoffset", "later", Refusal::FFmpeg, "Invalid duration specification for itsoffset: later"},
      {{}, "timestamp", "someday", Refusal::FFmpeg, "Invalid date specification for timestamp: someday"},
      {{}, "itsscale", "20:2", Refusal::FFmpeg, "stream index over MAX_STREAMS(20)"},
      {{}, "metadata", "title", Refusal::FFmpeg, "Missing ="},
      {{}, "streamid", ":5", Refusal::FFmpeg,
       "Invalid value \":5\" for option \"streamid\", required syntax is \"index:value\""},
      {{}, "vbsf", "nosuchfilter", Refusal::FFmpeg, "Unknown bitstream filter nosuchfilter"},
      {{}, "intra_matrix", "1,2,3", Refusal::FFmpeg, "Syntax error in matrix \"1,2,3\" at coeff 2", false},
      {{}, "vhook", "/no/such/hook.so", Refusal::FFmpeg, "Failed to add video hook function: /no/such/hook.so"},
      {{}, "target", "pal-tape", Refusal::FFmpeg, "Unknown target type", false},
      {{}, "target", "vcd", Refusal::FFmpeg, "frame_rate is invalid."},
      {{}, "fpre", "/no/such/preset", Refusal::FFmpeg, "Preset \"/no/such/preset\" not found"},
  };
}

class FFmpegOptions : public ::testing::Test {
protected:
  // The assertion is fatal: if the FFmpeg libraries do not load, the test body is not run.
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

// Gives the class name, so that a mismatch prints as text and not as a number of the enumeration.
const char* KindName(Refusal AKind) {
  switch (AKind) {
    case Refusal::FFmpeg: return "FFmpegException";
    case Refusal::Convert: return "EConvertError";
    case Refusal::Assertion: return "EAssertionFailed";
    default: return "Exception";
  }
}

}  // namespace

// Every name SetOption knows has a row, and every row names a known option or a generic one.
TEST_F(FFmpegOptions, TablesCoverEveryOptionName) {
  // A set, so a name listed twice would count once and the total below would come out too small.
  std::set<std::string> known;
  for (const std::string& name : TCustomFFmpeg::OptionNames()) known.insert(name);
  // A new option makes this fail on purpose: raise the number and add a row to one of the tables.
  EXPECT_EQ(known.size(), 114u);
  // A name needs a row in just one of the three tables; many have one in several, for values taken
  // and values refused.
  std::set<std::string> covered;
  for (const auto& row : TOptionProbe::SetRows()) covered.insert(row.Name);
  for (const auto& row : TOptionProbe::LogRows()) covered.insert(row.Name);
  for (const auto& row : TOptionProbe::RefusedRows()) covered.insert(row.Name);
  for (const std::string& name : known) EXPECT_TRUE(covered.count(name)) << "no row for " << name;
}

TEST_F(FFmpegOptions, OptionsSetTheirFields) {
  // Keeps the log level safe: it is saved here and restored when the test ends, also if an
  // assertion leaves early.
  LogCapture log;
  for (const auto& row : TOptionProbe::SetRows()) {
    SCOPED_TRACE(row.Name + "=" + row.Value);
    TOptionProbe ffmpeg;
    // A failure here ends the whole test, since it means a broken row. An exception from the
    // option under test is recorded below, and the loop goes on with the next row.
    ASSERT_NO_THROW(ffmpeg.Apply(row.Before));
    try {
      ffmpeg.SetOption(row.Name, row.Value);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      // Check would read fields that the option did not set.
      continue;
    }
    row.Check(ffmpeg);
  }
  // The "loglevel" row has changed the shared logger to errors only; the capture then restores the
  // level from before the test.
  DefaultLogger()->SetLogLevel(llInfo);
}

TEST_F(FFmpegOptions, IgnoredOptionsOnlyLog) {
  for (const auto& row : TOptionProbe::LogRows()) {
    SCOPED_TRACE(row.Name + "=" + row.Value);
    // One capture per row, so a line logged for an earlier row cannot satisfy this one. It is
    // declared before the transcoder and therefore outlives it.
    LogCapture log;
    TOptionProbe ffmpeg;
    std::string before = ffmpeg.Snapshot();
    ASSERT_NO_THROW(ffmpeg.SetOption(row.Name, row.Value));
    EXPECT_TRUE(log.Has(row.Level, row.Text)) << "missing: " << row.Text;
    // "b", "vb" and "ab" store their bit rate as well as logging, so their snapshot may change and
    // is not compared.
    if (row.Name.find('b') == std::string::npos) {
      EXPECT_EQ(ffmpeg.Snapshot(), before);
    }
  }
}

TEST_F(FFmpegOptions, RefusedOptionsChangeNothing) {
  for (const auto& row : TOptionProbe::RefusedRows()) {
    SCOPED_TRACE(row.Name + "=" + row.Value);
    TOptionProbe ffmpeg;
    ASSERT_NO_THROW(ffmpeg.Apply(row.Before));
    // Taken after Before, so that the comparison covers the refused option alone.
    std::string before = ffmpeg.Snapshot();
    Refusal kind = Refusal::Other;
    std::string message;
    try {
      ffmpeg.SetOption(row.Name, row.Value);
      ADD_FAILURE() << "accepted";
      // Nothing was raised, so there is no class or message to compare.
      continue;
    } catch (const FFmpegException& e) {
      kind = Refusal::FFmpeg;
      message = e.what();
    } catch (const EConvertError& e) {
      kind = Refusal::Convert;
      message = e.what();
    } catch (const EAssertionFailed& e) {
      kind = Refusal::Assertion;
      message = e.what();
    } catch (const Exception& e) {
      // The general class is caught last, so the three specific ones above have their chance
      // first.
      kind = Refusal::Other;
      message = e.what();
    }
    EXPECT_STREQ(KindName(kind), KindName(row.Kind));
    // For Other the row has no message to compare; the class is enough.
    if (row.Kind != Refusal::Other) {
      EXPECT_EQ(message, row.Message);
    }
    if (row.Unchanged) {
      EXPECT_EQ(ffmpeg.Snapshot(), before);
    }
  }
}

// Names are compared case-sensitively: other spellings go to the generic options, which do not know them.
TEST_F(FFmpegOptions, BitRatesOfAThousandAndMoreDoNotWarn) {
  LogCapture log;
  TOptionProbe ffmpeg;
  for (const char* name : {"b", "vb", "ab"}) {
    EXPECT_TRUE(ffmpeg.OptBitrate(name, "64000"));
    // "1k" is 1000, the smallest value the test expects to pass in silence; 64, in the table of
    // logged options, does warn.
    EXPECT_TRUE(ffmpeg.OptBitrate(name, "1k"));
  }
  // Checked after all three names, so a warning from one of them is enough to fail.
  EXPECT_FALSE(log.HasText("WARNING: The bitrate parameter is set too low. It takes bits/s as argument, not kbits/s"));
  // Text without a number is reported by the return value and not by an exception.
  EXPECT_FALSE(ffmpeg.OptBitrate("b", ""));
  EXPECT_FALSE(ffmpeg.OptBitrate("b", "lots"));
}

TEST_F(FFmpegOptions, UnknownAndMisspelledNamesHaveNoEffect) {
  TOptionProbe ffmpeg;
  std::string before = ffmpeg.Snapshot();
  // Wrong case, an invented name and an empty name are all taken without an exception, so a caller
  // of SetOption cannot tell from it that a name was unknown.
  for (const char* name : {"V", "VCODEC", "no_such_option", ""}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(ffmpeg.SetOption(name, "1"));
  }
  EXPECT_NO_THROW(ffmpeg.SetOption("g", "many"));  // known to the library, value refused: no effect
  EXPECT_EQ(ffmpeg.Snapshot(), before);
}

// The direct setters behind the options keep their guards; the dispatcher's "vol", "muxdelay" and
// "muxpreload" store without them (see the table).
TEST_F(FFmpegOptions, GuardedSetters) {
  TOptionProbe ffmpeg;
  std::string before = ffmpeg.Snapshot();
  // Each value lies just where its guard turns it away, such as a volume below 0 or a delay of 0.
  // One comparison at the end covers all nine calls.
  ffmpeg.SetAudioVolume(-1);
  ffmpeg.SetMuxMaxDelay(0.0f);
  ffmpeg.SetMuxPreload(-0.5f);
  ffmpeg.SetStartTime(kNoPtsValue);
  ffmpeg.SetProgramID(-1);
  ffmpeg.OptAudioRate(0);
  ffmpeg.OptAudioChannels(0);
  ffmpeg.OptVideoFilters("");
  ffmpeg.OptFormat("");
  EXPECT_EQ(ffmpeg.Snapshot(), before);
  // Values on the other side of the guards: volume 0 passes where -1 did not, and the state has to
  // differ now.
  ffmpeg.SetAudioVolume(0);
  ffmpeg.SetMuxMaxDelay(0.5f);
  ffmpeg.SetStartTime(2000000);
  ffmpeg.SetProgramID(3);
  EXPECT_NE(ffmpeg.Snapshot(), before);
}

// A fresh transcoder and one after Reset hold the same defaults; Reset clears what options set.
TEST_F(FFmpegOptions, ResetRestoresDefaults) {
  TOptionProbe fresh;
  TOptionProbe used;
  // Sets options of several kinds, among them a flag, a generic option, a tag and a size, so that
  // Reset has fields, dictionaries and texts to clear.
  used.Apply({{"vcodec", "mpeg4"}, {"s", "640x480"}, {"ar", "8000"}, {"vol", "100"}, {"an", ""}, {"b", "900k"},
              {"vlang", "eng"}, {"pass", "1"}, {"vtag", "XVID"}, {"r", "25"}, {"aspect", "4:3"}});
  // Without this the last check would also pass if Apply had done nothing.
  EXPECT_NE(used.Snapshot(), fresh.Snapshot());
  used.Reset();
  EXPECT_EQ(used.Snapshot(), fresh.Snapshot());
}

// A plain TEST without the fixture: these functions parse text and are tested without loading the
// FFmpeg libraries.
TEST(FFmpegOptionValues, StrictNumbers) {
  using option_values::ReadFloat;
  using option_values::ReadInt;
  using option_values::ReadInt64;
  EXPECT_EQ(ReadInt("42"), 42);
  EXPECT_EQ(ReadInt(" -42"), -42);
  // Hexadecimal is read after "$" as well as after "0x": 1F is 1 * 16 + 15 = 31.
  EXPECT_EQ(ReadInt("$1F"), 31);
  EXPECT_EQ(ReadInt("0x1f"), 31);
  EXPECT_EQ(ReadInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(ReadInt64("-9223372036854775808"), INT64_MIN);
  // 2147483648 is one more than the largest int, so it is refused and not wrapped. A leading blank
  // is allowed, as in " -42", but a trailing one is not.
  for (const char* bad : {"", " ", "2147483648", "4 ", "1e3", "0x", "--1", "+-1", "1.0"})
    EXPECT_THROW(ReadInt(bad), EConvertError) << bad;
  // Unlike the integers, decimals may have blanks on both sides.
  EXPECT_DOUBLE_EQ(ReadFloat(" 2.5 "), 2.5);
  EXPECT_DOUBLE_EQ(ReadFloat("+1e2"), 100.0);
  EXPECT_DOUBLE_EQ(ReadFloat("-0.25"), -0.25);
  // The point is the only decimal separator, so "1,5" is refused; infinity and not-a-number are
  // refused although they are floating-point values.
  for (const char* bad : {"", "1,5", "abc", "1.2.3", "inf", "nan"}) EXPECT_THROW(ReadFloat(bad), EConvertError) << bad;
}

// "list" logs a header line and one line per format, and changes nothing.
TEST_F(FFmpegOptions, FormatListsAreLogged) {
  LogCapture log;
  TOptionProbe ffmpeg;
  // Sets both formats first, so that a "list" stored as a format would show as a change.
  ffmpeg.Apply({{"pix_fmt", "yuv422p"}, {"sample_fmt", "flt"}});
  std::string before = ffmpeg.Snapshot();
  // Drops whatever was logged while setting up, so the count below is that of the list alone.
  log.Clear();
  ffmpeg.SetOption("pix_fmt", "list");
  std::size_t pixLines = log.Count();
  EXPECT_GT(pixLines, 68u);
  EXPECT_TRUE(log.Has(llInfo, "name nb_components nb_bits"));
  log.Clear();
  ffmpeg.SetOption("sample_fmt", "list");
  // One line per sample format and one for the header; the number follows the library's own
  // enumeration.
  EXPECT_EQ(log.Count(), static_cast<std::size_t>(AV_SAMPLE_FMT_NB) + 1);
  EXPECT_TRUE(log.Has(llInfo, "name   depth"));
  EXPECT_TRUE(log.Has(llInfo, "s16      16"));
  EXPECT_EQ(ffmpeg.Snapshot(), before);
}

TEST_F(FFmpegOptions, PostHooks) {
  TOptionProbe ffmpeg;
  EXPECT_TRUE(ffmpeg.PostHooks().Empty());
  ffmpeg.SetPostHooks(TPostHooks{phPreview, phBitmap});
  EXPECT_TRUE(ffmpeg.PostHooks().Contains(phPreview));
  // Without gives a set that lacks the one hook, and it takes effect only because it is passed
  // back to SetPostHooks. The other hook has to survive this.
  ffmpeg.SetPostHooks(ffmpeg.PostHooks().Without(phPreview));
  EXPECT_FALSE(ffmpeg.PostHooks().Contains(phPreview));
  EXPECT_TRUE(ffmpeg.PostHooks().Contains(phBitmap));
  // Reset clears the hooks too, although they are set by a method and not by an option.
  ffmpeg.Reset();
  EXPECT_TRUE(ffmpeg.PostHooks().Empty());
}
