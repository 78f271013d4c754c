/*
 * Supplies the built-in libx264 presets as text and turns codec options in the older libraries'
 * spelling into current ones. A compact settings table and a few short rows are expanded into
 * preset texts on first use, then kept for the life of the process and searched by name. The
 * preset texts stay in the old spelling, so each of their lines needs the translation before it
 * has its current name. That translation is driven by one table, which either renames an option as
 * a whole or takes its flag set apart, flag by flag. The two halves share no mutable state.
 */
#include "Src/FFmpeg/PresetTables.h"

#include <cstring>

// The NTSC and film rates stay fractions because 30000/1001 (about 29.97) and 24000/1001 (about
// 23.976) have no exact short decimal form.
const char* const TargetFrameRates[4] = {"25", "30000/1001", "24000/1001", ""};

namespace {

// ---- the built-in presets --------------------------------------------------------------------------

// The settings that differ between the full libx264 presets; nullptr = no such line.
struct TX264Settings {
  // Besides being the lookup key, the name decides the loop filter, the scene cut threshold, the
  // motion range and the cqp line in FullX264Preset, so renaming a row can change its settings.
  const char* Name;  // without the "libx264-" prefix
  const char* coder;
  // nullptr in the lossless rows, whose presets therefore carry no bf line.
  const char* bf;
  const char* refs;
  const char* partitions;
  const char* me_method;
  const char* subq;
  const char* b_strategy;
  const char* directpred;
  // nullptr in the lossless rows. That differs from "0", which writes an explicit trellis=0 line.
  const char* trellis;
  const char* flags2;
  const char* wpredp;
};

// Despite its name this leaves out partp4x4, which kPartAllP4 adds. Translated, it reads
// partitions=i8x8,i4x4,p8x8,b8x8.
constexpr const char* kPartAll = "+parti8x8+parti4x4+partp8x8+partb8x8";
constexpr const char* kPartAllP4 = "+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8";
// Switches the flags off by name instead of giving an empty value, so the translation sees list
// flags with none on and yields partitions=none.
constexpr const char* kPartNone = "-parti8x8-parti4x4-partp8x8-partb8x8";
// Translates to b-pyramid=normal, mixed-refs=0, weightb=1, 8x8dct=0 and fast-pskip=1, with nothing
// left over for flags2 itself.
constexpr const char* kFirstPassFlags2 = "+bpyramid-mixed_refs+wpred-dct8x8+fastpskip";

// Rows are found by name, so their order here has no effect. A new row also needs its name in the
// order list of BuildOptionsPresets and a higher kOptionsPresetCount, or it is never reached.
const TX264Settings kX264Settings[] = {
    {"default", "1", "3", "3", kPartAll, "hex", "7", "1", "1", "1", "+mixed_refs+wpred+dct8x8+fastpskip", "2"},
    {"fast", "1", "3", "2", kPartAll, "hex", "6", "1", "1", "1", "+bpyramid+mixed_refs+wpred+dct8x8+fastpskip", "2"},
    {"fast_firstpass", "1", "3", "1", kPartNone, "dia", "2", "1", "1", "0", kFirstPassFlags2, "2"},
    {"faster", "1", "3", "2", kPartAll, "hex", "4", "1", "1", "1", "+bpyramid-mixed_refs+wpred+dct8x8+fastpskip", "1"},
    {"faster_firstpass", "1", "3", "1", kPartNone, "dia", "2", "1", "1", "0", kFirstPassFlags2, "1"},
    {"fastfirstpass", "1", "3", "1", "-parti8x8-parti4x4-partp8x8-partp4x4-partb8x8", "dia", "2", "1", "3", "0",
     "-bpyramid-wpred-mixed_refs-dct8x8+fastpskip", "2"},
    {"hq", "1", "3", "4", kPartAll, "umh", "8", "2", "3", "1", "+wpred+mixed_refs+dct8x8+fastpskip", "2"},
    {"lossless_fast", "0", nullptr, nullptr, "-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8", "hex", "3", "1", "1",
     nullptr, "+fastpskip", "0"},
    {"lossless_max", "1", nullptr, "16", "+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "esa", "8", "1", "1",
     nullptr, "+mixed_refs+dct8x8+fastpskip", "2"},
    {"lossless_medium", "1", nullptr, nullptr, "-parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "hex", "5", "1",
     "1", nullptr, "+fastpskip", "2"},
    {"lossless_slow", "1", nullptr, "2", "+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "umh", "6", "1", "1",
     nullptr, "+dct8x8+fastpskip", "2"},
    {"lossless_slower", "1", nullptr, "4", "+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "umh", "8", "1", "1",
     nullptr, "+mixed_refs+dct8x8+fastpskip", "2"},
    {"lossless_ultrafast", "0", nullptr, nullptr, "-parti8x8-parti4x4-partp8x8-partp4x4-partb8x8", "dia", "0",
     "1", "1", nullptr, "+fastpskip", nullptr},
    {"max", "1", "3", "16", kPartAllP4, "tesa", "10", "2", "3", "2", "+wpred+mixed_refs+dct8x8-fastpskip", "2"},
    {"medium", "1", "3", "3", kPartAll, "hex", "7", "1", "1", "1", "+bpyramid+mixed_refs+wpred+dct8x8+fastpskip", "2"},
    {"medium_firstpass", "1", "3", "1", kPartNone, "dia", "2", "1", "1", "0", kFirstPassFlags2, "2"},
    {"normal", "1", "3", "2", kPartAll, "hex", "6", "1", "3", "0", "+wpred+dct8x8+fastpskip", "2"},
    {"placebo", "1", "16", "16", kPartAllP4, "tesa", "10", "2", "3", "2",
     "+bpyramid+mixed_refs+wpred+dct8x8-fastpskip", "2"},
    {"placebo_firstpass", "1", "16", "16", kPartAllP4, "tesa", "10", "2", "3", "2",
     "+bpyramid+mixed_refs+wpred+dct8x8-fastpskip", "2"},
    {"slow", "1", "3", "5", kPartAll, "umh", "8", "2", "3", "1", "+bpyramid+mixed_refs+wpred+dct8x8+fastpskip", "2"},
    {"slow_firstpass", "1", "3", "1", kPartNone, "dia", "2", "2", "3", "0", kFirstPassFlags2, "2"},
    {"slower", "1", "3", "8", kPartAllP4, "umh", "9", "2", "3", "2", "+bpyramid+mixed_refs+wpred+dct8x8+fastpskip",
     "2"},
    {"slower_firstpass", "1", "3", "1", kPartNone, "dia", "2", "2", "3", "0", kFirstPassFlags2, "2"},
    {"slowfirstpass", "1", "3", "1", kPartAll, "hex", "6", "2", "3", "0", "+wpred+dct8x8+fastpskip", "2"},
    {"superfast", "1", "3", "1", "+parti8x8+parti4x4-partp8x8-partb8x8", "dia", "1", "1", "1", "0",
     "+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree", "0"},
    {"superfast_firstpass", "1", "3", "1", kPartNone, "dia", "1", "1", "1", "0",
     "+bpyramid-mixed_refs+wpred-dct8x8+fastpskip-mbtree", "0"},
    {"ultrafast", "0", "0", "1", kPartNone, "dia", "0", "0", "1", "0",
     "-bpyramid-mixed_refs-wpred-dct8x8+fastpskip-mbtree", "0"},
    {"ultrafast_firstpass", "0", "0", "1", kPartNone, "dia", "0", "0", "1", "0",
     "-bpyramid-mixed_refs-wpred-dct8x8+fastpskip-mbtree", "0"},
    {"veryfast", "1", "3", "1", kPartAll, "hex", "2", "1", "1", "0",
     "+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree", "0"},
    {"veryfast_firstpass", "1", "3", "1", kPartNone, "dia", "2", "1", "1", "0",
     "+bpyramid-mixed_refs+wpred-dct8x8+fastpskip-mbtree", "0"},
    {"veryslow", "1", "8", "16", kPartAllP4, "umh", "10", "2", "3", "2",
     "+bpyramid+mixed_refs+wpred+dct8x8+fastpskip", "2"},
    {"veryslow_firstpass", "1", "8", "1", kPartNone, "dia", "2", "2", "3", "0", kFirstPassFlags2, "2"},
};

// Compares whole names, not prefixes. That is why the _firstpass variants are listed separately,
// and why "lossless_ultrafast" does not count as "ultrafast" and keeps +loop and sc_threshold=40.
bool NameIn(const char* AName, std::initializer_list<const char*> ANames) {
  for (const char* name : ANames)
    if (std::strcmp(AName, name) == 0) return true;
  return false;
}

// The option lines of a full libx264 preset, in the order the encoder settings are listed.
std::string FullX264Preset(const TX264Settings& S) {
  const bool ultrafast = NameIn(S.Name, {"ultrafast", "ultrafast_firstpass"});
  const bool wideRange = NameIn(S.Name, {"max", "placebo", "placebo_firstpass", "veryslow", "veryslow_firstpass"});
  // 9 is the length of "lossless_", so the test looks at the prefix alone and takes in a further
  // lossless row without a change here.
  const bool lossless = std::strncmp(S.Name, "lossless_", 9) == 0;
  std::string text;
  auto line = [&text](const char* AName, const char* AValue) {
    // A null value drops the whole line, which leaves that setting to whatever applies without the
    // preset.
    if (AValue == nullptr) return;
    // The line feed goes in front of each line but the first, so the text neither starts nor ends
    // with an empty line.
    if (!text.empty()) text += '\n';
    text += AName;
    text += '=';
    text += AValue;
  };
  line("coder", S.coder);
  line("flags", ultrafast ? "-loop" : "+loop");
  line("cmp", "+chroma");
  line("partitions", S.partitions);
  line("me_method", S.me_method);
  line("subq", S.subq);
  line("me_range", wideRange ? "24" : "16");
  line("g", "250");
  line("keyint_min", "25");
  line("sc_threshold", ultrafast ? "0" : "40");
  line("i_qfactor", "0.71");
  line("b_strategy", S.b_strategy);
  line("qcomp", "0.6");
  line("qmin", "10");
  line("qmax", "51");
  line("qdiff", "4");
  line("bf", S.bf);
  line("refs", S.refs);
  line("directpred", S.directpred);
  line("trellis", S.trellis);
  line("flags2", S.flags2);
  // A constant quantiser of 0 is what makes x264 code without loss. The line uses the old name,
  // which the translation turns into qp=0.
  if (lossless) line("cqp", "0");
  line("wpredp", S.wpredp);
  return text;
}

// Walks the order list and takes each preset from one of two sources: a short row with its text
// ready, or a settings row expanded by FullX264Preset. The result follows the order list, not the
// order of either source.
std::vector<TOptionsPreset> BuildOptionsPresets() {
  const TOptionsPreset shortRows[] = {
      {"libx264-baseline", "coder=0\nbf=0\nflags2=-wpred-dct8x8\nwpredp=0"},
      {"libx264-ipod320", "coder=0\nbf=0\nflags2=-wpred-dct8x8\nlevel=13\nmaxrate=768000\nbufsize=3000000\nwpredp=0"},
      {"libx264-ipod640",
       "coder=0\nbf=0\nrefs=1\nflags2=-wpred-dct8x8\nlevel=30\nmaxrate=10000000\nbufsize=10000000\nwpredp=0"},
      {"libx264-main", "flags2=-dct8x8"},
  };
  // Table order: the names sorted as listed, the short rows among them.
  const char* const order[kOptionsPresetCount] = {
      "baseline", "default", "fast", "fast_firstpass", "faster", "faster_firstpass", "fastfirstpass", "hq",
      "ipod320", "ipod640", "lossless_fast", "lossless_max", "lossless_medium", "lossless_slow",
      "lossless_slower", "lossless_ultrafast", "main", "max", "medium", "medium_firstpass", "normal", "placebo",
      "placebo_firstpass", "slow", "slow_firstpass", "slower", "slower_firstpass", "slowfirstpass", "superfast",
      "superfast_firstpass", "ultrafast", "ultrafast_firstpass", "veryfast", "veryfast_firstpass", "veryslow",
      "veryslow_firstpass"};
  std::vector<TOptionsPreset> presets;
  // The order array is declared with this same count. If the count grew without a new name, the
  // last entries would be null pointers and building fullName from them would be undefined, so
  // both must change together.
  presets.reserve(kOptionsPresetCount);
  for (const char* name : order) {
    // The short rows are keyed by the full name and the settings rows by the bare one, so "main"
    // is looked up as "libx264-main" in the first loop and as "main" in the second.
    const std::string fullName = std::string("libx264-") + name;
    bool found = false;
    for (const TOptionsPreset& row : shortRows)
      if (row.Name == fullName) {
        // Neither loop stops at a match, so a name must occur once across both sources. A
        // duplicate would add a second preset and push the total past kOptionsPresetCount.
        presets.push_back(row);
        found = true;
      }
    for (const TX264Settings& settings : kX264Settings)
      if (std::strcmp(settings.Name, name) == 0) {
        presets.push_back({fullName, FullX264Preset(settings)});
        found = true;
      }
    if (!found) presets.push_back({fullName, ""});  // cannot happen: every name has a row
  }
  return presets;
}

// Folds only A to Z and does not consult the locale, so the result is the same on every system.
// Bytes outside ASCII must match exactly.
bool SameTextIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    // For example 'X' is 88, and 88 - 65 + 97 gives 120, which is 'x'.
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// ---- translation of option names of the older libraries ---------------------------------------------

enum TLegacyKind {
  lkRename,    // the option as a whole under another name
  lkFlag,      // one flag of a flag-set option becomes an option of its own
  lkListFlag,  // one flag of a flag-set option becomes an item of a comma-separated list option
};

// A null Flag marks a row that speaks for the whole option, and FindRow and HasFlagRows rely on
// that to tell the two sorts apart. A flag row therefore always needs its Flag, and a lkFlag row
// both values, since either can be copied into a std::string.
struct TLegacyOptionRow {
  TLegacyKind Kind;
  const char* Option;      // the option as the older libraries spell it
  const char* Flag;        // lkFlag, lkListFlag: the flag within its value
  const char* Target;      // the option now
  const char* SetValue;    // lkFlag: value for a flag switched on; lkListFlag: the list item
  const char* ClearValue;  // lkFlag: value for a flag switched off
  bool KeepFlag;           // lkFlag: the flag still means something in its option (for other encoders)
};

// The one translation table.
const TLegacyOptionRow kLegacyOptions[] = {
    {lkRename, "directpred", nullptr, "direct-pred", nullptr, nullptr, false},
    {lkRename, "cqp", nullptr, "qp", nullptr, nullptr, false},
    {lkRename, "wpredp", nullptr, "weightp", nullptr, nullptr, false},
    {lkRename, "rc_lookahead", nullptr, "rc-lookahead", nullptr, nullptr, false},
    {lkRename, "aq_mode", nullptr, "aq-mode", nullptr, nullptr, false},
    {lkRename, "aq_strength", nullptr, "aq-strength", nullptr, nullptr, false},
    // The loop filter flag no longer reaches libx264 (its deblocking switch does) but still serves the
    // encoders that have a loop filter flag.
    {lkFlag, "flags", "loop", "deblock", "0:0", "false", true},
    // The SVCD scan offset became a private option of the MPEG-2 video encoder.
    {lkFlag, "flags", "scan_offset", "scan_offset", "1", "0", false},
    {lkListFlag, "partitions", "parti4x4", "partitions", "i4x4", nullptr, false},
    {lkListFlag, "partitions", "parti8x8", "partitions", "i8x8", nullptr, false},
    {lkListFlag, "partitions", "partp4x4", "partitions", "p4x4", nullptr, false},
    {lkListFlag, "partitions", "partp8x8", "partitions", "p8x8", nullptr, false},
    {lkListFlag, "partitions", "partb8x8", "partitions", "b8x8", nullptr, false},
    {lkFlag, "flags2", "bpyramid", "b-pyramid", "normal", "none", false},
    {lkFlag, "flags2", "wpred", "weightb", "1", "0", false},
    {lkFlag, "flags2", "mixed_refs", "mixed-refs", "1", "0", false},
    {lkFlag, "flags2", "dct8x8", "8x8dct", "1", "0", false},
    {lkFlag, "flags2", "fastpskip", "fast-pskip", "1", "0", false},
    {lkFlag, "flags2", "mbtree", "mbtree", "1", "0", false},
    {lkFlag, "flags2", "aud", "aud", "1", "0", false},
    {lkFlag, "flags2", "psy", "psy", "1", "0", false},
    {lkFlag, "flags2", "ssim", "ssim", "1", "0", false},
    {lkFlag, "flags2", "intra_refresh", "intra-refresh", "1", "0", false},
    {lkFlag, "flags2", "reservoir", "reservoir", "1", "0", false},  // libmp3lame
};

// Does two kinds of lookup: with a null AFlag it finds the rename row of the option, otherwise the
// row for that one flag. Names are compared with case, and the first match wins. The pointer
// returned leads into the constant table and stays valid.
const TLegacyOptionRow* FindRow(const std::string& AOption, const char* AFlag) {
  for (const TLegacyOptionRow& row : kLegacyOptions) {
    if (AOption != row.Option) continue;
    if (AFlag == nullptr && row.Flag == nullptr) return &row;
    if (AFlag != nullptr && row.Flag != nullptr && std::strcmp(AFlag, row.Flag) == 0) return &row;
  }
  return nullptr;
}

// Tells a flag-set option such as "flags2" from one the table does not know at all, such as "bf",
// whose value is then passed on without being split.
bool HasFlagRows(const std::string& AOption) {
  for (const TLegacyOptionRow& row : kLegacyOptions)
    if (AOption == row.Option && row.Flag != nullptr) return true;
  return false;
}

// Keeps the missing sign apart from '+', so that a flag left in its option can be written back
// just as it was given.
struct TFlagToken {
  char Sign;  // '+', '-', or 0 for a flag without sign (switched on)
  std::string Name;
};

// "+a-b+c" -> (+,a) (-,b) (+,c); "a" -> (0,a).
std::vector<TFlagToken> SplitFlags(const std::string& AValue) {
  std::vector<TFlagToken> tokens;
  std::size_t pos = 0;
  while (pos < AValue.size()) {
    TFlagToken token{0, {}};
    // The sign is consumed before the search for the next one; otherwise the search would stop at
    // once on the token's own sign.
    if (AValue[pos] == '+' || AValue[pos] == '-') token.Sign = AValue[pos++];
    std::size_t end = AValue.find_first_of("+-", pos);
    if (end == std::string::npos) end = AValue.size();
    // The name is empty when a sign is followed by another or ends the text: "++a" gives (+,"")
    // and (+,a).
    token.Name = AValue.substr(pos, end - pos);
    tokens.push_back(token);
    // Each pass uses up at least one character, a sign or part of a name, so the loop ends. It
    // also means that only the first token can lack a sign.
    pos = end;
  }
  return tokens;
}

}  // namespace

