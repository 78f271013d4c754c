// Shared set-up of the window tests: a program folder and a home folder of their own (temporary), a
// scripted dialog service, a shell that only records, and helpers for "option.ini".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Src/FFmpegLoader/FFmpegLoader.h"
#include "app/FileRows.h"
#include "app/ProgramContext.h"
#include "app/ProgramStart.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterChoices.h"
#include "catalogue/ParameterTexts.h"
#include "gui/IniFile.h"
#include "gui/model/ScriptedDialogService.h"
#include "tests/support/MediaGenerator.h"
#include "tests/support/TestSupport.h"

namespace app_test {

class TRecordingShell : public IShell {
public:
  bool OpenDocument(const std::string& ATarget) override {
    Opened.push_back(ATarget);
    return true;
  }
  bool PowerOff() override {
    ++PowerOffs;
    return true;
  }
  bool PlaySound(const std::string& AFileName) override {
    Sounds.push_back(AFileName);
    return true;
  }
  std::vector<std::string> Opened;
  int PowerOffs = 0;
  std::vector<std::string> Sounds;
};

// A start view that records what happened and what existed at each step.
class TRecordingStartView : public IStartView {
public:
  void ShowSplash(TForm7& ASplash) override {
    Log.push_back("show:" + std::to_string(ASplash.ClientWidth()) + "x" + std::to_string(ASplash.ClientHeight()) +
                  (gui::Application().MainForm() ? " main" : " nomain"));
    ASplash.Show();
  }
  void Wait(int AMilliseconds) override {
    Log.push_back("wait:" + std::to_string(AMilliseconds) + (gui::Application().MainForm() ? " main" : " nomain"));
  }
  void HideSplash(TForm7& ASplash) override {
    ASplash.Hide();
    Log.push_back("hide");
  }
  std::vector<std::string> Log;
};

// Chooses in the category menu the category whose first format is preset ACode, as the menu does it
// (Button30 fills the format combo and selects format 0).
inline void ChooseFirstFormatPreset(TForm1& AForm, int ACode) {
  for (int m = 0; m < AForm.bsSkinImagesMenu1.Count(); ++m)
    if (catalogue::PresetCodeOfMenu(m, 0) == ACode) {
      AForm.bsSkinImagesMenu1.SetItemIndex(m);
      AForm.Button30.Click();
      break;
    }
  ASSERT_EQ(AForm.ChosenPresetCode(), ACode);
}

// Chooses preset ACode as the user does: its category in the category menu, then its format in the format
// combo. A selected row takes the preset.
inline void ChoosePreset(TForm1& AForm, int ACode) {
  AForm.bsSkinImagesMenu1.SetItemIndex(catalogue::MenuIndexOfCategoryId(ACode / 100 - 1));
  AForm.Button30.Click();
  AForm.bsSkinOfficeComboBox1.UserSelect(ACode % 100);
  ASSERT_EQ(AForm.ChosenPresetCode(), ACode);
}

// Chooses preset ACode with no row selected, so that only the files added next take it.
inline void ChoosePresetForNewFiles(TForm1& AForm, int ACode) {
  AForm.lvFiles.SetItemIndex(-1);
  ChoosePreset(AForm, ACode);
}

// Picks the item AText of a parameter combo as the user does; the combo must not show it already.
inline void PickParamItem(TForm1& AForm, catalogue::TParamCombo ACombo, const std::string& AText) {
  gui::TComboBox& combo = AForm.ParamCombo(ACombo);
  const std::vector<std::string>& items = combo.Items();
  const auto item = std::find(items.begin(), items.end(), AText);
  ASSERT_NE(item, items.end()) << AText;
  ASSERT_NE(item - items.begin(), combo.ItemIndex()) << AText << " is shown already";
  combo.UserSelect(static_cast<int>(item - items.begin()));
}

// The fields of a task's output that the six parameter combos decide.
struct TComboFields {
  std::string FrameSize;
  int VideoBitrate = 0;
  std::string FrameRate;
  int AudioBitrate = 0;
  int SampleRate = 0;
  std::string Aspect;
  bool operator==(const TComboFields&) const = default;
};

inline std::ostream& operator<<(std::ostream& AOut, const TComboFields& AFields) {
  return AOut << "{size '" << AFields.FrameSize << "', video " << AFields.VideoBitrate << ", rate '"
              << AFields.FrameRate << "', audio " << AFields.AudioBitrate << ", sample rate " << AFields.SampleRate
              << ", aspect '" << AFields.Aspect << "'}";
}

// What the six combos show, read as a task takes it: -1 (unset) for an automatic sample rate or bitrate.
inline TComboFields ShownComboFields(TForm1& AForm) {
  using catalogue::TParamCombo;
  auto text = [&](TParamCombo ACombo) { return AForm.ParamCombo(ACombo).Text(); };
  TComboFields fields;
  fields.FrameSize = catalogue::FrameSizeOfText(text(TParamCombo::Size));
  fields.VideoBitrate = catalogue::VideoBitrateOfText(text(TParamCombo::VideoBitrate));
  fields.FrameRate = catalogue::FrameRateOfText(text(TParamCombo::FrameRate));
  fields.AudioBitrate = catalogue::AudioBitrateOfText(text(TParamCombo::AudioBitrate));
  if (fields.AudioBitrate < 0) fields.AudioBitrate = -1;
  const std::string rate =
      catalogue::SampleRateOfText(text(TParamCombo::SampleRate), catalogue::TAutoSampleRate::Empty);
  fields.SampleRate = rate.empty() ? -1 : std::stoi(rate);
  fields.Aspect = catalogue::AspectOfText(text(TParamCombo::Aspect)).value_or("?");
  return fields;
}

// What row ARow's task was given when the task list was last built from the rows (button28, as Start does).
inline TComboFields TaskComboFields(TForm1& AForm, int ARow) {
  const TOutputOptions& out = AForm.OO1[static_cast<std::size_t>(ARow)];
  return {out.FrameSize, out.VideoBitrate, out.FrameRate, out.AudioBitrate, out.AudioSampleRate,
          out.FrameAspectRatio};
}

class TAppTest : public ::testing::Test {
protected:
  TAppTest()
      : FProgramDir("tarsimo-program"),
        FHomeDir("tarsimo-home"),
        FDialogScope(Dialogs) {}

