// Files whose sound or pictures end long before the other stream, start late or stop for a while,
// converted through the main window's own path: the preset chosen, the files added, the batch started from
// the rows. The time the progress events report, and the percentage and time the rows show from it,
// follow the output as a whole: they rise through the whole conversion, past the end of the short stream,
// never go back, and end at the output's length.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/FileRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MediaGenerator.h"

namespace {

using namespace app_test;
using testing_support::ClipSpec;
using testing_support::ProbeResult;

// The transcoder's clock (ff::av_gettime) replaced by one that moves on by more than the converter's
// least progress interval (100 ms) at every reading, so that with that interval the loop reports after
// every packet whatever the machine's speed. Process-wide while it lives; the library's clock comes
// back with the destructor.
class TReportEveryPacketClock {
public:
  TReportEveryPacketClock() {
    FOriginal = ff::av_gettime;
    FNow = FOriginal();
    ff::av_gettime = &Now;
  }
  ~TReportEveryPacketClock() { ff::av_gettime = FOriginal; }
  TReportEveryPacketClock(const TReportEveryPacketClock&) = delete;
  TReportEveryPacketClock& operator=(const TReportEveryPacketClock&) = delete;

private:
  static constexpr std::int64_t kStep = 100001;  // microseconds: above the converter's least interval
  static std::int64_t Now() { return FNow.fetch_add(kStep) + kStep; }
  static inline decltype(ff::av_gettime) FOriginal = nullptr;
  static inline std::atomic<std::int64_t> FNow{0};
};

// One progress event of a row's task and the percentage the row showed after the window handled it.
struct TRowReport {
  int FileIndex;
  std::int64_t CurrentDuration;
  std::string Progress;
};

struct TUnevenCase {
  const char* Name;
  const char* FileName;
  ClipSpec Spec;
  double ShortEnd;  // seconds: where the short stream ends
};

// A small, quickly made Matroska file of ASeconds: 160x120 mpeg4 pictures and mono 22.05 kHz PCM sound.
ClipSpec SmallMkvClip(double ASeconds) {
  ClipSpec spec = testing_support::MkvClip();
  spec.Video.Codec = "mpeg4";
  spec.Audio[0].Codec = "pcm_s16le";
  spec.Audio[0].SampleRate = 22050;
  spec.Audio[0].Channels = 1;
  spec.Duration = ASeconds;
  return spec;
}

// Small, quickly made files: 160x120 mpeg4 pictures and mono sound, the long stream 60.4 s (so that the
// output's length in whole seconds, as the row shows it, is 60 whatever the encoders add or round).
std::vector<TUnevenCase> UnevenCases() {
  ClipSpec picturesShort = SmallMkvClip(60.4);
  picturesShort.VideoLength = 10;

  ClipSpec soundShort = testing_support::Mp4Mpeg4Clip();
  soundShort.Audio[0].Codec = "libmp3lame";
  soundShort.Audio[0].SampleRate = 22050;
  soundShort.Audio[0].Channels = 1;
  soundShort.Duration = 60.4;
  soundShort.AudioLength = 20;
  return {{"pictures 10 s beside 60 s of sound", "picshort.mkv", picturesShort, 10.0},
          {"sound 20 s beside 60 s of pictures", "soundshort.mp4", soundShort, 20.0}};
}

int ShownPercent(const std::string& AText) { return std::atoi(AText.c_str()); }

// Neither the time nor the percentage of a row's reports ever goes back, not even while the streams
// start.
void ExpectNeverBack(const std::vector<TRowReport>& AEvents) {
  const auto back = std::adjacent_find(AEvents.begin(), AEvents.end(), [](const TRowReport& A, const TRowReport& B) {
    return B.CurrentDuration < A.CurrentDuration || ShownPercent(B.Progress) < ShownPercent(A.Progress);
  });
  if (back != AEvents.end())
    ADD_FAILURE() << "report " << (back - AEvents.begin()) << " of " << AEvents.size() << ": " << back[0].CurrentDuration
                  << " us (" << back[0].Progress << "), then " << back[1].CurrentDuration << " us (" << back[1].Progress
                  << ")";
}

// The most reports in a row that repeat the time of the one before.
std::size_t LongestStand(const std::vector<TRowReport>& AEvents) {
  std::size_t standing = 0, longestStand = 0;
  for (std::size_t i = 1; i < AEvents.size(); ++i) {
    standing = AEvents[i].CurrentDuration == AEvents[i - 1].CurrentDuration ? standing + 1 : 0;
    longestStand = std::max(longestStand, standing);
  }
  return longestStand;
}

// The reports of a row follow the whole output: more than ALeastReports of them (one for every packet),
// the time and the percentage never going back nor standing still for more than a share 1 / AStandShare
// of them; before the last report they came within AEndMargin seconds of the output's length ALength
// (the encoders give what they hold only after the last packet was read) and the row showed at least
// ALeastPercent; the last report gives the length.
void ExpectFollowsTheOutput(const std::vector<TRowReport>& AEvents, double ALength, std::size_t ALeastReports,
                            std::size_t AStandShare, double AEndMargin, int ALeastPercent) {
  ASSERT_GT(AEvents.size(), ALeastReports) << "not a report for every packet";
  ExpectNeverBack(AEvents);
  EXPECT_LE(LongestStand(AEvents), AEvents.size() / AStandShare) << "of " << AEvents.size() << " reports";
  const TRowReport& beforeLast = AEvents[AEvents.size() - 2];
  EXPECT_GE(beforeLast.FileIndex, 0);
  EXPECT_GT(beforeLast.CurrentDuration / 1e6, ALength - AEndMargin)
      << "the time stood at " << beforeLast.CurrentDuration / 1e6 << " s";
  EXPECT_GE(ShownPercent(beforeLast.Progress), ALeastPercent) << beforeLast.Progress;
  // The last report gives the output's length (the decoded sound also counts the mp3 encoder's priming
  // and padding, two frames at most).
  EXPECT_EQ(AEvents.back().FileIndex, -1);
  EXPECT_NEAR(AEvents.back().CurrentDuration / 1e6, ALength, 0.1);
}

// The length of a converted output: the furthest end of its streams' decoded frames.
double OutputLength(const ProbeResult& AOut) {
  double length = 0;
  for (const auto& stream : AOut.Streams) length = std::max(length, stream.EndTime());
  return length;
}

class UnevenStreamsProgressTest : public TBatchWindowTest {
protected:
  // Reports the progress of every row's task after every packet while the batch runs; AReports[row]
  // gets the events of that row's task.
  void RunBatchReportingEveryPacket(std::vector<std::vector<TRowReport>>& AReports) {
    AReports.assign(static_cast<std::size_t>(Main().lvFiles.Count()), {});
    // Task t is row t (the batch builds its tasks from the rows in order).
    Main().Quellin->SetOnProgress([&](TCustomFFmpegVCL* ASender, PProgressInfo AInfo) {
      Main().QuellinProgress(ASender, AInfo);
      const int row = AInfo->TaskIndex;
      if (row < 0 || row >= static_cast<int>(AReports.size())) return;
      AReports[row].push_back({AInfo->FileIndex, AInfo->CurrentDuration, Cell(row, file_row::siProgress)});
    });
    Main().Quellin->SetProgressInterval(100);  // the least; the test's clock passes it at every reading
    {
      TReportEveryPacketClock clock;
      ASSERT_NO_FATAL_FAILURE(RunBatch(300000));
    }
    Main().Quellin->SetOnProgress(nullptr);
    for (const auto& message : Dialogs.Messages()) ADD_FAILURE() << message.Text;
  }
};

TEST_F(UnevenStreamsProgressTest, RowFollowsTheWholeOutputToItsLength) {
  const std::vector<TUnevenCase> cases = UnevenCases();
  std::vector<std::string> inputs;
  for (const TUnevenCase& c : cases) inputs.push_back(testing_support::MakeClipOrFail(Media, c.FileName, c.Spec));
  for (const std::string& input : inputs) ASSERT_FALSE(input.empty());

  Start();
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));  // AVI: mpeg4 at the source's size, mp3
  Dialogs.AnswerOpenFiles(inputs);
  Main().Item121.Click();  // add several files
  ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(cases.size()));

  std::vector<std::vector<TRowReport>> reports;
  ASSERT_NO_FATAL_FAILURE(RunBatchReportingEveryPacket(reports));

  for (std::size_t row = 0; row < cases.size(); ++row) {
    const auto input = std::find(inputs.begin(), inputs.end(), Main().lvFiles.Item(static_cast<int>(row)).Caption());
    ASSERT_NE(input, inputs.end());
    const TUnevenCase& c = cases[input - inputs.begin()];
    SCOPED_TRACE(c.Name);
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)));
    ASSERT_TRUE(out.Ok) << out.Error;
    const double length = OutputLength(out);
    ASSERT_NEAR(length, 60.4, 0.1) << out.Describe();

    // The time and the percentage never go back, not even while the streams start, nor stand still for
    // long where the short stream ends (a tenth of the reports at most); before the end they went past
    // the short stream's end to the last packets of the long one.
    SCOPED_TRACE("the short stream ends at " + std::to_string(c.ShortEnd) + " s; " + out.Describe());
    ExpectFollowsTheOutput(reports[row], length, 1000, 10, 1.0, 95);
    // The finished row: 100 % and the output's length.
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siElapsed), "00:01:00");
  }
}