// C++ runs the initialiser of a local static once even when several threads arrive together. The
// vector is not changed afterwards, so references into it stay valid.
const std::vector<TOptionsPreset>& OptionsPresets() {
  static const std::vector<TOptionsPreset> presets = BuildOptionsPresets();
  return presets;
}

// The name must include the "libx264-" prefix: "LIBX264-Main" finds "flags2=-dct8x8", while "main"
// alone finds nothing.
std::string FindOptionsPresetText(const std::string& AName) {
  for (const TOptionsPreset& preset : OptionsPresets())
    if (SameTextIgnoringCase(preset.Name, AName)) return preset.Value;
  return {};
}

std::vector<TCodecOption> TranslateLegacyCodecOption(const std::string& AName, const std::string& AValue) {
  // A rename carries the value over untouched, so cqp=0 becomes qp=0. It is tried first, before
  // any splitting of the value.
  if (const TLegacyOptionRow* row = FindRow(AName, nullptr)) {
    return {{row->Target, AValue}};
  }
  if (!HasFlagRows(AName)) return {{AName, AValue}};

  // Collects the new options in the order of their flags. As an example,
  // flags2=+bpyramid-dct8x8+foo ends as flags2=+foo, b-pyramid=normal, 8x8dct=0.
  std::vector<TCodecOption> result;
  std::string kept;            // flags left in the original option
  std::string list;            // items of the list option
  const char* listTarget = nullptr;
  // Where the list option belongs among the results: the place of its first flag. It is inserted
  // only after the loop, when all its items are known.
  std::size_t listPosition = 0;
  bool translatedAny = false;
  for (const TFlagToken& token : SplitFlags(AValue)) {
    // A sign without a name skips the lookup and is kept as written.
    const TLegacyOptionRow* row = token.Name.empty() ? nullptr : FindRow(AName, token.Name.c_str());
    if (row == nullptr) {
      // Kept tokens can be joined without a separator because each one after the first brings its
      // own sign.
      if (token.Sign != 0) kept += token.Sign;
      kept += token.Name;
      continue;
    }
    translatedAny = true;
    // A flag without a sign counts as switched on, so flags2=wpred gives weightb=1.
    const bool on = token.Sign != '-';
    switch (row->Kind) {
      case lkFlag:
        // A repeated flag is not merged: "+wpred-wpred" gives weightb=1 followed by weightb=0, in
        // the order written.
        result.push_back({row->Target, on ? row->SetValue : row->ClearValue});
        if (row->KeepFlag) {
          if (token.Sign != 0) kept += token.Sign;
          kept += token.Name;
        }
        break;
      case lkListFlag:
        // Noted for a flag switched off as well, so a value that only switches partitions off
        // still produces an option.
        if (listTarget == nullptr) {
          listTarget = row->Target;
          listPosition = result.size();
        }
        if (on) {
          if (!list.empty()) list += ',';
          list += row->SetValue;
        }
        break;
      // Not reached: rename rows have no flag, and a lookup with a flag name skips them. The case
      // keeps the switch complete.
      case lkRename:
        break;
    }
  }
  // With no known flag the original value is returned instead of a rebuilt one. This also covers
  // an empty value, which yields no tokens, and so keeps the result from being empty.
  if (!translatedAny) return {{AName, AValue}};
  // Must come before the kept flags are put in front, because that insertion moves everything by
  // one and listPosition would then point to the wrong place.
  if (listTarget != nullptr)
    result.insert(result.begin() + static_cast<std::ptrdiff_t>(listPosition),
                  TCodecOption{listTarget, list.empty() ? "none" : list});
  // The remainder of the original option goes ahead of the options split from it, so "flags=-loop"
  // gives flags=-loop first and deblock=false second.
  if (!kept.empty()) result.insert(result.begin(), TCodecOption{AName, kept});
  return result;
}
