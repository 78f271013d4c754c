// Running a batch: the command groups, the task list rebuilt from the rows at Start, start, stop,
// pause and resume, the converter's progress and terminate events, and the after-batch action.
//
// Row r of the list is task r of a run, because Start rebuilds the task list from the rows in order.
// Main thread only: the converter delivers its events on the main thread.
#include <algorithm>
#include <initializer_list>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "app/RowTaskOptions.h"
#include "platform/Exception.h"

using namespace gui;

void TForm1::WireCommandEvents() {
  auto clickOf = [this](void (TForm1::*AHandler)(TObject*)) {
    return [this, AHandler](TObject* ASender) { (this->*AHandler)(ASender); };
  };
  btnAdd.OnClick = clickOf(&TForm1::btnAddClick);
  Item111.OnClick = clickOf(&TForm1::btnAddClick);
  N11111.OnClick = clickOf(&TForm1::btnAddClick);
  Button8.OnClick = clickOf(&TForm1::Button8Click);
  Item121.OnClick = [this](TObject*) { Button8.Click(); };
  N2222.OnClick = [this](TObject*) { Button8.Click(); };
  Button12.OnClick = clickOf(&TForm1::Button12Click);
  N21.OnClick = [this](TObject*) { Button12.Click(); };
  N3331.OnClick = [this](TObject*) { Button12.Click(); };

  button28.OnClick = clickOf(&TForm1::button28Click);
  btnStart.OnClick = clickOf(&TForm1::btnStartClick);
  btnStop.OnClick = clickOf(&TForm1::btnStopClick);
  btnPause.OnClick = clickOf(&TForm1::btnPauseClick);
  btnResume.OnClick = clickOf(&TForm1::btnResumeClick);
  bsSkinButton2.OnClick = clickOf(&TForm1::bsSkinButton2Click);
  N7.OnClick = clickOf(&TForm1::bsSkinButton2Click);
  bsSkinButton10.OnClick = clickOf(&TForm1::bsSkinButton10Click);
  N8.OnClick = clickOf(&TForm1::bsSkinButton10Click);
  bsSkinButton11.OnClick = clickOf(&TForm1::bsSkinButton11Click);
  N10.OnClick = clickOf(&TForm1::bsSkinButton11Click);
  bsSkinButton12.OnClick = clickOf(&TForm1::bsSkinButton12Click);
  N11.OnClick = clickOf(&TForm1::bsSkinButton12Click);
  Button22.OnClick = clickOf(&TForm1::Button22Click);
  Button23.OnClick = clickOf(&TForm1::Button23Click);
  Button25.OnClick = clickOf(&TForm1::Button25Click);

  btnRemove.OnClick = clickOf(&TForm1::btnRemoveClick);
  for (TControl* control : {static_cast<TControl*>(&bsSkinButton7), static_cast<TControl*>(&bsSkinSpeedButton1)})
    control->OnClick = [this](TObject*) { btnRemove.Click(); };
  N13.OnClick = [this](TObject*) { btnRemove.Click(); };
  btnClear.OnClick = clickOf(&TForm1::btnClearClick);
  for (TControl* control : {static_cast<TControl*>(&bsSkinButton8), static_cast<TControl*>(&bsSkinSpeedButton2)})
    control->OnClick = [this](TObject*) { btnClear.Click(); };
  N14.OnClick = [this](TObject*) { btnClear.Click(); };
  bsSkinButton3.OnClick = clickOf(&TForm1::bsSkinButton3Click);
  N111.OnClick = clickOf(&TForm1::bsSkinButton3Click);
  bsSkinSpeedButton4.OnClick = clickOf(&TForm1::bsSkinSpeedButton4Click);
  bsSkinButton4.OnClick = clickOf(&TForm1::bsSkinButton4Click);
  N2221.OnClick = clickOf(&TForm1::bsSkinButton4Click);
  bsSkinSpeedButton3.OnClick = clickOf(&TForm1::bsSkinSpeedButton3Click);
  bsSkinButton21.OnClick = clickOf(&TForm1::bsSkinButton21Click);
  bsSkinSpeedButton5.OnClick = clickOf(&TForm1::bsSkinSpeedButton5Click);
  N26.OnClick = clickOf(&TForm1::N26Click);
  lvFiles.OnDblClick = clickOf(&TForm1::lvFilesDblClick);
  edt.OnExit = clickOf(&TForm1::edtExit);
  lvFiles.OnSelectItem = [this](TObject* ASender, TListItem* AItem, bool ASelected) {
    lvFilesSelectItem(ASender, AItem, ASelected);
  };

  WireChromeEvents();
  // Before the list has rows only adding is offered.
  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start,
                              TCommandGroup::Stop, TCommandGroup::Pause, TCommandGroup::Resume})
    SetGroupEnabled(group, false);

  Quellin->SetOnProgress([this](TCustomFFmpegVCL* ASender, PProgressInfo AInfo) { QuellinProgress(ASender, AInfo); });
  Quellin->SetOnTerminate(
      [this](TCustomFFmpegVCL* ASender, const TTerminateInfo& AInfo) { QuellinTerminate(ASender, AInfo); });
  Quellin->SetOnOutputRenamed(
      [this](TCustomFFmpegVCL* ASender, const TOutputRenamedInfo& AInfo) { QuellinOutputRenamed(ASender, AInfo); });
}

