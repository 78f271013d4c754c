// The option dispatcher SetOption and the setters behind it. All run on the configuring thread while
// the transcoder is idle, except SetPostHooks (any thread, under PostHookLock).
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/OptionValues.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

using option_values::ReadFlag;
using option_values::ReadFloat;
using option_values::ReadInt;
using option_values::ReadInt64;

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(const std::string& AText) {
  // A UTF-8 continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 and it is
  // skipped. What is counted is the first byte of each character: the two bytes C3 A9 of "é" add
  // one, not two.
  std::size_t count = 0;
  for (unsigned char c : AText)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Cuts bytes of value 32 or less from both ends, so tabs, line ends and other control characters
// go along with blanks. The cast to unsigned char matters: where char is signed, the bytes of a
// non-ASCII character would be negative and would be cut as well.
std::string Trimmed(const std::string& AText) {
  std::size_t first = 0, last = AText.size();
  while (first < last && static_cast<unsigned char>(AText[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(AText[last - 1]) <= ' ') --last;
  // The second loop stops at first, so last - first cannot go below zero; a text of nothing but
  // blanks gives an empty result.
  return AText.substr(first, last - first);
}

// The four-character codec tag, the first character as the lowest byte.
std::uint32_t CodecTag(const std::string& AValue, const char* AKind) {
  // The length is checked in characters, before anything is built. Callers assign the return
  // value, so when this throws their tag field keeps its former content.
  if (CharCount(AValue) != 4) throw EAssertionFailed(std::string(AKind) + " tag parameter must be 4 chars");
  std::uint32_t tag = 0;
  // Runs from the last byte to the first, so each shift moves the later characters up and the
  // first one ends lowest: "DIVX" (44 49 56 58 hex) becomes 0x58564944.
  for (int i = 3; i >= 0; --i)
    tag = (tag << 8) | static_cast<unsigned char>(static_cast<std::size_t>(i) < AValue.size() ? AValue[i] : 0);
  return tag;
}

// An integer of an aspect ratio part: its value, or 0 when the text is not one.
int IntOrZero(const std::string& AText) {
  // Only a conversion failure is turned into 0; any other exception passes through. OptAspect
  // relies on the 0 to send a malformed part to its one error message.
  try {
    return ReadInt(AText);
  } catch (const EConvertError&) {
    return 0;
  }
}

}  // namespace

// ---- the dispatcher ---------------------------------------------------------------------------------

const std::unordered_map<std::string_view, TCustomFFmpeg::TOptionHandler>& TCustomFFmpeg::OptionHandlers() {
  // Built once, on the first call, and shared by every instance, which is why the handlers capture
  // nothing and get the object as a parameter. The keys are views of string literals, which live
  // as long as the program; a key made from a temporary string would dangle. Handlers also receive
  // the option name because several names share one setter, such as b, vb and ab for OptBitrate.
  static const std::unordered_map<std::string_view, TOptionHandler> kOptions = {
      // accepted and ignored
      {"L", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"h", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"version", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"formats", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"codecs", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"bsfs", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"protocols", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"filters", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"i", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"y", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      {"benchmark", [](TCustomFFmpeg& f, const std::string& n, const std::string&) { f.LogNothingToDo(n); }},
      // refused or only warned about
      {"threads",
       [](TCustomFFmpeg&, const std::string& n, const std::string&) {
         // Throws whatever the value is, so a caller that passes this option has its configuration
         // interrupted here, unlike timelimit below, which only logs.
         throw FFmpegException("TODO: option - " + n);
       }},
      {"padtop", [](TCustomFFmpeg&, const std::string&, const std::string&) { RefusePad(); }},
      {"padbottom", [](TCustomFFmpeg&, const std::string&, const std::string&) { RefusePad(); }},
      {"padleft", [](TCustomFFmpeg&, const std::string&, const std::string&) { RefusePad(); }},
      {"padright", [](TCustomFFmpeg&, const std::string&, const std::string&) { RefusePad(); }},
      {"padcolor", [](TCustomFFmpeg&, const std::string&, const std::string&) { RefusePad(); }},
      {"timelimit",
       [](TCustomFFmpeg& f, const std::string&, const std::string&) {
         // The value is not read and no field changes; configuring goes on after the warning.
         DefaultLogger()->Log(&f, llWarning, "Warning: -timelimit not implemented on Windows");
       }},
      // flags
      {"dump", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fdo_pkt_dump = ReadFlag(v); }},
      {"hex", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fdo_hex_dump = ReadFlag(v); }},
      {"re", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Frate_emu = ReadFlag(v); }},
      {"loop_input",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Floop_input = ReadFlag(v); }},
      {"shortest",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fopt_shortest = ReadFlag(v); }},
      {"intra", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fintra_only = ReadFlag(v); }},
      {"vn", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fvideo_disable = ReadFlag(v); }},
      {"sameq",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fsame_quality = ReadFlag(v); }},
      {"deinterlace",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fdo_deinterlace = ReadFlag(v); }},
      {"psnr", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fdo_psnr = ReadFlag(v); }},
      {"qphist", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fqp_hist = ReadFlag(v); }},
      {"force_fps",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fforce_fps = ReadFlag(v); }},
      {"an", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Faudio_disable = ReadFlag(v); }},
      {"sn",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fsubtitle_disable = ReadFlag(v); }},
      {"isync", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Finput_sync = ReadFlag(v); }},
      {"copyts", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.Fcopy_ts = true; }},
      {"xerror", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.Fexit_on_error = true; }},
      // integers
      {"loop_output",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Floop_output = ReadInt(v); }},
      {"vsync",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fvideo_sync_method = ReadInt(v); }},
      {"async",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Faudio_sync_method = ReadInt(v); }},
      {"vglobal",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fvideo_global_header = ReadInt(v); }},
      {"programid",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fopt_programid = ReadInt(v); }},
      {"copyinkf",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Fcopy_initial_nonkeyframes = ReadInt(v);
       }},
      {"vdt", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fvideo_discard = ReadInt(v); }},
      {"dc",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fintra_dc_precision = ReadInt(v); }},
      {"vol", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Faudio_volume = ReadInt(v); }},
      {"vframes",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         // The three frame limits share one array indexed by media type, so setting the video
         // limit leaves those for audio and data as they are.
         f.Fmax_frames[AVMEDIA_TYPE_VIDEO] = ReadInt(v);
       }},
      {"aframes",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Fmax_frames[AVMEDIA_TYPE_AUDIO] = ReadInt(v);
       }},
      {"dframes",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Fmax_frames[AVMEDIA_TYPE_DATA] = ReadInt(v);
       }},
      {"fs", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Flimit_filesize = ReadInt64(v); }},
      // decimals
      {"adrift_threshold",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         // ReadFloat's result is narrowed to float because the field is held that way. The decimal
         // options in this group apply no range check here; a text that cannot be converted is
         // reported by ReadFloat before the field is touched.
         f.Faudio_drift_threshold = static_cast<float>(ReadFloat(v));
       }},
      {"dts_delta_threshold",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Fdts_delta_threshold = static_cast<float>(ReadFloat(v));
       }},
      {"aq",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Faudio_qscale = static_cast<float>(ReadFloat(v));
       }},
      {"muxdelay",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         // Writes the field directly, so 0 and negative values are stored too. SetMuxMaxDelay, the
         // other way to this field, ignores anything not above 0. The same difference holds
         // between muxpreload and SetMuxPreload.
         f.Fmux_max_delay = static_cast<float>(ReadFloat(v));
       }},
      {"muxpreload",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         f.Fmux_preload = static_cast<float>(ReadFloat(v));
       }},
      // texts
      {"vlang", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fvideo_language = v; }},
      {"alang", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Faudio_language = v; }},
      {"slang", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fsubtitle_language = v; }},
      {"passlogfile",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.Fpass_logfilename_prefix = v; }},
      // video setters
      {"f", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptFormat(v); }},
      {"b", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitrate(n, v); }},
      {"vb", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitrate(n, v); }},
      {"ab", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitrate(n, v); }},
      {"r", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptFrameRate(v); }},
      {"s", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptFrameSize(v); }},
      {"aspect", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptAspect(v); }},
      {"pix_fmt", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptPixFmt(v); }},
      {"croptop", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptCropTop(ReadInt(v)); }},
      {"cropbottom",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptCropBottom(ReadInt(v)); }},
      {"cropleft", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptCropLeft(ReadInt(v)); }},
      {"cropright",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptCropRight(ReadInt(v)); }},
      {"qscale",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) {
         // Narrowed to float first, so the range check in OptQScale sees exactly the value that is
         // stored.
         f.OptQScale(static_cast<float>(ReadFloat(v)));
       }},
      {"rc_override", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptRcOverride(v); }},
      {"vcodec", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoCodec(v); }},
      {"me_threshold",
       [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptMeThreshold(ReadInt(v)); }},
      {"pass", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptPass(ReadInt(v)); }},
      {"vstats", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.OptVStats(true); }},
      {"vstats_file", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVStatsFile(v); }},
      {"vhook", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoHook(v); }},
      {"vfilters", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoFilters(v); }},
      {"vf", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoFilters(v); }},
      {"intra_matrix", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptIntraMatrix(v); }},
      {"inter_matrix", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptInterMatrix(v); }},
      {"top", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptTopFieldFirst(ReadInt(v)); }},
      {"vtag", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoTag(v); }},
      {"newvideo", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.OptNewVideo(); }},
      {"vc", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoChannel(ReadInt(v)); }},
      {"tvstd", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVideoStandard(v); }},
      // audio, subtitles, files, timing
      {"loglevel", [](TCustomFFmpeg&, const std::string&, const std::string& v) { DefaultLogger()->OptLogLevel(v); }},
      {"v", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptVerbose(ReadInt(v)); }},
      {"acodec", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptAudioCodec(v); }},
      {"scodec", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptSubtitleCodec(v); }},
      {"atag", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptAudioTag(v); }},
      {"stag", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptSubtitleTag(v); }},
      {"ar", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptAudioRate(ReadInt(v)); }},
      {"ac", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptAudioChannels(ReadInt(v)); }},
      {"sample_fmt", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptSampleFmt(v); }},
      {"newaudio", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.OptNewAudio(); }},
      {"newsubtitle", [](TCustomFFmpeg& f, const std::string&, const std::string&) { f.OptNewSubtitle(); }},
      {"map", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptMap(v); }},
      {"map_meta_data", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptMapMetaData(v); }},
      {"t", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptRecordingTime(n, v); }},
      {"ss", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptStartTime(n, v); }},
      {"itsoffset", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptInputTsOffset(n, v); }},
      {"timestamp", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptRecTimestamp(n, v); }},
      {"itsscale", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptInputTsScale(v); }},
      {"metadata", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptMetadata(v); }},
      {"streamid", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptStreamId(n, v); }},
      {"absf", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitstreamFilter(n, v); }},
      {"vbsf", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitstreamFilter(n, v); }},
      {"sbsf", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptBitstreamFilter(n, v); }},
      {"target", [](TCustomFFmpeg& f, const std::string&, const std::string& v) { f.OptTarget(v); }},
      {"apre", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptPreset(n, v); }},
      {"vpre", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptPreset(n, v); }},
      {"spre", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptPreset(n, v); }},
      {"fpre", [](TCustomFFmpeg& f, const std::string& n, const std::string& v) { f.OptPreset(n, v); }},
  };
  // Hands out the one shared map by reference; its iterators stay valid because nothing alters it
  // once it is built.
  return kOptions;
}

