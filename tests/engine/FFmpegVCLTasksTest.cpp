// The converter component: properties, adding tasks and inputs, and setting up outputs from option
// records and extra options texts.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/engine/ConverterTestSupport.h"

using converter_tests::ConverterTest;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;

namespace {

// Reads the whole file as bytes. A file that can't be opened gives an empty string, so a
// comparison with known content also fails when the file is gone.
std::string FileText(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string MetadataValue(const TTestTask& ATask, const std::string& AKey) {
  for (const auto& tag : ATask.Fmetadata)
    if (tag.key == AKey) return tag.value;
  return "<none>";
}

}  // namespace

TEST(FFmpegVCL, Defaults) {
  TFFmpegVCL converter;
  EXPECT_EQ(converter.Version(), "3.3");
  EXPECT_EQ(converter.CustomMaxFiles(), 20);
  EXPECT_EQ(converter.ProgressInterval(), 500);
  EXPECT_EQ(converter.ThreadPriority(), TThreadPriority::Normal);
  EXPECT_TRUE(converter.TriggerEventInMainThread());
  EXPECT_EQ(converter.Verbose(), 1);
  EXPECT_FALSE(converter.Preview());
  EXPECT_FALSE(converter.PreviewBitmap());
  EXPECT_FALSE(converter.Working());
  EXPECT_FALSE(converter.Terminated());
  EXPECT_EQ(converter.TasksCount(), 0);
  EXPECT_NE(converter.AVProbe(), nullptr);
  // The interval has a floor of 100: 50 and -5 are raised to it, while 101 is kept, so values are
  // not rounded to a step. The first element has to spell out std::pair, because the list's type
  // is deduced from it alone.
  for (auto [given, stored] : {std::pair{50, 100}, {100, 100}, {101, 101}, {-5, 100}}) {
    converter.SetProgressInterval(given);
    EXPECT_EQ(converter.ProgressInterval(), stored) << given;
  }
}

// AddTask returns the index of the new task, so the expected results 0, 1 and 2 depend on the
// order of the calls here.
TEST_F(ConverterTest, AddTaskBindsProbeAndKeepsOptions) {
  TTestConverter converter;
  TInputOptions options;
  options.TimeStart = 200000;
  EXPECT_EQ(converter.AddTask(FInput, &options), 0) << converter.LastErrMsg();
  EXPECT_EQ(options.FileName, FInput);  // an empty name is filled in the caller's record

  TInputOptions named;
  named.FileName = "kept.avi";
  // A name already in the record survives the call, both in the caller's record and in the one the
  // task stores.
  EXPECT_EQ(converter.AddTask(FInput, &named), 1);
  EXPECT_EQ(named.FileName, "kept.avi");
  EXPECT_EQ(converter.Task(1)->InputOptions(0)->FileName, "kept.avi");
  EXPECT_EQ(converter.Task(1)->nb_input_files(), 1);

  TAVProbe* probe = converter.AVProbes(0, 0);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->VideoStreamCount(), 1);
  EXPECT_EQ(probe->AudioStreamCount(), 1);
  EXPECT_GT(probe->FileStreamInfo().Duration, 0);
  EXPECT_EQ(converter.AVProbes(0, 1), nullptr);  // no second input
  // The two indexes fail differently: a missing input of an existing task gives null, a missing
  // task throws. This has to come before the third AddTask, which would make index 2 valid.
  EXPECT_THROW(converter.AVProbes(2, 0), Exception);

  // The text form: "TimeStart" in any case sets the start time, other lines become extra options.
  EXPECT_EQ(converter.AddTask(FInput, std::string("timestart=1500000<CRLF>alang=deu")), 2);
  const TInputOptions* stored = converter.Task(2)->InputOptions(0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->TimeStart, 1500000);
  // The line that set the start time is taken out of the text. What remains is stored with "\n" as
  // its line end, although the input used the CRLF marker as separator.
  EXPECT_EQ(stored->ExtOptions, "alang=deu\n");
  EXPECT_EQ(converter.TasksCount(), 3);
}

