// Constant tables behind the target and preset options of the transcoder, and the translation of codec
// option names of the older libraries into those of the FFmpeg libraries the program runs with.
//
// Everything here is constant after first use and may be read from any thread.
#pragma once

#include <string>
#include <vector>

// Frame rate texts of the target norms, indexed by norm: 0 PAL "25", 1 NTSC "30000/1001", 2 film
// "24000/1001", 3 an empty text that no norm selects.
extern const char* const TargetFrameRates[4];

// One named preset: option lines "name=value" separated by line feeds.
struct TOptionsPreset {
  std::string Name;
  std::string Value;
};

constexpr int kOptionsPresetCount = 36;

// The 36 built-in presets (libx264-baseline ... libx264-veryslow_firstpass), in lookup order.
const std::vector<TOptionsPreset>& OptionsPresets();

// The text of the first built-in preset whose name equals AName ignoring ASCII letter case; empty when
// there is none.
std::string FindOptionsPresetText(const std::string& AName);

// One codec option as the libraries take it.
struct TCodecOption {
  std::string Name;
  std::string Value;
  bool operator==(const TCodecOption&) const = default;
};

// Translates one codec option as presets of the older libraries spell it into the options that carry
// its meaning now (libx264 private options or generic codec options). Options the translation table does
// not know pass through unchanged; the result always holds at least one option.
//
// Flag-set values ("flags2=+bpyramid-dct8x8") are split: each flag the table knows becomes its own
// option ("b-pyramid=normal", "8x8dct=0"); flags it does not know stay in the original option, and so does
// the loop filter flag, which other encoders still take ("flags=-loop" gives "flags=-loop" and
// "deblock=false"). The
// partition flags ("partitions=+parti8x8-partp4x4") become one comma-separated list of the partitions
// switched on ("partitions=i8x8", "none" when none is).
std::vector<TCodecOption> TranslateLegacyCodecOption(const std::string& AName, const std::string& AValue);