// Looks the name up exactly as given: case matters, and the keys carry no leading dash. Exceptions
// from a handler reach the caller unchanged, and options set by earlier calls stay set.
void TCustomFFmpeg::SetOption(const std::string& AName, const std::string& AValue) {
  // The iterator can be compared with end() from a second call only because both calls return the
  // same static map.
  auto found = OptionHandlers().find(AName);
  if (found != OptionHandlers().end())
    found->second(*this, AName, AValue);
  else
    OptDefault(AName, AValue);  // unknown to the library too: no effect
}

// Lists just the names in the table, in the unspecified order of an unordered map, so a caller
// that shows them should sort them. Names that only OptDefault understands are not among them.
std::vector<std::string> TCustomFFmpeg::OptionNames() {
  std::vector<std::string> names;
  for (const auto& entry : OptionHandlers()) names.emplace_back(entry.first);
  return names;
}

// Serves the options accepted for compatibility with a command line. They must have a table entry,
// or SetOption would pass them on to OptDefault.
void TCustomFFmpeg::LogNothingToDo(const std::string& AName) {
  DefaultLogger()->Log(this, llInfo, "Do nothing: option - " + AName);
}

// Shared by the five pad options. It throws rather than logs, so a request for padding cannot pass
// unnoticed and yield a picture without it; the message names the option to use instead.
void TCustomFFmpeg::RefusePad() { throw FFmpegException("Please use vfilters=pad"); }

