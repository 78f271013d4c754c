// The target option (disc and camcorder formats with their television norm) and the named presets.
// Configuring thread, while the transcoder is idle. Both work through the ordinary option setters, so
// a target or preset changes the pending options exactly as the single options would.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpeg/PresetTables.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"

namespace {

// The values index TargetFrameRates in SetTarget, so their order has to match that table.
// nmUnknown only marks a search still under way and must be replaced before the lookup.
enum TNorm { nmPAL = 0, nmNTSC = 1, nmFilm = 2, nmUnknown = 3 };

// OptPreset uses this on the whole preset and then on each line, where an empty result marks a
// blank line to skip.
std::string Trimmed(const std::string& AText) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t first = AText.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return AText.substr(first, AText.find_last_not_of(blanks) - first + 1);
}

// Compares up to the end of the shorter text, then requires that both have ended, so "acodec" does
// not match "acodecs". The casts are needed because tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& A, const char* B) {
  std::size_t i = 0;
  for (; i < A.size() && B[i] != 0; ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i])))
      return false;
  return i == A.size() && B[i] == 0;
}

// Frames per 1000 seconds, the nearest whole number (halves to the even neighbour).
long RateTimes1000(int ANum, int ADen) {
  // Scaling lets fractional rates be compared as whole numbers: 30000/1001 gives 29970 and
  // 24000/1001 gives 23976. ADen must not be zero; both callers test it first.
  return std::lrint(static_cast<double>(ANum) * 1000.0 / static_cast<double>(ADen));
}

// Only exact matches count, so 30/1 (30000) and 24/1 (24000) stay unknown. nmFilm is never
// returned: film comes from the caller's norm or default norm.
TNorm NormOfRate(long ARate) {
  if (ARate == 25000) return nmPAL;
  if (ARate == 29970 || ARate == 23976) return nmNTSC;
  return nmUnknown;
}

// One codec option as old presets and targets spell it, set under the names it has now. False when
// one of the resulting options was refused.
bool SetLegacyOption(TCustomFFmpeg& AFFmpeg, const std::string& AName, const std::string& AValue) {
  // The loop goes on after a refusal, so a false result can still leave the other options of the
  // same translation set.
  bool ok = true;
  for (const TCodecOption& option : TranslateLegacyCodecOption(AName, AValue))
    if (!AFFmpeg.OptDefault(option.Name, option.Value)) ok = false;
  return ok;
}

// Name and Value stay empty when the line has no '=', which OptPreset treats as a syntax error.
// Text is kept for the error messages.
struct TPresetLine {
  std::string Text;  // the trimmed line
  std::string Name;
  std::string Value;
};

}  // namespace

// ---- target -------------------------------------------------------------------------------------------

void TCustomFFmpeg::OptTarget(const std::string& AValue) {
  // Splits an optional norm prefix from the target: "pal-dvd" becomes "dvd" with norm "pal", and
  // plain "dvd" keeps "auto". The prefixes are matched in lower case only.
  const std::string value = Trimmed(AValue);
  std::string target = value;
  std::string norm = "auto";
  if (value.rfind("pal-", 0) == 0) {
    norm = "pal";
    target = value.substr(4);
  } else if (value.rfind("ntsc-", 0) == 0) {
    norm = "ntsc";
    target = value.substr(5);
  } else if (value.rfind("film-", 0) == 0) {
    norm = "film";
    target = value.substr(5);
  }
  SetTarget(target, norm, "ntsc");
}