// Files where a stream starts late or stops for a while, 30.4 s long (160x120 mpeg4 pictures, mono
// sound), each converted under AVI (preset 100) and MP4 (H.264 and AAC, preset 303): the sound starts at
// 10 s; the sound drops out for 4 s at 12 s; numbered pictures 5 s apart (a slideshow). The time never
// goes back (a stream that starts late or comes back after a hole does not pull it back), rises from the
// start and ends at the output's length.
TEST_F(UnevenStreamsProgressTest, TimeNeverGoesBackWhereAStreamStartsLateOrComesBack) {
  const ClipSpec base = SmallMkvClip(30.4);
  ClipSpec lateSound = base;
  lateSound.AudioStart = 10;
  ClipSpec hole = base;
  hole.AudioHoleAt = 12;
  hole.AudioHoleLength = 4;
  ClipSpec slides = base;
  slides.Video.FrameRate = AVRational{1, 5};
  slides.Video.GopSize = 1;
  slides.Video.FrameNumberPattern = true;
  const std::vector<std::pair<std::string, ClipSpec>> files = {
      {"latesound.mkv", lateSound}, {"hole.mkv", hole}, {"slides.mkv", slides}};
  std::vector<std::string> inputs;
  for (const auto& [name, spec] : files) inputs.push_back(testing_support::MakeClipOrFail(Media, name, spec));
  for (const std::string& input : inputs) ASSERT_FALSE(input.empty());

  Start();
  const std::vector<int> codes = {100, 303};
  for (const int code : codes) {
    ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), code));
    for (const std::string& input : inputs) {
      Dialogs.AnswerOpenFiles({input});
      Main().btnAdd.Click();
    }
  }
  ASSERT_EQ(Main().lvFiles.Count(), static_cast<int>(codes.size() * inputs.size()));
  std::vector<std::vector<TRowReport>> reports;
  ASSERT_NO_FATAL_FAILURE(RunBatchReportingEveryPacket(reports));

  for (std::size_t row = 0; row < reports.size(); ++row) {
    SCOPED_TRACE(Main().lvFiles.Item(static_cast<int>(row)).Caption() + " under preset " +
                 std::to_string(codes[row / inputs.size()]));
    const ProbeResult out = testing_support::ProbeFile(OutputOf(static_cast<int>(row)), true);
    ASSERT_TRUE(out.Ok) << out.Error;
    const double length = OutputLength(out);
    ASSERT_NEAR(length, 30.4, 0.15) << out.Describe();

    // (H.264 gives its last 40 pictures only after the last packet was read.)
    SCOPED_TRACE(out.Describe());
    ExpectFollowsTheOutput(reports[row], length, 500, 8, 2.0, 90);
    // Sound that starts late does not hold the time back: a twentieth of the reports in, it has left 0.
    const std::vector<TRowReport>& events = reports[row];
    if (row % inputs.size() == 0 && !events.empty()) EXPECT_GT(events[events.size() / 20].CurrentDuration, 0);
    EXPECT_EQ(Cell(static_cast<int>(row), file_row::siProgress), "100%");
  }
}