// A failed AddTask returns -1, puts the cause in LastErrMsg and leaves no half-built task behind.
// One converter serves all rows, so a leftover task would also show up in the count of the rows
// after it.
TEST_F(ConverterTest, AddTaskFailures) {
  TTestConverter converter;
  struct Case {
    std::string File;
    std::string ExtOptions;
    std::string Message;  // contained in LastErrMsg
  } cases[] = {
      {FDir.File("missing.avi"), "", "missing.avi"},
      {FInput, "ar=abc", "abc"},
      {FInput, "programid=7", "Specified program id not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converter.AddTask(c.File, c.ExtOptions), -1) << c.ExtOptions;
    EXPECT_NE(converter.LastErrMsg().find(c.Message), std::string::npos) << converter.LastErrMsg();
    EXPECT_EQ(converter.TasksCount(), 0);
  }
  TInputOptions forced;
  forced.FileFormat = "no_such_format";
  EXPECT_EQ(converter.AddTask(FInput, &forced), -1);
  EXPECT_NE(converter.LastErrMsg().find("Unknown input format"), std::string::npos) << converter.LastErrMsg();

  // A limit of zero files is treated as a programming error: it raises an assertion instead of
  // returning -1, and still no task is added.
  converter.SetCustomMaxFiles(0);
  EXPECT_THROW(converter.AddTask(FInput), EAssertionFailed);
  EXPECT_EQ(converter.TasksCount(), 0);
}

// Reaching a limit returns False with a message, while a task index that doesn't exist throws.
TEST_F(ConverterTest, FileLimitsPerTask) {
  TTestConverter converter;
  converter.SetCustomMaxFiles(1);
  ASSERT_EQ(converter.AddTask(FInput), 0);
  // The input given to AddTask already counts, so with a limit of 1 the next one is refused.
  // Outputs are counted separately, which is why a.avi is still accepted below.
  EXPECT_FALSE(converter.AddInputFile(0, FInput));
  EXPECT_EQ(converter.LastErrMsg(), "max input files 1 reached");
  ASSERT_TRUE(converter.SetOutputFile(0, Out("a.avi")));
  EXPECT_FALSE(converter.SetOutputFile(0, Out("b.avi")));
  EXPECT_EQ(converter.LastErrMsg(), "max output files 1 reached");
  EXPECT_THROW(converter.AddInputFile(1, FInput), Exception);
  EXPECT_THROW(converter.SetOutputFile(1, Out("c.avi")), Exception);

  // Raised before task 1 is added, so that its second input fits: 2 of 3.
  converter.SetCustomMaxFiles(3);
  ASSERT_EQ(converter.AddTask(FInput), 1);
  EXPECT_TRUE(converter.AddInputFile(1, FInput, std::string("TimeStart=100000")));
  EXPECT_EQ(converter.Task(1)->nb_input_files(), 2);
  ASSERT_NE(converter.AVProbes(1, 1), nullptr);
  // Two of three places are taken, so this refusal comes from the missing file and not from the
  // limit. The inputs already added stay in the task.
  EXPECT_FALSE(converter.AddInputFile(1, FDir.File("missing.avi")));
  EXPECT_NE(converter.LastErrMsg().find("missing.avi"), std::string::npos);
  EXPECT_EQ(converter.Task(1)->nb_input_files(), 2);
}

// Setting up an output never creates or truncates its file: that happens when the task starts. A task
// that never runs leaves an existing file as it was, also when it is freed.
TEST_F(ConverterTest, ExistingOutputFileUntouchedUntilTheRun) {
  std::string existing = Out("existing.avi");
  { std::ofstream(existing, std::ios::binary) << "keep me"; }
  std::string fresh = Out("fresh.avi");
  {
    // The inner scope destroys the converter before the last two checks, so they also cover what
    // its destructor does to the files.
    TTestConverter converter;
    ASSERT_EQ(converter.AddTask(FInput), 0);
    TOutputOptions options;
    ASSERT_TRUE(converter.SetOutputFile(0, existing, &options)) << converter.LastErrMsg();
    ASSERT_EQ(converter.AddTask(FInput), 1);
    ASSERT_TRUE(converter.SetOutputFile(1, fresh)) << converter.LastErrMsg();
    EXPECT_EQ(FileText(existing), "keep me");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    // Frees the task whose output is the existing file. ClearTasks then frees the other one, whose
    // output was never created.
    converter.RemoveTask(0);
    EXPECT_EQ(FileText(existing), "keep me");
    converter.ClearTasks();
  }
  EXPECT_EQ(FileText(existing), "keep me");
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// Each row makes SetOutputFile fail in its own way. In all of them the task ends up with no output
// and LastErrMsg is not empty.
TEST_F(ConverterTest, OutputFailuresResetTheStoredRecord) {
  struct Case {
    std::string File;
    std::function<void(TOutputOptions&)> Fill;
    std::string Message;
    bool Opening;  // the opener refused (else an option did, before the opening)
  } cases[] = {
      {Out("x.unknownext"), [](TOutputOptions&) {}, "Unable to find a suitable output format", true},
      {Out("x.avi"), [](TOutputOptions& o) { o.FileFormat = "nosuchmux"; }, "not a suitable output format", true},
      {Out("x.avi"), [](TOutputOptions& o) { o.FrameSize = "12qx"; }, "Incorrect frame size", false},
      {Out("x.avi"), [](TOutputOptions& o) { o.VideoTag = "abc"; }, "", false},
      {Out("x.avi"), [](TOutputOptions& o) { o.VideoCodec = "no_such_encoder"; }, "no_such_encoder", true},
      {FDir.File("no/such/folder/x.avi"), [](TOutputOptions&) {}, "x.avi", true},
  };
  for (const Case& c : cases) {
    // A new converter for each row keeps an earlier error message or stored record from satisfying
    // the checks.
    TTestConverter converter;
    ASSERT_EQ(converter.AddTask(FInput), 0);
    TOutputOptions options;
    c.Fill(options);
    EXPECT_FALSE(converter.SetOutputFile(0, c.File, &options)) << c.Message;
    EXPECT_NE(converter.LastErrMsg().find(c.Message), std::string::npos) << converter.LastErrMsg();
    // Needed for the VideoTag row: its expected message is empty, and searching for an empty text
    // succeeds in any string, so the check above proves nothing there.
    EXPECT_FALSE(converter.LastErrMsg().empty());
    EXPECT_EQ(converter.Task(0)->nb_output_files(), 0);
    // A refused opening puts the stored record of that index back to its defaults.
    ASSERT_NE(converter.Task(0)->OutputOptions(0), nullptr);
    // The reset is checked only where the opener refused. For rows stopped by an option, the test
    // makes no statement about the stored name.
    if (c.Opening) {
      EXPECT_EQ(converter.Task(0)->OutputOptions(0)->FileName, "") << c.Message;
    }
  }
  // After a refused output the task takes another one.
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  // The refused output must not use up the task's output place, or the next call could not
  // succeed.
  EXPECT_FALSE(converter.SetOutputFile(0, FDir.File("no/such/folder/x.avi")));
  EXPECT_TRUE(converter.SetOutputFile(0, Out("ok.avi"))) << converter.LastErrMsg();
}

// Which codec each stream gets when the record, its extra lines and the new-stream lines meet.
TEST_F(ConverterTest, StreamDefaultsAndNewStreams) {
  // A codec field in the record decides the ordinary stream, and the codec line is left for an
  // added one: libx264 with vcodec=mpeg4 and newvideo gives libx264, then mpeg4. The position of
  // the line doesn't matter: in the third row acodec=pcm_u8 stands after the first newaudio, yet
  // that stream gets pcm_u8. The second newaudio gets mp2, so the line serves one added stream.
  struct Case {
    const char* VideoCodec;
    const char* AudioCodec;
    const char* ExtOptions;
    std::vector<std::string> Encoders;  // per stream of the output
  } cases[] = {
      {"libx264", "mp2", "vcodec=mpeg4\nnewvideo", {"libx264", "mp2", "mpeg4"}},
      {"", "mp2", "vcodec=mpeg4\nnewvideo", {"mpeg4", "mp2", "mpeg4"}},
      {"mpeg4", "mp2", "newaudio\nacodec=pcm_u8\nnewaudio", {"mpeg4", "mp2", "pcm_u8", "mp2"}},
      {"mpeg4", "mp2", "VCODEC=mjpeg", {"mpeg4", "mp2"}},  // the record's field wins over the line
      {"copy", "copy", "", {"copy", "copy"}},
  };
  for (const Case& c : cases) {
    TTestConverter converter;
    ASSERT_EQ(converter.AddTask(FInput), 0);
    TOutputOptions options;
    options.VideoCodec = c.VideoCodec;
    options.AudioCodec = c.AudioCodec;
    options.ExtOptions = c.ExtOptions;
    ASSERT_TRUE(converter.SetOutputFile(0, Out("streams.mkv"), &options)) << c.ExtOptions << ": " << converter.LastErrMsg();
    TTestTask* task = converter.Task(0);
    // An assertion rather than an expectation, because the loop below asks for the encoder of each
    // expected stream by index.
    ASSERT_EQ(task->OutputStreamCount(0), static_cast<int>(c.Encoders.size())) << c.ExtOptions;
    for (std::size_t s = 0; s < c.Encoders.size(); ++s)
      EXPECT_EQ(task->OutputEncoder(0, static_cast<int>(s)), c.Encoders[s]) << c.ExtOptions << " stream " << s;
  }
}

// A new-stream line that fails after the output was set up: False with the message, the output stays.
TEST_F(ConverterTest, FailingNewStreamLineLeavesTheOutput) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  TOutputOptions options;
  options.AudioCodec = "mp2";
  // The record's mp2 keeps the ordinary audio stream away from the bad name, so the output opens
  // and only the added stream fails.
  options.ExtOptions = "acodec=no_such_audio\nnewaudio";
  EXPECT_FALSE(converter.SetOutputFile(0, Out("n.avi"), &options));
  EXPECT_NE(converter.LastErrMsg().find("no_such_audio"), std::string::npos) << converter.LastErrMsg();
  // False therefore doesn't imply that there is no output: here one exists, unlike after a refused
  // opening.
  EXPECT_EQ(converter.Task(0)->nb_output_files(), 1);
}

// The record's fields as transcoder options: only values that are set are passed on, except the
// always-passed ones, which come after the extra options and so override them.
TEST_F(ConverterTest, RecordFieldsBecomeOptions) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  ASSERT_EQ(converter.AddTask(FInput), 1);
  // Two tasks on the same input: this one gets an untouched record and supplies the comparison
  // values, the other gets the filled one.
  TTestTask* plain = converter.Task(0);
  TTestTask* set = converter.Task(1);

  TOutputOptions defaults;
  ASSERT_TRUE(converter.SetOutputFile(0, Out("d.avi"), &defaults));
  TOutputOptions options;
  // Each of these lines competes with a field of the record. The checks below show which side
  // wins.
  options.ExtOptions = "async=5\nvsync=2\nalang=eng\nisync";
  options.AudioVolume = 0;
  options.MuxDelay = 0.0f;
  options.MuxPreload = 0.25f;
  options.AudioChannels = 1;
  options.AudioSampleRate = 22050;
  options.FrameRate = "30000/1001";
  options.FrameSize = "80x60";
  options.CopyTimestamp = true;
  options.TimeLength = 3000000;
  options.TimeStart = 500000;
  options.Info.Year = 2010;
  options.Info.Track = 0;
  options.Info.Title = "Titel";
  options.Info.Genre = "";
  options.DisableSubtitle = true;
  ASSERT_TRUE(converter.SetOutputFile(1, Out("s.avi"), &options)) << converter.LastErrMsg();

  // A volume of 0 is a real setting and is passed on. Without a setting the value is 256.
  EXPECT_EQ(set->Faudio_volume, 0);
  EXPECT_EQ(plain->Faudio_volume, 256);
  // A MuxDelay of 0.0 counts as not set, so 0.7 stays in place, while the preload of 0.25 is
  // passed on.
  EXPECT_FLOAT_EQ(set->Fmux_max_delay, 0.7f);
  EXPECT_FLOAT_EQ(set->Fmux_preload, 0.25f);
  EXPECT_EQ(set->Faudio_sync_method, 0);   // the record's 0 overrides "async=5"
  EXPECT_EQ(set->Fvideo_sync_method, -1);  // and -1 overrides "vsync=2"
  EXPECT_EQ(set->Faudio_language, "");     // consumed by the audio stream, or overridden by the empty field
  EXPECT_FALSE(set->Finput_sync);          // overrides "isync"
  EXPECT_TRUE(set->Fcopy_ts);
  EXPECT_FALSE(plain->Fcopy_ts);
  EXPECT_EQ(set->Frecording_time, 3000000);
  EXPECT_EQ(set->FTotalOutputDuration, 3000000);
  // INT64_MAX stands for no limit on the recording time.
  EXPECT_EQ(plain->Frecording_time, INT64_MAX);
  EXPECT_EQ(set->Fstart_time, 500000);
  EXPECT_EQ(plain->Fstart_time, 0);
  EXPECT_EQ(set->Frecording_timestamp, 0);  // Info.TimeStamp -1: none
  EXPECT_EQ(set->OutputStreamCount(0), 2);
  // Metadata went into the output, so the pending list is empty; the output's own dictionary has it.
  EXPECT_TRUE(set->Fmetadata.empty());
}