  void SetUp() override {
    gui::Application().Reset();
    gui::Application().SetDialogs(&Dialogs);
  }
  void TearDown() override {
    Windows.reset();
    Context.reset();
    gui::Application().Reset();
  }

  std::string ProgramFolder() const { return FProgramDir.Path().string() + "/"; }
  std::string Home() const { return FHomeDir.Path().string(); }
  std::string IniFileName() const { return ProgramFolder() + "option.ini"; }
  std::string DefaultOutput() const { return Home() + "/Tarsimo视频软件/输出"; }

  TProgramContext& MakeContext(const std::string& AProgramFolder = {}) {
    Context = std::make_unique<TProgramContext>(
        TProgramPaths::Make(AProgramFolder.empty() ? ProgramFolder() : AProgramFolder, Home()), Shell);
    return *Context;
  }

  // The whole start, as the program runs it.
  TProgramWindows& Start(const std::string& AProgramFolder = {}) {
    MakeContext(AProgramFolder);
    Windows = StartProgram(*Context, View);
    return *Windows;
  }
  TForm1& Main() { return *Windows->Form1; }

  void WriteIni(const std::string& AText) {
    std::ofstream out(IniFileName(), std::ios::binary);
    out << AText;
  }
  std::string ReadIni(const std::string& ASection, const std::string& AKey) const {
    return gui::TIniFile(IniFileName()).ReadString(ASection, AKey, "<missing>");
  }
  std::string IniText() const {
    std::ifstream in(IniFileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  gui::TScriptedDialogService Dialogs;
  TRecordingShell Shell;
  TRecordingStartView View;
  std::unique_ptr<TProgramContext> Context;
  std::unique_ptr<TProgramWindows> Windows;

private:
  testing_support::TempDir FProgramDir;
  testing_support::TempDir FHomeDir;
  gui::TScopedDialogService FDialogScope;
};

// Window tests that add real files and run real batches: the converter's libraries loaded, a media
// folder of the test's own, and reading rows and the log back.
class TBatchWindowTest : public TAppTest {
protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries));
  }

  // An AVI clip of mpeg4 video and PCM sound in the media folder, ASeconds long at AWidth x AHeight;
  // empty (and the test failed) when it cannot be made.
  std::string Clip(const std::string& AName, double ASeconds = 1.0, int AWidth = 160, int AHeight = 120) {
    testing_support::ClipSpec spec = testing_support::AviPcmClip();
    spec.Duration = ASeconds;
    spec.Video.Width = AWidth;
    spec.Video.Height = AHeight;
    return testing_support::MakeClipOrFail(Media, AName, spec);
  }
  // A file of that name in the media folder that no prober takes for media.
  std::string Junk(const std::string& AName) {
    std::ofstream(Media.File(AName)) << "this is no media file";
    return Media.File(AName);
  }
  bool LogHas(const std::string& AText) {
    for (const std::string& line : Main().mmoLog.Lines())
      if (line.find(AText) != std::string::npos) return true;
    return false;
  }
  std::string Cell(int ARow, int ASubItem) { return Main().lvFiles.Item(ARow).SubItem(ASubItem); }
  std::string OutputOf(int ARow) { return Main().FileOutPutPath + "/" + Cell(ARow, file_row::siOutputName); }
  // Serves the main thread until the converter's run is over and the window has handled its end (the
  // clear command is offered again); false after AMilliseconds (a minute unless said).
  bool WaitForRunEnd(int AMilliseconds = 60000) {
    return testing_support::ServeMainThreadUntil(
        [&] { return Main().Quellin->Terminated() && Main().btnClear.Enabled(); }, AMilliseconds);
  }
  // Starts the rows with four files at once, nothing after the batch and no row selected, and waits for
  // the run's end (at most AMilliseconds). The dialog log is cleared first: it then holds what the run
  // showed.
  void RunBatch(int AMilliseconds = 60000) {
    Main().bsSkinComboBox5.SetItemIndex(2);  // nothing after the batch
    Main().bsSkinComboBox7.SetItemIndex(3);  // four files at once
    ASSERT_EQ(Main().StartThreadCount(), 4);
    Main().lvFiles.SetItemIndex(-1);
    Dialogs.ClearLog();
    Main().bsSkinButton2.Click();
    ASSERT_TRUE(WaitForRunEnd(AMilliseconds));
  }

  testing_support::TempDir Media{"tarsimo-media"};
};

}  // namespace app_test