// Three 8 s MPEG-TS recordings joined end to end, each one's clock starting again at 0 (a recorder's
// restarts): the list shows the time stamps' span, 8 s, while the conversion closes the joins and makes
// 24 s. The row's percentage rises, never goes back and never passes 99 % before the task ends at 100 %.
TEST_F(UnevenStreamsProgressTest, JoinLongerThanItsTimeStampsSpanStaysBelowAHundredPerCentUntilDone) {
  ClipSpec recording;
  recording.Format = "mpegts";
  recording.Duration = 8;
  recording.Video.Codec = "mpeg2video";
  testing_support::AudioTrackSpec sound;
  sound.Codec = "mp2";
  sound.SampleRate = 22050;
  sound.Channels = 1;
  recording.Audio = {sound};
  const std::string input = testing_support::MakeJoinedClipOrFail(Media, "restarts.ts", {recording, recording, recording});
  ASSERT_FALSE(input.empty());

  Start();
  ASSERT_NO_FATAL_FAILURE(ChoosePresetForNewFiles(Main(), 100));
  Dialogs.AnswerOpenFiles({input});
  Main().btnAdd.Click();
  ASSERT_EQ(Main().lvFiles.Count(), 1);
  std::vector<std::vector<TRowReport>> reports;
  ASSERT_NO_FATAL_FAILURE(RunBatchReportingEveryPacket(reports));

  const ProbeResult out = testing_support::ProbeFile(OutputOf(0));
  ASSERT_TRUE(out.Ok) << out.Error;
  ASSERT_NEAR(OutputLength(out), 24, 0.5) << out.Describe();
  const std::vector<TRowReport>& events = reports[0];
  ASSERT_GT(events.size(), 100u);
  ExpectNeverBack(events);
  const auto most = std::max_element(events.begin(), events.end(), [](const TRowReport& A, const TRowReport& B) {
    return ShownPercent(A.Progress) < ShownPercent(B.Progress);
  });
  EXPECT_LE(ShownPercent(most->Progress), 99) << "at " << most->CurrentDuration << " us";
  EXPECT_GT(events[events.size() / 4].CurrentDuration / 1e6, 4.0) << "the conversion closes the joins";
  EXPECT_EQ(Cell(0, file_row::siProgress), "100%");
}

}  // namespace