// The record's Info fields turn into the task's recording time and pending metadata. Values
// meaning "not set", such as track -1 or an empty author, must add no tag at all.
TEST_F(ConverterTest, CreationTimeAndMetadata) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  TTestTask* task = converter.Task(0);
  // Before the output is opened, the values are pending: apply through the text form with no output
  // opening (a failing output name) to look at them.
  TOutputOptions options;
  // A time stamp of 0 asks for the current time. The exact second can't be known beforehand, so
  // the clock is read before and after the call and the result has to lie between.
  options.Info.TimeStamp = 0;
  options.Info.Year = 1999;
  options.Info.Track = -1;
  options.Info.Title = "T";
  options.Info.Album = "A";
  options.Info.Author = "";
  std::time_t before = std::time(nullptr);
  EXPECT_FALSE(converter.SetOutputFile(0, Out("x.unknownext"), &options));
  std::time_t after = std::time(nullptr);
  EXPECT_GE(task->Frecording_timestamp, before);
  EXPECT_LE(task->Frecording_timestamp, after);
  EXPECT_EQ(MetadataValue(*task, "year"), "1999");
  EXPECT_EQ(MetadataValue(*task, "title"), "T");
  EXPECT_EQ(MetadataValue(*task, "album"), "A");
  EXPECT_EQ(MetadataValue(*task, "track"), "<none>");
  EXPECT_EQ(MetadataValue(*task, "author"), "<none>");

  // A given local date and time: 2001-02-03 04:05:06 taken with the zone's standard offset.
  TOutputOptions dated;
  // The value counts days from 1899-12-30, with the time of day as a fraction. Day 36925 is
  // 2001-02-03, and 04:05:06 is 14706 seconds, divided by 86400.
  dated.Info.TimeStamp = 36925.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0;
  EXPECT_FALSE(converter.SetOutputFile(0, Out("y.unknownext"), &dated));
  std::int64_t utc = 981173106;  // 2001-02-03 04:05:06 UTC
  // The offset is a fraction of a day, positive east of UTC, so it is subtracted to get from local
  // time to UTC. For a zone one hour ahead, 3600 is taken off and 981169506 is expected. Rounding
  // removes the floating-point error of the fraction.
  EXPECT_EQ(task->Frecording_timestamp, utc - std::llround(LocalTimeZoneOffset() * 86400.0));
}