// Settles the norm first, because frame size, frame rate and group size depend on it. Any ANorm
// other than "pal", "ntsc" or "film" means automatic detection. An unknown target is refused in
// the last branch, before any option has been changed.
void TCustomFFmpeg::SetTarget(const std::string& ATarget, const std::string& ANorm,
                              const std::string& ADefaultNorm) {
  // 1. the norm
  TNorm norm = nmUnknown;
  if (ANorm == "pal") {
    norm = nmPAL;
  } else if (ANorm == "ntsc") {
    norm = nmNTSC;
  } else if (ANorm == "film") {
    norm = nmFilm;
  } else {
    if (Fframe_rate.den == 0) throw FFmpegException("frame_rate is invalid.");
    // The pending output frame rate is asked first; the inputs are searched only when it fits
    // neither norm.
    norm = NormOfRate(RateTimes1000(Fframe_rate.num, Fframe_rate.den));
    // The video streams of the inputs opened so far, in order; the first that tells decides.
    for (int i = 0; norm == nmUnknown && i < Fnb_input_files; ++i) {
      const AVFormatContext* input = Finput_files[i];
      if (input == nullptr) continue;
      for (unsigned s = 0; norm == nmUnknown && s < input->nb_streams; ++s) {
        const AVStream* stream = input->streams[s];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        // Falls back to the average rate when r_frame_rate has no numerator. If the chosen rate
        // has a zero part or fits no norm, the norm stays unknown and the search moves on to the
        // next video stream.
        AVRational rate = stream->r_frame_rate.num != 0 ? stream->r_frame_rate : stream->avg_frame_rate;
        if (rate.num != 0 && rate.den != 0) norm = NormOfRate(RateTimes1000(rate.num, rate.den));
      }
    }
    // Without a match the default decides, and any text other than "film" or "ntsc" means PAL.
    // OptTarget passes "ntsc", so "dvd" with nothing to go by becomes NTSC.
    if (norm == nmUnknown) norm = ADefaultNorm == "film" ? nmFilm : ADefaultNorm == "ntsc" ? nmNTSC : nmPAL;
    if (Fverbose > 0)
      DefaultLogger()->LogF(this, llVerbose, "Assuming %s for target.", norm == nmPAL ? "PAL" : "NTSC");
  }

  // 2. the target's settings
  const bool pal = norm == nmPAL;
  // Here norm is 0 to 2, as nmUnknown has been replaced above. Film has a table entry of its own
  // but shares the non-PAL sizes and group length below.
  const char* frameRate = TargetFrameRates[norm];
  // An aspect ratio of exactly zero counts as not set; one chosen earlier is kept.
  auto defaultAspect = [this](const char* AAspect) {
    if (Fframe_aspect_ratio != 0.0f) return;
    DefaultLogger()->LogF(this, llInfo, "Assuming %s for aspect ratio", AAspect);
    OptAspect(AAspect);
  };
  // Raises mono to stereo and leaves other counts alone, so 6 channels stay 6. The vcd and dv
  // branches force 2 instead.
  auto atLeastStereo = [this] {
    if (Faudio_channels == 1) Faudio_channels = 2;
  };

  if (ATarget == "vcd") {
    OptVideoCodec("mpeg1video");
    OptAudioCodec("mp2");
    OptFormat("vcd");
    OptFrameSize(pal ? "352x288" : "352x240");
    OptFrameRate(frameRate);
    OptDefault("g", pal ? "15" : "18");
    // The same figure for b, maxrate and minrate asks for a constant video bit rate. The svcd and
    // dvd branches set minrate to 0 and a maxrate above b, which lets the rate vary.
    OptDefault("b", "1150000");
    OptDefault("maxrate", "1150000");
    OptDefault("minrate", "1150000");
    OptDefault("bufsize", "327680");
    OptDefault("ab", "224000");
    Faudio_sample_rate = 44100;
    Faudio_channels = 2;
    Faudio_channels_given = true;
    OptDefault("packetsize", "2324");
    OptDefault("muxrate", "1411200");
    Fmux_preload = 0.44f;
    defaultAspect("4:3");
  } else if (ATarget == "svcd") {
    OptVideoCodec("mpeg2video");
    OptAudioCodec("mp2");
    OptFormat("svcd");
    OptFrameSize(pal ? "480x576" : "480x480");
    OptFrameRate(frameRate);
    OptDefault("g", pal ? "15" : "18");
    OptDefault("b", "2040000");
    OptDefault("maxrate", "2516000");
    OptDefault("minrate", "0");
    OptDefault("bufsize", "1835008");
    // Written as a flag, the old spelling, so it takes the same translation as preset lines
    // instead of going straight to OptDefault.
    SetLegacyOption(*this, "flags", "+scan_offset");
    OptDefault("ab", "224000");
    Faudio_sample_rate = 44100;
    OptDefault("packetsize", "2324");
    atLeastStereo();
    defaultAspect("4:3");
  } else if (ATarget == "dvd") {
    OptVideoCodec("mpeg2video");
    OptAudioCodec("ac3");
    OptFormat("dvd");
    OptFrameSize(pal ? "720x576" : "720x480");
    OptFrameRate(frameRate);
    OptDefault("g", pal ? "15" : "18");
    OptDefault("b", "6000000");
    OptDefault("maxrate", "9000000");
    OptDefault("minrate", "0");
    OptDefault("bufsize", "1835008");
    OptDefault("packetsize", "2048");
    OptDefault("muxrate", "10080000");
    OptDefault("ab", "448000");
    Faudio_sample_rate = 48000;
    atLeastStereo();
    defaultAspect("16:9");
  } else if (ATarget == "dv" || ATarget == "dv50") {
    OptFormat("dv");
    OptFrameSize(pal ? "720x576" : "720x480");
    // dv50 uses 4:2:2 for either norm, while plain dv uses 4:2:0 for PAL and 4:1:1 otherwise. This
    // branch names no codec and leaves the aspect ratio alone.
    OptPixFmt(ATarget == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p");
    OptFrameRate(frameRate);
    Faudio_sample_rate = 48000;
    Faudio_channels = 2;
    Faudio_channels_given = true;
  } else {
    throw FFmpegException("Unknown target type");
  }
}

// ---- presets ------------------------------------------------------------------------------------------

void TCustomFFmpeg::FindOptionsPreset(const std::string& AName, std::string& AValue) {
  // Overwrites AValue in any case; OptPreset takes an empty result to mean that there is no such
  // preset.
  AValue = FindOptionsPresetText(AName);
}

// Finds the preset's text, unifies its line breaks, then applies it line by line. An empty name or
// value does nothing. A name starting with 'f' skips the built-in presets and takes the value as a
// file path.
void TCustomFFmpeg::OptPreset(const std::string& AName, const std::string& AValue) {
  if (AName.empty() || AValue.empty()) return;

  // The built-in presets, by the name and then by codec name + "-" + the name; else a file.
  std::string lookupName = AValue;
  std::string text;
  if (AName[0] != 'f') {
    FindOptionsPreset(AValue, text);
    if (text.empty()) {
      // Uses the codec name pending at this moment, so the codec has to be chosen before the
      // preset: with "libx264" set, "hq" is also tried as "libx264-hq".
      const std::string& codec =
          AName[0] == 'v' ? Fvideo_codec_name : AName[0] == 'a' ? Faudio_codec_name : Fsubtitle_codec_name;
      if (!codec.empty()) {
        std::string prefixed = codec + "-" + AValue;
        FindOptionsPreset(prefixed, text);
        // Changed only on a hit, so that later error messages name the preset really in use.
        if (!text.empty()) lookupName = prefixed;
      }
    }
  }
  if (text.empty()) {
    // With an error code the check returns false instead of throwing, so a missing path, a
    // directory and an unreadable path all give the same "not found" error.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(AValue, ec))
      throw FFmpegException("Preset \"" + AValue + "\" not found");
    std::ifstream file(AValue, std::ios::binary);
    if (!file) throw FFmpegException("Preset \"" + AValue + "\" not found");
    std::ostringstream content;
    // An empty file leaves the text empty; the loop below then finds no lines, and the preset
    // changes nothing without raising an error.
    content << file.rdbuf();
    text = content.str();
  }

  // Line breaks become line feeds.
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normalised += '\n';
      // Skips the line feed of a CR LF pair, which would otherwise count twice: "a\r\nb\rc"
      // becomes "a\nb\nc". The bound is tested first because a carriage return may be the last
      // character.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised += text[i];
    }
  }

  // Each line is applied as it is read: the options of the lines before one that cannot be read or
  // applied stay applied.
  std::istringstream in(Trimmed(normalised));
  for (std::string raw; std::getline(in, raw);) {
    TPresetLine line;
    line.Text = Trimmed(raw);
    if (line.Text.empty()) continue;
    // Splits at the first '=', so a value may contain more of them: "a=b=c" gives "a" and "b=c".
    // Blanks next to the '=' stay part of the name or value.
    const std::size_t eq = line.Text.find('=');
    if (eq != std::string::npos) {
      line.Name = line.Text.substr(0, eq);
      line.Value = line.Text.substr(eq + 1);
    }
    if (eq == std::string::npos || line.Name.empty() || line.Value.empty())
      throw FFmpegException(lookupName + ": Invalid syntax: \"" + line.Text + "\"");
    // Codec lines go to the codec setters whatever kind of preset was asked for, so a video preset
    // can also choose the audio codec. Names other than these three are passed on with their case
    // unchanged.
    if (SameIgnoringCase(line.Name, "acodec")) {
      OptAudioCodec(line.Value);
    } else if (SameIgnoringCase(line.Name, "vcodec")) {
      OptVideoCodec(line.Value);
    } else if (SameIgnoringCase(line.Name, "scodec")) {
      OptSubtitleCodec(line.Value);
    } else if (!SetLegacyOption(*this, line.Name, line.Value)) {
      throw FFmpegException(lookupName + ": Invalid option or argument: \"" + line.Text + "\", parsed as \"" +
                            line.Name + "\" = \"" + line.Value + "\"");
    }
  }
}