// ---- formats, sizes and rates -------------------------------------------------------------------------

void TCustomFFmpeg::OptFormat(const std::string& AValue) {
  // An empty value means "not given" here, as in many setters below: the earlier choice stays.
  if (AValue.empty()) return;
  std::string name = AValue;
  // The old name is replaced by image2, and the separate flag keeps the information that pgmyuv
  // was asked for, which the stored name alone would lose.
  if (name == "pgmyuv") {
    Fpgmyuv_compatibility_hack = 1;
    name = "image2";
    DefaultLogger()->Log(this, llInfo, "pgmyuv format is deprecated, use image2");
  }
  // Only the name is kept. It is not looked up here, so a misspelt format does not fail in this
  // call.
  Flast_asked_format = name;
}

void TCustomFFmpeg::OptFrameRate(const std::string& AValue) {
  if (AValue.empty()) return;
  // Parsed into a local first, so a rejected text leaves Fframe_rate as it was. The library takes
  // whole numbers, fractions and names: "25", "30000/1001" and "ntsc" are all valid, the last two
  // giving the same rate.
  AVRational rate{0, 0};
  if (ff::av_parse_video_rate(&rate, AValue.c_str()) < 0) throw FFmpegException("Incorrect frame rate");
  Fframe_rate = rate;
}