// Target and norm together fix the frame size and rate. In each row the default norm is the
// opposite of the expected one, so a result taken wrongly from the default would show.
TEST_F(ConverterTest, TargetAndNorms) {
  struct Case {
    TOptionTargetType Target;
    TOptionNormType Norm;
    TOptionNormDefault Default;
    int Width, Height;
    AVRational Rate;
  } cases[] = {
      {ttDVD, ntNTSC, ntPAL, 720, 480, {30000, 1001}},
      {ttVCD, ntPAL, ntNTSC, 352, 288, {25, 1}},
      // The input runs at 25 fps: "auto" finds PAL from it.
      {ttSVCD, ntAuto, ntNTSC, 480, 576, {25, 1}},
  };
  for (const Case& c : cases) {
    TTestConverter converter;
    ASSERT_EQ(converter.AddTask(FInput), 0);
    TOutputOptions options;
    options.TargetType = c.Target;
    options.NormType = c.Norm;
    options.NormDefault = c.Default;
    ASSERT_TRUE(converter.SetOutputFile(0, Out("t.mpg"), &options)) << converter.LastErrMsg();
    TTestTask* task = converter.Task(0);
    EXPECT_EQ(task->Fframe_width, c.Width) << c.Target;
    EXPECT_EQ(task->Fframe_height, c.Height) << c.Target;
    EXPECT_EQ(task->Fframe_rate.num, c.Rate.num) << c.Target;
    EXPECT_EQ(task->Fframe_rate.den, c.Rate.den) << c.Target;
  }
}