// ---- command groups -------------------------------------------------------------------------------------

namespace {

template <typename F>
void ForEachInGroup(TForm1& W, TForm1::TCommandGroup AGroup, F AVisit) {
  using G = TForm1::TCommandGroup;
  auto visit = [&](std::initializer_list<TControl*> AControls, std::initializer_list<TMenuItem*> AItems) {
    for (TControl* control : AControls) AVisit(control, nullptr);
    for (TMenuItem* item : AItems) AVisit(nullptr, item);
  };
  switch (AGroup) {
    case G::Add:
      visit({&W.btnAdd, &W.bsSkinMenuSpeedButton1}, {&W.Item111, &W.Item121, &W.N21, &W.N11111, &W.N2222, &W.N3331});
      break;
    case G::Remove: visit({&W.btnRemove, &W.bsSkinButton7, &W.bsSkinSpeedButton1}, {&W.N13}); break;
    case G::Rename: visit({&W.bsSkinButton21, &W.bsSkinSpeedButton5}, {&W.N26}); break;
    case G::Clear: visit({&W.btnClear, &W.bsSkinButton8, &W.bsSkinSpeedButton2}, {&W.N14}); break;
    case G::Start: visit({&W.btnStart, &W.bsSkinButton2}, {&W.N7}); break;
    case G::Stop: visit({&W.btnStop, &W.bsSkinButton10}, {&W.N8}); break;
    case G::Pause: visit({&W.btnPause, &W.bsSkinButton11}, {&W.N10}); break;
    case G::Resume: visit({&W.btnResume, &W.bsSkinButton12}, {&W.N11}); break;
  }
}

}  // namespace

void TForm1::SetGroupEnabled(TCommandGroup AGroup, bool AEnabled) {
  ForEachInGroup(*this, AGroup, [&](TControl* AControl, TMenuItem* AItem) {
    if (AControl) AControl->SetEnabled(AEnabled);
    if (AItem) AItem->SetEnabled(AEnabled);
  });
  SetSkinnedButtonEnabled(AGroup, AEnabled);
}

TForm1::TSkinnedButtonPictures TForm1::SkinnedButtonPictures(TCommandGroup AGroup) {
  switch (AGroup) {
    case TCommandGroup::Add: break;
    case TCommandGroup::Remove: return {&bsSkinButton7, &Image15, &Image14};
    case TCommandGroup::Rename: return {&bsSkinButton21, &Image16, &Image17};
    case TCommandGroup::Clear: return {&bsSkinButton8, &Image13, &Image12};
    case TCommandGroup::Start: return {&bsSkinButton2, &Image5, &Image4};
    case TCommandGroup::Stop: return {&bsSkinButton10, &Image11, &Image10};
    case TCommandGroup::Pause: return {&bsSkinButton11, &Image7, &Image6};
    case TCommandGroup::Resume: return {&bsSkinButton12, &Image9, &Image8};
  }
  return {nullptr, nullptr, nullptr};
}

void TForm1::SetSkinnedButtonEnabled(TCommandGroup AGroup, bool AEnabled) {
  const TSkinnedButtonPictures pictures = SkinnedButtonPictures(AGroup);
  if (!pictures.Button) return;
  pictures.Button->SetGlyph((AEnabled ? pictures.Enabled : pictures.Disabled)->Picture());
  pictures.Button->SetEnabled(AEnabled);
}