void TCustomFFmpeg::OptFrameSize(const std::string& AValue) {
  if (AValue.empty()) return;
  // Width and height are stored together, and only after the whole text has parsed, as with
  // "640x480" or the name "vga". The crop setters subtract from these same fields, so the size has
  // to be set before any crop; setting it afterwards overwrites the reduced values.
  int width = 0, height = 0;
  if (ff::av_parse_video_size(&width, &height, AValue.c_str()) < 0) throw FFmpegException("Incorrect frame size");
  Fframe_width = width;
  Fframe_height = height;
}

void TCustomFFmpeg::OptAspect(const std::string& AValue) {
  if (AValue.empty()) return;
  // Zero doubles as the mark for "not understood". Both branches leave it in place on bad input,
  // so one check at the end covers them.
  double ratio = 0.0;
  std::size_t colon = AValue.find(':');
  if (colon != std::string::npos) {
    // With "16:9" x is 16 and y is 9, giving about 1.778. With "abc:9" x becomes 0, the ratio is 0
    // and the text is refused below.
    int x = IntOrZero(AValue.substr(0, colon));
    int y = IntOrZero(AValue.substr(colon + 1));
    // The test keeps "16:0" from dividing by zero and leaves the ratio at 0. Without the cast the
    // division would be in integers, and 4:3 would come out as 1.
    if (y > 0) ratio = static_cast<double>(x) / y;
  } else {
    // Without a colon the text is read as a decimal such as "1.85". A conversion error is
    // swallowed here so that the caller gets the aspect ratio message instead.
    try {
      ratio = ReadFloat(AValue);
    } catch (const EConvertError&) {
      ratio = 0.0;
    }
  }
  if (ratio == 0.0) throw FFmpegException("Incorrect aspect ratio specification.");
  Fframe_aspect_ratio = static_cast<float>(ratio);
}