// A record fresh from its initialisation and no record at all give the same option state.
TEST_F(ConverterTest, FreshRecordEqualsNoRecord) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  ASSERT_EQ(converter.AddTask(FInput), 1);
  // Both tasks share the input and the container type, so the only difference left is whether a
  // record was passed.
  TOutputOptions fresh;
  ASSERT_TRUE(converter.SetOutputFile(0, Out("a.mkv"), &fresh));
  ASSERT_TRUE(converter.SetOutputFile(1, Out("b.mkv")));
  TTestTask* a = converter.Task(0);
  TTestTask* b = converter.Task(1);
  EXPECT_EQ(a->Faudio_sync_method, b->Faudio_sync_method);
  EXPECT_EQ(a->Fvideo_sync_method, b->Fvideo_sync_method);
  EXPECT_EQ(a->Finput_sync, b->Finput_sync);
  EXPECT_EQ(a->Faudio_volume, b->Faudio_volume);
  EXPECT_EQ(a->Frecording_time, b->Frecording_time);
  EXPECT_EQ(a->Frecording_timestamp, b->Frecording_timestamp);
  // Equal counts are asserted first, so that the loop's stream indexes are valid for both tasks.
  ASSERT_EQ(a->OutputStreamCount(0), b->OutputStreamCount(0));
  for (int s = 0; s < a->OutputStreamCount(0); ++s) EXPECT_EQ(a->OutputEncoder(0, s), b->OutputEncoder(0, s));
  ASSERT_NE(a->OutputOptions(0), nullptr);
  EXPECT_EQ(a->OutputOptions(0)->FileName, Out("a.mkv"));
  EXPECT_EQ(fresh.FileName, Out("a.mkv"));  // an empty name is filled in the caller's record
}