bool TForm1::GroupEnabled(TCommandGroup AGroup) const {
  int enabled = 0;
  int disabled = 0;
  ForEachInGroup(const_cast<TForm1&>(*this), AGroup, [&](TControl* AControl, TMenuItem* AItem) {
    const bool on = AControl ? AControl->Enabled() : AItem->Enabled();
    ++(on ? enabled : disabled);
  });
  if (enabled > 0 && disabled > 0) throw Exception("command group " + std::to_string(static_cast<int>(AGroup)) +
                                                   " is partly enabled");
  const TSkinnedButtonPictures pictures = const_cast<TForm1&>(*this).SkinnedButtonPictures(AGroup);
  if (pictures.Button &&
      pictures.Button->Glyph() != (pictures.Button->Enabled() ? pictures.Enabled : pictures.Disabled)->Picture())
    throw Exception("command group " + std::to_string(static_cast<int>(AGroup)) +
                    ": the skinned button's picture is not the one of its state");
  return enabled > 0;
}

// ---- the task list at Start -------------------------------------------------------------------------------

int TForm1::RowOfTask(int ATaskIndex) const {
  if (ATaskIndex < 0) return -1;
  if (FTaskRows.empty()) return ATaskIndex < lvFiles.Count() ? ATaskIndex : -1;
  if (ATaskIndex >= static_cast<int>(FTaskRows.size())) return -1;
  const int row = FTaskRows[static_cast<std::size_t>(ATaskIndex)];
  return row < lvFiles.Count() ? row : -1;
}

void TForm1::button28Click(TObject*) {
  Quellin->ClearTasks();
  FTaskRows.clear();
  // The list never holds more rows than there are slots (CheckRowRoom).
  for (int r = 0; r < lvFiles.Count() && r < kSlotCount; ++r) {
    const TListItem& row = lvFiles.Item(r);
    TInputOptions& input = IO1[static_cast<std::size_t>(r)];
    TOutputOptions& output = OO1[static_cast<std::size_t>(r)];
    RowTextsToSlotRecords(row.Caption(), row.SubItems(), input, output);
    TInputOptions taskInput = input;
    const int task = Quellin->AddTask(input.FileName, &taskInput);
    if (task < 0) {
      // No task for this row: the later rows' tasks move up, so the task-to-row table keeps each
      // row's progress in its own row. The row fails now (its input is gone or cannot be read).
      mmoLog.AddLine("***File open error: " + Quellin->LastErrMsg());
      MarkRowFailed(r, Quellin->LastErrMsg());
      continue;
    }
    // The slot's state text rides in its audio language field: the task gets the record without it.
    TOutputOptions taskOutput = FSlots->OutputOptionsForTask(r);
    const std::string outputName =
        FileOutPutPath + "/" + (row.SubItemCount() > file_row::siOutputName ? row.SubItem(file_row::siOutputName) : "");
    if (!Quellin->SetOutputFile(task, outputName, &taskOutput)) {
      // A task without an output would only fail when it runs: the row fails now, without a task.
      const std::string reason = Quellin->LastErrMsg();
      Quellin->RemoveTask(task);
      mmoLog.AddLine("***Cannot do convert, error: " + reason);
      MarkRowFailed(r, reason);
      continue;
    }
    FTaskRows.push_back(r);
  }
}

// ---- start, stop, pause, resume ------------------------------------------------------------------------------

int TForm1::StartThreadCount() const {
  try {
    const int count = StrToInt(bsSkinComboBox7.Text());
    // 0 or less would run the whole batch inside this handler and block the window.
    return count > 0 ? count : 1;
  } catch (const Exception&) {
    return 1;
  }
}