void TCustomFFmpeg::OptPixFmt(const std::string& AValue) {
  // "list" is a query, not a setting: it logs the table of formats and returns with Fframe_pix_fmt
  // unchanged.
  if (AValue == "list") {
    char line[128];
    // The pass with -1 makes the library write the heading of the table. After it the numbers run
    // upwards from 0.
    for (int fmt = -1;; ++fmt) {
      // The first number without a descriptor ends the loop, so the list follows the library that
      // is loaded and not a constant from the headers. -1 is left out of the test because it has
      // no descriptor either and would end the loop before the heading.
      if (fmt >= 0 && ff::av_pix_fmt_desc_get(static_cast<AVPixelFormat>(fmt)) == nullptr) break;
      // Cleared on each pass, so a call that writes nothing logs an empty line and not the
      // previous format again.
      line[0] = '\0';
      ff::av_get_pix_fmt_string(line, sizeof line, static_cast<AVPixelFormat>(fmt));
      DefaultLogger()->Log(this, llInfo, Trimmed(line));
    }
    return;
  }
  AVPixelFormat format = ff::av_get_pix_fmt(AValue.c_str());
  // Checked before the store, so an unknown name leaves the former format in place. There is no
  // early return for an empty value in this setter; it goes through the lookup like any other
  // text.
  if (format == AV_PIX_FMT_NONE) throw FFmpegException("Unknown pixel format requested: " + AValue);
  Fframe_pix_fmt = format;
}

void TCustomFFmpeg::OptSampleFmt(const std::string& AValue) {
  if (AValue == "list") {
    char line[128];
    // Here too -1 yields the heading. The end comes from AV_SAMPLE_FMT_NB, the count in the
    // headers, unlike the pixel format list, which asks for descriptors.
    for (int fmt = -1; fmt < AV_SAMPLE_FMT_NB; ++fmt) {
      line[0] = '\0';
      ff::av_get_sample_fmt_string(line, sizeof line, static_cast<AVSampleFormat>(fmt));
      DefaultLogger()->Log(this, llInfo, Trimmed(line));
    }
    return;
  }
  // The lookup result is stored as it comes; for an unknown name that is AV_SAMPLE_FMT_NONE, and
  // nothing is thrown.
  Faudio_sample_fmt = ff::av_get_sample_fmt(AValue.c_str());
}

// ---- crop and quantiser -----------------------------------------------------------------------------

void TCustomFFmpeg::CropBand(int AValue, int& ABand, int& ADimension, const char* ADirection) {
  // Zero and negative values mean no crop: neither the band nor the dimension changes, and nothing
  // is logged.
  if (AValue <= 0) return;
  // Compares with what earlier crops have left, and at least one line or column must remain. With
  // a height of 480, croptop 16 leaves 464, so a following cropbottom may be at most 463. A
  // dimension still at 0 refuses every positive crop, which is why the size must be known first.
  if (AValue >= ADimension)
    throw FFmpegException(std::string(ADirection) +
                          " crop dimensions are outside the range of the original image.\n"
                          "Remember to crop first and scale second.");
  DefaultLogger()->Log(this, llWarning, "CropXXX is deprecated in favor of the crop avfilter");
  // Both parameters refer to fields of the object and change together, after the check, so a
  // refused crop alters neither. The dimension then holds the size of the picture after cropping.
  ABand = AValue;
  ADimension -= AValue;
}

// Top and bottom draw on the same height, and left and right on the same width, so the second crop
// of a pair is checked against the remainder of the first.
void TCustomFFmpeg::OptCropTop(int AValue) { CropBand(AValue, Fframe_topBand, Fframe_height, "Vertical"); }
void TCustomFFmpeg::OptCropBottom(int AValue) { CropBand(AValue, Fframe_bottomBand, Fframe_height, "Vertical"); }
void TCustomFFmpeg::OptCropLeft(int AValue) { CropBand(AValue, Fframe_leftBand, Fframe_width, "Horizontal"); }
void TCustomFFmpeg::OptCropRight(int AValue) { CropBand(AValue, Fframe_rightBand, Fframe_width, "Horizontal"); }