// In the text form, known keys in any case fill record fields, and the remaining lines are kept as
// extra options.
TEST_F(ConverterTest, OutputTextForm) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  ASSERT_TRUE(converter.SetOutputFile(0, Out("t.avi"), std::string("hook=0\nJOIN\ntimelength=2000000\nTimeStart=x\nar=8000")))
      << converter.LastErrMsg();
  const TOutputOptions* stored = converter.Task(0)->OutputOptions(0);
  ASSERT_NE(stored, nullptr);
  // Naming the key is enough to switch the flag on: "hook=0" sets it as well, and "JOIN" needs no
  // value.
  EXPECT_TRUE(stored->CustomHook);
  EXPECT_TRUE(stored->Join);
  EXPECT_EQ(stored->TimeLength, 2000000);
  // "TimeStart=x" is not a number. It leaves the start time unset instead of making the call fail.
  EXPECT_EQ(stored->TimeStart, kNoPtsValue);
  EXPECT_EQ(stored->ExtOptions, "ar=8000\n");
  EXPECT_EQ(converter.Task(0)->Frecording_time, 2000000);
}

TEST_F(ConverterTest, StreamFormsNameTheObject) {
  TTestConverter converter;
  // Serves only as an address to build the name from. The task can't be added, and the message has
  // to name the stream object.
  int object = 0;
  EXPECT_EQ(converter.AddStreamTask(&object, "data"), -1);
  EXPECT_NE(converter.LastErrMsg().find(StreamObjectFileName(&object, "data")), std::string::npos)
      << converter.LastErrMsg();
  // The address appears in decimal, so 0x10 becomes 16. The made-up pointer is only turned into
  // text.
  EXPECT_EQ(StreamObjectFileName(reinterpret_cast<void*>(0x10), "x"), "stream:16:x");
}

