/*
 * Checks the built-in x264 preset texts, the translation of their old option names and the lookup
 * of renamed encoders. The table tests compare stored text directly, while the last test carries a
 * preset through the whole path: its text is split into name=value lines, the lines are
 * translated, the resulting options go to libx264, and the settings that the encoder writes into
 * its first packet are compared with the untranslated preset. The encoder tests need the FFmpeg
 * libraries loaded before any call through the ff namespace.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Src/FFmpeg/EncoderAliases.h"
#include "Src/FFmpeg/PresetTables.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "tests/support/TestSupport.h"

// Readable failure messages for the translation table.
void PrintTo(const TCodecOption& AOption, std::ostream* AOut) { *AOut << AOption.Name << "=" << AOption.Value; }

namespace {

// Empty text gives no lines, and a line break at the end adds no empty one, so back() on the
// result is the last real setting.
std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> lines;
  std::istringstream in(AText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at the first '=', and a repeated name keeps its last value. A line without '=' is stored
// with the whole line as both name and value, because npos + 1 wraps round to 0.
std::map<std::string, std::string> LinesAsMap(const std::string& AText) {
  std::map<std::string, std::string> result;
  for (const std::string& line : Lines(AText)) {
    std::size_t eq = line.find('=');
    result[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return result;
}

}  // namespace

TEST(PresetTables, NamesOrderAndLookup) {
  const auto& presets = OptionsPresets();
  ASSERT_EQ(presets.size(), static_cast<std::size_t>(kOptionsPresetCount));
  EXPECT_EQ(presets.front().Name, "libx264-baseline");
  EXPECT_EQ(presets[8].Name, "libx264-ipod320");
  EXPECT_EQ(presets[16].Name, "libx264-main");
  EXPECT_EQ(presets.back().Name, "libx264-veryslow_firstpass");
  for (const TOptionsPreset& preset : presets) EXPECT_FALSE(preset.Value.empty()) << preset.Name;

  // Equality alone would also hold if both lookups failed, so the next check rules out an empty
  // result.
  EXPECT_EQ(FindOptionsPresetText("LIBX264-MEDIUM"), FindOptionsPresetText("libx264-medium"));
  EXPECT_FALSE(FindOptionsPresetText("libx264-medium").empty());
  // Apart from letter case the name has to match in full: a missing prefix or one trailing space
  // is enough to find nothing.
  EXPECT_EQ(FindOptionsPresetText("medium"), "");
  EXPECT_EQ(FindOptionsPresetText("libx264-medium "), "");
  EXPECT_EQ(FindOptionsPresetText(""), "");
  EXPECT_EQ(FindOptionsPresetText("libx264-placebo_firstpass"), FindOptionsPresetText("libx264-placebo"));

  // The rates are kept as text, so the NTSC ones stay exact fractions: 30000/1001 is about 29.97
  // and 24000/1001 about 23.976.
  EXPECT_STREQ(TargetFrameRates[0], "25");
  EXPECT_STREQ(TargetFrameRates[1], "30000/1001");
  EXPECT_STREQ(TargetFrameRates[2], "24000/1001");
  EXPECT_STREQ(TargetFrameRates[3], "");
}

TEST(PresetTables, Texts) {
  EXPECT_EQ(FindOptionsPresetText("libx264-baseline"), "coder=0\nbf=0\nflags2=-wpred-dct8x8\nwpredp=0");
  EXPECT_EQ(FindOptionsPresetText("libx264-main"), "flags2=-dct8x8");
  EXPECT_EQ(FindOptionsPresetText("libx264-ipod640"),
            "coder=0\nbf=0\nrefs=1\nflags2=-wpred-dct8x8\nlevel=30\nmaxrate=10000000\nbufsize=10000000\nwpredp=0");
  EXPECT_EQ(FindOptionsPresetText("libx264-medium"),
            "coder=1\nflags=+loop\ncmp=+chroma\npartitions=+parti8x8+parti4x4+partp8x8+partb8x8\nme_method=hex\n"
            "subq=7\nme_range=16\ng=250\nkeyint_min=25\nsc_threshold=40\ni_qfactor=0.71\nb_strategy=1\n"
            "qcomp=0.6\nqmin=10\nqmax=51\nqdiff=4\nbf=3\nrefs=3\ndirectpred=1\ntrellis=1\n"
            "flags2=+bpyramid+mixed_refs+wpred+dct8x8+fastpskip\nwpredp=2");
  // Lossless rows: no bf and trellis, cqp=0 before wpredp; lossless_ultrafast also lacks refs and wpredp.
  std::vector<std::string> ultra = Lines(FindOptionsPresetText("libx264-lossless_ultrafast"));
  ASSERT_FALSE(ultra.empty());
  EXPECT_EQ(ultra.back(), "cqp=0");
  auto ultraMap = LinesAsMap(FindOptionsPresetText("libx264-lossless_ultrafast"));
  // count() is used because operator[] would insert the name it is asked for.
  for (const char* missing : {"bf", "trellis", "refs", "wpredp"}) EXPECT_EQ(ultraMap.count(missing), 0u) << missing;
  std::vector<std::string> slow = Lines(FindOptionsPresetText("libx264-lossless_slow"));
  ASSERT_GE(slow.size(), 3u);
  EXPECT_EQ(slow[slow.size() - 2], "cqp=0");
  EXPECT_EQ(slow.back(), "wpredp=2");
  EXPECT_EQ(LinesAsMap(FindOptionsPresetText("libx264-lossless_slow"))["refs"], "2");
  // The settings that vary by name.
  auto ultrafast = LinesAsMap(FindOptionsPresetText("libx264-ultrafast"));
  EXPECT_EQ(ultrafast["flags"], "-loop");
  EXPECT_EQ(ultrafast["sc_threshold"], "0");
  auto veryslow = LinesAsMap(FindOptionsPresetText("libx264-veryslow_firstpass"));
  EXPECT_EQ(veryslow["me_range"], "24");
  EXPECT_EQ(veryslow["flags"], "+loop");
  EXPECT_EQ(veryslow["bf"], "8");
  EXPECT_EQ(LinesAsMap(FindOptionsPresetText("libx264-superfast"))["flags2"],
            "+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree");
}

TEST(PresetTables, TranslatesOldOptionNames) {
  // Result is compared as an ordered list, since one old option can become several new ones. In
  // "+mv4+scan_offset" the flag that still exists stays in flags and comes first, then scan_offset
  // follows as its own option. For partitions only the names with a plus survive, joined by
  // commas, or "none" if nothing is left. A flag without a sign counts as switched on.
  struct Case {
    std::string Name, Value;
    std::vector<TCodecOption> Result;
  } cases[] = {
      {"bf", "3", {{"bf", "3"}}},
      {"me_method", "umh", {{"me_method", "umh"}}},
      {"directpred", "3", {{"direct-pred", "3"}}},
      {"cqp", "0", {{"qp", "0"}}},
      {"wpredp", "2", {{"weightp", "2"}}},
      {"flags", "+loop", {{"flags", "+loop"}, {"deblock", "0:0"}}},
      {"flags", "-loop", {{"flags", "-loop"}, {"deblock", "false"}}},
      {"flags", "+mv4+aic", {{"flags", "+mv4+aic"}}},
      {"flags", "+scan_offset", {{"scan_offset", "1"}}},
      {"flags", "+mv4+scan_offset", {{"flags", "+mv4"}, {"scan_offset", "1"}}},
      {"partitions", "+parti8x8+parti4x4+partp8x8+partb8x8", {{"partitions", "i8x8,i4x4,p8x8,b8x8"}}},
      {"partitions", "-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8", {{"partitions", "i4x4,p8x8"}}},
      {"partitions", "-parti8x8-parti4x4-partp8x8-partb8x8", {{"partitions", "none"}}},
      {"flags2", "-wpred-dct8x8", {{"weightb", "0"}, {"8x8dct", "0"}}},
      {"flags2",
       "+bpyramid-mixed_refs+wpred+dct8x8+fastpskip-mbtree",
       {{"b-pyramid", "normal"}, {"mixed-refs", "0"}, {"weightb", "1"}, {"8x8dct", "1"}, {"fast-pskip", "1"},
        {"mbtree", "0"}}},
      {"flags2", "-bpyramid", {{"b-pyramid", "none"}}},
      {"flags2", "+fast-dct8x8", {{"flags2", "+fast"}, {"8x8dct", "0"}}},
      {"flags2", "dct8x8", {{"8x8dct", "1"}}},
      {"flags2", "+local_header", {{"flags2", "+local_header"}}},
      {"flags2", "", {{"flags2", ""}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateLegacyCodecOption(c.Name, c.Value), c.Result) << c.Name << "=" << c.Value;
}

TEST(EncoderAliases, RenamedEncodersResolve) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  EXPECT_STREQ(RenamedEncoder("libfaac"), "aac");
  EXPECT_STREQ(RenamedEncoder("libamr_nb"), "libopencore_amrnb");
  // A null result means "not renamed", which is different from "no such encoder": mpeg4 is found
  // below under its own name.
  EXPECT_EQ(RenamedEncoder("mpeg4"), nullptr);
  EXPECT_EQ(RenamedEncoder(nullptr), nullptr);

  const AVCodec* aac = FindEncoderByNameOrAlias("libfaac");
  ASSERT_NE(aac, nullptr);
  EXPECT_STREQ(aac->name, "aac");
  const AVCodec* amr = FindEncoderByNameOrAlias("libamr_nb");
  ASSERT_NE(amr, nullptr);
  EXPECT_EQ(amr->id, AV_CODEC_ID_AMR_NB);
  const AVCodec* mpeg4 = FindEncoderByNameOrAlias("mpeg4");
  ASSERT_NE(mpeg4, nullptr);
  EXPECT_STREQ(mpeg4->name, "mpeg4");
  // Neither an encoder name nor an alias, so the search ends in null, as it does for a null name.
  EXPECT_EQ(FindEncoderByNameOrAlias("msmpeg4v1"), nullptr);
  EXPECT_EQ(FindEncoderByNameOrAlias(nullptr), nullptr);
}

// ---- every built-in preset opens libx264 --------------------------------------------------------------

namespace {

// x264's own description of its settings ("cabac=1 ref=3 ..."), taken from the first packet.
std::map<std::string, std::string> EncoderSettings(const AVPacket* APacket) {
  std::map<std::string, std::string> settings;
  // Built with an explicit size because the packet is binary and holds zero bytes that would end a
  // C string early.
  std::string data(reinterpret_cast<const char*>(APacket->data), static_cast<std::size_t>(APacket->size));
  std::size_t start = data.find("options: ");
  // The empty map makes the caller's check for settings fail, so a packet without the text does
  // not pass unnoticed.
  if (start == std::string::npos) return settings;
  std::size_t end = data.find('\0', start);
  // 9 is the length of "options: ". With start at 100 and the closing zero byte at 160, the text
  // begins at 109 and is 51 characters long. Without a zero byte the rest of the packet is taken.
  std::istringstream in(data.substr(start + 9, end == std::string::npos ? std::string::npos : end - start - 9));
  for (std::string item; in >> item;) {
    std::size_t eq = item.find('=');
    if (eq != std::string::npos) settings[item.substr(0, eq)] = item.substr(eq + 1);
  }
  return settings;
}

// Opens libx264 with the translated lines of APreset, encodes one frame and checks that the preset's
// settings reached the encoder.
void CheckPresetOpensLibx264(const TOptionsPreset& preset) {
  SCOPED_TRACE(preset.Name);
  const AVCodec* codec = ff::avcodec_find_encoder_by_name("libx264");
  ASSERT_NE(codec, nullptr);

  // Has to start as null: the first av_dict_set allocates the dictionary.
  AVDictionary* options = nullptr;
  for (const std::string& line : Lines(preset.Value)) {
    std::size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    // One preset line may add several entries, for example flags=+loop adds both flags and
    // deblock. With flags argument 0, a later entry replaces an earlier one of the same name.
    for (const TCodecOption& option : TranslateLegacyCodecOption(line.substr(0, eq), line.substr(eq + 1)))
      ASSERT_GE(ff::av_dict_set(&options, option.Name.c_str(), option.Value.c_str(), 0), 0);
  }
  ASSERT_GE(ff::av_dict_set(&options, "threads", "1", 0), 0);

  AVCodecContext* context = ff::avcodec_alloc_context3(codec);
  ASSERT_NE(context, nullptr);
  context->width = 64;
  context->height = 48;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = AVRational{1, 25};
  // On return the dictionary holds just the entries that nothing recognised, which is what the
  // loop below collects.
  int opened = ff::avcodec_open2(context, codec, &options);
  EXPECT_EQ(opened, 0) << ff::ErrorText(opened);
  // Every option was taken by the codec context or the encoder.
  std::string left;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches any entry, and passing the previous one back
  // in moves on to the next.
  for (const AVDictionaryEntry* e = nullptr; (e = ff::av_dict_get(options, "", e, AV_DICT_IGNORE_SUFFIX));)
    left += std::string(e->key) + "=" + e->value + " ";
  EXPECT_EQ(left, "");
  ff::av_dict_free(&options);

  std::map<std::string, std::string> settings;
  if (opened == 0) {
    AVFrame* frame = ff::av_frame_alloc();
    frame->width = 64;
    frame->height = 48;
    frame->format = AV_PIX_FMT_YUV420P;
    ASSERT_GE(ff::av_frame_get_buffer(frame, 0), 0);
    // A gradient over 64x48 luma and 32x24 chroma samples. Rows are stepped by linesize, which may
    // be wider than the picture. The largest value is 2 * 60 + 31 + 23 = 174, so nothing wraps in
    // a byte.
    for (int plane = 0; plane < 3; ++plane)
      for (int y = 0; y < (plane == 0 ? 48 : 24); ++y)
        for (int x = 0; x < (plane == 0 ? 64 : 32); ++x)
          frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(plane * 60 + x + y);
    frame->pts = 0;
    EXPECT_EQ(ff::avcodec_send_frame(context, frame), 0);
    // The null frame starts draining. Without it an encoder that looks ahead or reorders B-frames
    // could keep the single picture back and return no packet.
    EXPECT_EQ(ff::avcodec_send_frame(context, nullptr), 0);
    AVPacket* packet = ff::av_packet_alloc();
    int packets = 0;
    while (ff::avcodec_receive_packet(context, packet) == 0) {
      // The settings are copied into strings here, so they outlive the packet and the context.
      if (packets++ == 0) settings = EncoderSettings(packet);
      ff::av_packet_unref(packet);
    }
    EXPECT_EQ(packets, 1);
    ff::av_packet_free(&packet);
    ff::av_frame_free(&frame);
  }
  ff::avcodec_free_context(&context);

  // The preset's settings reached the encoder.
  ASSERT_FALSE(settings.empty());
  auto lines = LinesAsMap(preset.Value);
  // Compares a preset line with x264's name for the same setting, as text. A line the preset lacks
  // is skipped, but a setting that x264 does not report reads as empty and fails.
  auto expectSame = [&](const char* ALine, const char* ASetting) {
    if (lines.count(ALine) != 0) {
      EXPECT_EQ(settings[ASetting], lines[ALine]) << ALine;
    }
  };
  expectSame("coder", "cabac");
  expectSame("me_method", "me");
  expectSame("subq", "subme");
  expectSame("g", "keyint");
  expectSame("keyint_min", "keyint_min");
  expectSame("sc_threshold", "scenecut");
  if (lines.count("cqp") == 0) {  // x264 reports the quantiser range only for rate-controlled modes
    expectSame("qmin", "qpmin");
    expectSame("qmax", "qpmax");
  }
  expectSame("bf", "bframes");
  // Direct prediction applies to B-frames, so it is not compared when there are none, as with bf=0
  // in the baseline preset.
  if (settings["bframes"] != "0") expectSame("directpred", "direct");
  if (lines.count("flags") != 0) {
    // Only the leading on/off digit counts; the filter strengths after it are ignored.
    EXPECT_EQ(settings["deblock"].substr(0, 1), lines["flags"] == "-loop" ? "0" : "1");
  }
  if (lines.count("cqp") != 0) {
    EXPECT_EQ(settings["rc"], "cqp");
    EXPECT_EQ(settings["qp"], "0");
  }
  // Empty when the preset has no flags2 line, so neither search below matches. Just the
  // switched-off flags are compared with the encoder.
  const std::string flags2 = lines["flags2"];
  if (flags2.find("-dct8x8") != std::string::npos) {
    EXPECT_EQ(settings["8x8dct"], "0");
  }
  if (flags2.find("-mbtree") != std::string::npos) {
    EXPECT_EQ(settings["mbtree"], "0");
  }
}

}  // namespace

// Every built-in preset, its lines translated into today's option names, opens libx264 and encodes.
TEST(PresetTables, EveryBuiltInPresetOpensLibx264) {
  ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  // A failed ASSERT inside the helper leaves only the helper, so the remaining presets are still
  // tried and the trace names the one that failed.
  for (const TOptionsPreset& preset : OptionsPresets()) CheckPresetOpensLibx264(preset);
}