void TCustomFFmpeg::OptQScale(float AValue) {
  // Written as a negated range so that NaN, for which every comparison is false, is refused as
  // well. 255 itself is accepted, 0 is not.
  if (!(AValue > 0.0f && AValue <= 255.0f)) throw FFmpegException("qscale must be > 0.0 and <= 255");
  Fvideo_qscale = AValue;
}

// ---- codecs and tags --------------------------------------------------------------------------------

void TCustomFFmpeg::OptCodec(const std::string& AValue, int& AStreamCopy, std::string& ACodecName) {
  // An empty value leaves both the copy flag and the codec name untouched.
  if (AValue.empty()) return;
  // Cleared before the choice, so that "copy" does not leave the name of an earlier encoder beside
  // the copy flag.
  ACodecName.clear();
  if (AValue == "copy")
    AStreamCopy = 1;
  else
    ACodecName = AValue;
}

void TCustomFFmpeg::OptVideoCodec(const std::string& AValue) {
  // The flag and the name are passed by reference, so the rule for "copy" lives in OptCodec alone,
  // and the audio and subtitle setters follow it too. The codec name is not looked up at this
  // point.
  OptCodec(AValue, Fvideo_stream_copy, Fvideo_codec_name);
}
void TCustomFFmpeg::OptAudioCodec(const std::string& AValue) {
  OptCodec(AValue, Faudio_stream_copy, Faudio_codec_name);
}
void TCustomFFmpeg::OptSubtitleCodec(const std::string& AValue) {
  OptCodec(AValue, Fsubtitle_stream_copy, Fsubtitle_codec_name);
}

void TCustomFFmpeg::OptVideoTag(const std::string& AValue) {
  // CodecTag may throw; the assignment comes after it, so a tag of the wrong length keeps the
  // previous one. The second argument only names the stream kind in the message.
  if (!AValue.empty()) Fvideo_codec_tag = CodecTag(AValue, "video");
}
void TCustomFFmpeg::OptAudioTag(const std::string& AValue) {
  if (!AValue.empty()) Faudio_codec_tag = CodecTag(AValue, "audio");
}
void TCustomFFmpeg::OptSubtitleTag(const std::string& AValue) {
  if (!AValue.empty()) Fsubtitle_codec_tag = CodecTag(AValue, "subtitle");
}

void TCustomFFmpeg::OptVideoFilters(const std::string& AValue) {
  // Stored as text without parsing, and a second call replaces the earlier filters instead of
  // adding to them.
  if (!AValue.empty()) Fvfilters = AValue;
}

// ---- plain setters ----------------------------------------------------------------------------------