// The switches have to reach tasks that exist already as well as tasks added later: preview is set
// between the two AddTask calls, bitmap after both.
TEST_F(ConverterTest, PreviewSwitchesEveryTask) {
  TTestConverter converter;
  ASSERT_EQ(converter.AddTask(FInput), 0);
  converter.SetPreview(true);
  ASSERT_EQ(converter.AddTask(FInput), 1);
  converter.SetPreviewBitmap(true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(converter.Task(i)->PostHooks().Contains(phPreview)) << i;
    EXPECT_TRUE(converter.Task(i)->PostHooks().Contains(phBitmap)) << i;
  }
  converter.SetPreview(false);
  EXPECT_FALSE(converter.Task(0)->PostHooks().Contains(phPreview));
  // The two hooks are independent, so switching preview off must leave bitmap on.
  EXPECT_TRUE(converter.Task(0)->PostHooks().Contains(phBitmap));
  EXPECT_FALSE(converter.Preview());
}

TEST(FFmpegVCLLibraries, AddingWithoutLibrariesFails) {
  // The loader is shared by the whole process. Once an earlier test has loaded the libraries, this
  // state can't be observed, so the test is skipped.
  if (LibraryLoader().Loaded(ConverterLibraries)) GTEST_SKIP() << "libraries already loaded in this process";
  TFFmpegVCL converter;
  EXPECT_EQ(converter.AddTask("/tmp/whatever.avi"), -1);
  EXPECT_EQ(converter.LastErrMsg(), "The converter libraries are not loaded.");
  EXPECT_EQ(converter.TasksCount(), 0);
}

// Loads from an empty folder with one library renamed to something that can't exist, and expects
// the error to name that library.
TEST(FFmpegVCLLibraries, LoadFromFolderLackingALibrary) {
  if (LibraryLoader().Loaded(avFilter)) GTEST_SKIP() << "libraries already loaded in this process";
  testing_support::TempDir empty;
  TFFmpegVCL converter;
  LibraryLoader().SetLibraryName(avFilter, "libnot-there-at-all.so.1");
  bool loaded = converter.LoadAVLib(empty.Path().string());
  // The loader outlives this test, so its name and path are put back before anything is checked.
  // Otherwise later tests in the same process would look for the made-up library.
  LibraryLoader().SetLibraryName(avFilter, "");
  LibraryLoader().SetLibraryPath("");
  EXPECT_FALSE(loaded);
  EXPECT_NE(converter.LastErrMsg().find("libnot-there-at-all.so.1"), std::string::npos) << converter.LastErrMsg();
}