void TForm1::btnStartClick(TObject*) {
  // An open rename finishes before anything reads the rows' names, however the start came (the button
  // takes the focus from the box, the menu and its keys do not): the task writes the name typed.
  FinishRename();
  // The output folder may have gone since it was chosen: made again as at program start, or nothing
  // starts (every file would fail).
  if (!ForceFolder(FileOutPutPath)) {
    InfoBox(file_failures::OutputFolderMissingText(FileOutPutPath));
    return;
  }
  RenameRowsOntoExistingFiles();
  if (!RowOutputsCanBeWritten()) return;  // nothing is started while a row would destroy a file
  static constexpr TThreadPriority kPriorities[] = {TThreadPriority::Idle, TThreadPriority::Lowest,
                                                    TThreadPriority::Lower, TThreadPriority::Normal};
  const int priority = bsSkinComboBox8.ItemIndex();
  Quellin->SetThreadPriority(priority >= 0 && priority < 4 ? kPriorities[priority] : TThreadPriority::Normal);
  ClearFailureMarks();
  FRunFailures.clear();
  FRunRowCount = lvFiles.Count();
  EndRename();  // a box left empty goes: the rows of the batch keep their names until it is over
  button28.Click();

  SetGroupEnabled(TCommandGroup::Add, false);
  Button22.Click();
  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start})
    SetGroupEnabled(group, false);
  SetGroupEnabled(TCommandGroup::Stop, chkThreadMode.Checked());
  SetGroupEnabled(TCommandGroup::Pause, chkThreadMode.Checked());
  SetGroupEnabled(TCommandGroup::Resume, false);
  // A new run is not paused: pause takes its place again, also after a stop while paused.
  bsSkinButton11.Show();
  bsSkinButton12.Hide();
  FRunStopped = false;
  FRunActive = true;
  Quellin->SetNewOutputFilesOnly(NextFreeOutputName());
  Quellin->Start(StartThreadCount());
}

void TForm1::btnStopClick(TObject*) {
  // Stop waits for every conversion while the window goes on drawing (the user's input waits until it
  // returned): nothing of the run is offered meanwhile (a start would meet a converter that is still
  // stopping). The run's end, reported before Stop returns, offers the skinned start button again.
  for (TCommandGroup group : {TCommandGroup::Stop, TCommandGroup::Pause, TCommandGroup::Resume})
    SetGroupEnabled(group, false);
  Button23.Click();
  // Set before the stop: the run's end is reported while Stop waits.
  FRunStopped = true;
  Quellin->Stop(true);
}

void TForm1::btnPauseClick(TObject*) {
  SetGroupEnabled(TCommandGroup::Pause, false);
  SetGroupEnabled(TCommandGroup::Resume, true);
  Quellin->Pause();
}

void TForm1::btnResumeClick(TObject*) {
  SetGroupEnabled(TCommandGroup::Pause, true);
  SetGroupEnabled(TCommandGroup::Resume, false);
  Quellin->Resume();
}

void TForm1::bsSkinButton2Click(TObject*) { btnStart.Click(); }
void TForm1::bsSkinButton10Click(TObject*) { btnStop.Click(); }

void TForm1::bsSkinButton11Click(TObject*) {
  btnPause.Click();
  bsSkinButton11.Hide();
  bsSkinButton12.Show();
}

void TForm1::bsSkinButton12Click(TObject*) {
  btnResume.Click();
  bsSkinButton11.Show();
  bsSkinButton12.Hide();
}

void TForm1::SetOptionControlsEnabled(bool AEnabled) {
  for (TControl* control :
       std::initializer_list<TControl*>{&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3, &bsSkinComboBox4,
                                        &bsSkinComboBox9, &bsSkinComboBox10, &bsSkinOfficeComboBox2,
                                        &bsSkinOfficeComboBox1, &bsSkinButton5, &bsSkinComboBox5, &bsSkinComboBox6,
                                        &bsSkinComboBox7, &bsSkinComboBox8}) {
    control->SetEnabled(AEnabled);
    if (control == &bsSkinOfficeComboBox2) control->Repaint();
  }
  FOptionControlsOn = AEnabled;
  EnableParamCombos();  // switched on, the video combos of an audio-only preset stay off
}

void TForm1::Button22Click(TObject*) { SetOptionControlsEnabled(false); }
void TForm1::Button23Click(TObject*) { SetOptionControlsEnabled(true); }

void TForm1::Button25Click(TObject*) { FContext.Shell().PowerOff(); }

// ---- the converter's events ------------------------------------------------------------------------------

const char* TForm1::BatchDoneText() {
  return "所有视频转换完成！如需转换其他视频文件，您可以点击“清空”按钮“清空”转换列表，然后进行添加文件。";
}

const char* TForm1::BatchStoppedText() { return "转换已停止。"; }

// The share converted of the expected length, in whole per cent. Only the task's end says 100 %: where the
// output runs past the length expected (recordings joined end to end whose clock goes back at a join are
// longer than their time stamps' span, the length the probe finds), the row stays at 99 %.
std::string TForm1::ShownPercent(std::int64_t ACurrent, std::int64_t ATotal) {
  return std::to_string(std::clamp<std::int64_t>(ACurrent * 100 / ATotal, 0, 99)) + "%";
}