void TCustomFFmpeg::SetStartTime(std::int64_t AValue) {
  // kNoPtsValue stands for "no time given", so passing it keeps the current start time. Other
  // values are stored, 0 and negative ones included.
  if (AValue != kNoPtsValue) Fstart_time = AValue;
}
void TCustomFFmpeg::SetProgramID(int AValue) {
  // Program 0 is accepted and negative numbers are ignored. The programid option does not come
  // through here and stores its number as read.
  if (AValue >= 0) Fopt_programid = AValue;
}
void TCustomFFmpeg::OptPass(int AValue) {
  // Checked before the store, so after a refusal the pass chosen earlier is still in force.
  if (AValue != 1 && AValue != 2) throw FFmpegException("pass number can be only 1 or 2");
  Fdo_pass = AValue;
}
void TCustomFFmpeg::OptVideoStandard(const std::string& AValue) { Fvideo_standard = AValue; }
void TCustomFFmpeg::OptAudioRate(int AValue) {
  // A rate of 0 or below is ignored without an error, so callers can pass 0 for "no preference".
  if (AValue > 0) Faudio_sample_rate = AValue;
}
void TCustomFFmpeg::OptAudioChannels(int AValue) {
  if (AValue <= 0) return;
  Faudio_channels = AValue;
  // Set only together with a usable count, so it tells a channel count that was asked for from one
  // that was merely there. Code that writes Faudio_channels directly bypasses this distinction.
  Faudio_channels_given = true;
}
void TCustomFFmpeg::OptVerbose(int AValue) { Fverbose = AValue; }
void TCustomFFmpeg::OptMeThreshold(int AValue) { Fme_threshold = AValue; }
void TCustomFFmpeg::OptTopFieldFirst(int AValue) { Ftop_field_first = AValue; }
void TCustomFFmpeg::OptVideoChannel(int AValue) { Fvideo_channel = AValue; }
void TCustomFFmpeg::SetAudioVolume(int AValue) {
  // 0 is a valid volume here, unlike the rate and channel setters, where 0 is ignored.
  if (AValue >= 0) Faudio_volume = AValue;
}
void TCustomFFmpeg::SetAudioSyncMethod(int AValue) { Faudio_sync_method = AValue; }
void TCustomFFmpeg::SetVideoSyncMethod(int AValue) { Fvideo_sync_method = AValue; }
void TCustomFFmpeg::SetMuxMaxDelay(float AValue) {
  // 0 does not reset the delay; it keeps the current one, and so does NaN, which fails the
  // comparison.
  if (AValue > 0.0f) Fmux_max_delay = AValue;
}
void TCustomFFmpeg::SetMuxPreload(float AValue) {
  if (AValue > 0.0f) Fmux_preload = AValue;
}

// ---- new streams ------------------------------------------------------------------------------------

AVFormatContext* TCustomFFmpeg::LastOutputFile() const {
  // The count is tested before it is used as an index; with no file open, count - 1 would be -1.
  // The newvideo, newaudio and newsubtitle options therefore need an output file opened
  // beforehand.
  if (Fnb_output_files <= 0) throw FFmpegException("At least one output file must be specified");
  // With several outputs the one opened last is meant, so the order of opening files and adding
  // streams decides where a stream goes. The pointer is the array's own entry, not a copy.
  return Foutput_files[Fnb_output_files - 1];
}

// LastOutputFile runs first and throws when there is no output, so NewVideoStream is not entered
// in that case.
void TCustomFFmpeg::OptNewVideo() { NewVideoStream(LastOutputFile()); }
void TCustomFFmpeg::OptNewAudio() { NewAudioStream(LastOutputFile()); }
void TCustomFFmpeg::OptNewSubtitle() { NewSubtitleStream(LastOutputFile()); }

// ---- post hooks -------------------------------------------------------------------------------------

void TCustomFFmpeg::SetPostHooks(TPostHooks AValue) {
  // Held until the method returns, so the whole of UpdatePostHooks, including the release of the
  // previewer, happens under the lock.
  TPostHookLockGuard lock;
  UpdatePostHooks(AValue);
}

// Takes no lock itself; SetPostHooks calls it with the guard in place, and any other caller must
// hold that lock too.
void TCustomFFmpeg::UpdatePostHooks(TPostHooks AValue) {
  // An unchanged set returns at once, so setting the same hooks again does not disturb a running
  // preview.
  if (AValue == FPostHooks) return;
  // Compares the old set with the new one, so it has to run before FPostHooks is overwritten. The
  // previewer is dropped only when preview goes from on to off; changes to other hooks leave it
  // alive.
  if (FPostHooks.Contains(phPreview) && !AValue.Contains(phPreview)) FPostContext.Previewer.reset();
  FPostHooks = AValue;
  // Derived from the set and written in the same locked step, so the two agree for a reader that
  // holds the lock. A new place that changes FPostHooks must update this as well.
  FHasPostHooks = !AValue.Empty();
}

TPostHooks TCustomFFmpeg::PostHooks() const {
  // The returned copy is made before the guard is released, so a change from another thread cannot
  // be seen half done. The result is a snapshot and may be out of date as soon as the caller has
  // it.
  TPostHookLockGuard lock;
  return FPostHooks;
}