void TForm1::QuellinProgress(TCustomFFmpegVCL*, PProgressInfo AInfo) {
  const int rowIndex = AInfo ? RowOfTask(AInfo->TaskIndex) : -1;
  if (rowIndex < 0) return;
  TListItem& row = lvFiles.Item(rowIndex);
  using namespace file_row;
  row.SetSubItem(siProgress, AInfo->TotalDuration > 0 ? ShownPercent(AInfo->CurrentDuration, AInfo->TotalDuration)
                                                      : std::string("N/A"));
  if (AInfo->FPS > 0) row.SetSubItem(siFps, std::to_string(AInfo->FPS));
  row.SetSubItem(siElapsed, SecToDate(static_cast<int>(AInfo->CurrentDuration / 1000000)));
  row.SetSubItem(siOutputSize, SizeText(AInfo->CurrentSize));
}

void TForm1::MarkRowFailed(int ARow, const std::string& AReason) {
  const std::string file = ARow >= 0 && ARow < lvFiles.Count() ? lvFiles.Item(ARow).Caption() : std::string();
  FRunFailures.push_back({file, AReason});
  mmoLog.AddLine("***Convert failed: " + file + ": " + AReason);
  if (ARow >= 0 && ARow < lvFiles.Count())
    lvFiles.Item(ARow).SetSubItem(file_row::siProgress, file_failures::kFailedProgress);
}

void TForm1::ClearFailureMarks() {
  for (int r = 0; r < lvFiles.Count(); ++r) {
    TListItem& row = lvFiles.Item(r);
    if (row.SubItemCount() > file_row::siProgress && row.SubItem(file_row::siProgress) == file_failures::kFailedProgress)
      row.SetSubItem(file_row::siProgress, "");
  }
}

const char* TForm1::UnfinishedText() { return "转换没有完成"; }

void TForm1::QuellinTerminate(TCustomFFmpegVCL*, const TTerminateInfo& AInfo) {
  if (AInfo.TaskIndex < 0) {
    FRunActive = false;
    SetGroupEnabled(TCommandGroup::Remove, false);
    SetGroupEnabled(TCommandGroup::Rename, false);
    SetGroupEnabled(TCommandGroup::Clear, true);
    for (TCommandGroup group : {TCommandGroup::Stop, TCommandGroup::Pause, TCommandGroup::Resume})
      SetGroupEnabled(group, false);
    Button23.Click();
    const int failed = static_cast<int>(FRunFailures.size());
    if (FRunStopped) {
      // A stopped run is no completed one: no completion text and no after-batch action; the rows of
      // the tasks that did not finish keep their last progress. The stop has ended: the skinned start
      // button alone starts the same rows again.
      bsSkinStatusPanel1.SetCaption(failed > 0 ? file_failures::StoppedWithFailuresText(BatchStoppedText(), failed)
                                               : std::string(BatchStoppedText()));
      SetSkinnedButtonEnabled(TCommandGroup::Start, true);
    } else {
      // A run with failed files is no completed one either; the after-batch action still runs as the
      // user chose it, except opening an output folder that is gone.
      bsSkinStatusPanel1.SetCaption(failed > 0 ? file_failures::BatchFailedText(failed, FRunRowCount)
                                               : std::string(BatchDoneText()));
      switch (bsSkinComboBox5.ItemIndex()) {
        case 0:  // open the output folder
          if (FolderExists(Video_OutPut_Folder_Edit.Text())) Button20.Click();
          break;
        case 1: Button25.Click(); break;  // power off
        default: break;
      }
    }
    // One box for the whole run, after it, instead of a box per failed file while the others run.
    if (failed > 0) WarningBox(file_failures::ConversionFailedText(FRunFailures));
  } else if (AInfo.Finished) {
    if (RowOfTask(AInfo.TaskIndex) >= 0)
      lvFiles.Item(RowOfTask(AInfo.TaskIndex)).SetSubItem(file_row::siProgress, "100%");
  } else if (AInfo.Exception || !FRunStopped) {
    // Not finished and not stopped by the user: the file failed; the run's end names it.
    MarkRowFailed(RowOfTask(AInfo.TaskIndex), AInfo.Exception ? AInfo.ExceptionMsg : UnfinishedText());
  }
}
