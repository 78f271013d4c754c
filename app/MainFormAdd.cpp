// Adding files to the conversion list: one file, several files, or every file directly in a folder.
//
// Each file is probed, gets a converter task with the current output settings at once, becomes a row
// whose hidden columns carry those settings, and takes a slot of the slot table. The last added row is
// then selected, which brings the catalogue to the row's choices (lvFilesSelectItem).
// Main thread only.
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/FileRows.h"
#include "app/MainForm.h"
#include "app/OutputOptionsFromSettings.h"
#include "catalogue/FormatCatalogue.h"
#include "catalogue/ParameterTexts.h"
#include "platform/Exception.h"
#include "platform/ResourceLimits.h"

using namespace gui;

namespace {

bool FileExists(const std::string& AName) {
  std::error_code ec;
  return !AName.empty() && std::filesystem::exists(std::filesystem::path(AName), ec) &&
         !std::filesystem::is_directory(std::filesystem::path(AName), ec);
}

std::string FileNamePart(const std::string& APath) { return std::filesystem::path(APath).filename().string(); }

// Why the add does not open AName, or nothing for a regular file (also one behind a link). Only the
// file's status is read, which never waits.
std::optional<std::string> NotARegularFileReason(const std::string& AName) {
  std::error_code ec;
  switch (std::filesystem::status(std::filesystem::path(AName), ec).type()) {
    case std::filesystem::file_type::regular: return std::nullopt;
    case std::filesystem::file_type::fifo: return "这是一个命名管道，不是普通文件，不会打开它";
    case std::filesystem::file_type::socket: return "这是一个套接字，不是普通文件，不会打开它";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "这是一个设备，不是普通文件，不会打开它";
    case std::filesystem::file_type::not_found: return std::string(TForm1::FileGoneText());
    default: return "不是普通文件，不会打开它";
  }
}

// Why a symbolic link is no file to convert: its target does not exist, or it leads back to itself (a
// loop of links, which the system gives up on with ELOOP). Nothing for anything else.
std::optional<std::string> BrokenLinkReason(const std::string& AName) {
  std::error_code ec;
  const std::filesystem::path path(AName);
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return std::nullopt;
  const bool exists = std::filesystem::exists(path, ec);
  if (ec.value() == ELOOP) return std::string(file_failures::kLinkLoopReason);
  if (!exists) return std::string(file_failures::kBrokenLinkReason);
  return std::nullopt;
}

}  // namespace

const char* TForm1::EmptyFolderText() { return "在该目录没有发现可以用的视频或音频文件！"; }

const char* TForm1::FileGoneText() { return "文件不存在"; }

std::string TForm1::OpenFileLimitText() {
  rlimit limit{};
  const std::string most = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? "（" + std::to_string(limit.rlim_cur) + "个）" : "";
  return "本程序同时打开的文件已接近系统允许的上限" + most + "，其余的要留给窗口和播放器：添加在此停止";
}

void TForm1::LogBlock(const std::string& ALine) {
  mmoLog.AddLine("");
  mmoLog.AddLine(ALine);
  mmoLog.AddLine("");
}

bool TForm1::EnsureConverterLibraries() {
  if (Quellin->AVLibLoaded()) return true;
  if (Quellin->LoadAVLib(FContext.Paths().LibraryFolder())) return true;
  mmoLog.AddLine(Quellin->LastErrMsg());
  return false;
}

void TForm1::SelectLastRow() {
  if (lvFiles.Count() == 0) return;
  lvFiles.SetItemIndex(lvFiles.Count() - 1);
  lvFiles.SetFocus();
}

TForm1::TAddOutcome TForm1::AddOneFile(const std::string& AFileName, int& ASlot, std::string& AReason) {
  // The list is held to the slot table's size: row r is built on slot r at Start.
  if (lvFiles.Count() >= kSlotCount) {
    AReason = ListFullText();
    return TAddOutcome::Ended;
  }
  // Each added file stays open until its batch starts.
  if (platform::RemainingOpenFiles() <= kOpenFilesKeptForTheWindow) {
    AReason = OpenFileLimitText();
    LogBlock("***File open error: " + AReason);
    return TAddOutcome::Ended;
  }

  if (std::optional<std::string> reason = NotARegularFileReason(AFileName)) {
    AReason = *reason;
    return TAddOutcome::Skipped;
  }
  TAVProbe& probe = *Quellin->AVProbe();
  if (!probe.LoadFile(AFileName)) {
    AReason = probe.LastErrMsg();
    LogBlock("***File load error: " + AReason);
    return TAddOutcome::Skipped;
  }
  const std::int64_t durationUs = probe.FileStreamInfo().Duration;
  const std::int64_t fileSize = probe.FileSize();

  VideoSettings.Video_AddFileName = AFileName;
  TInputOptions input;
  InitInputOptions(input);
  const int task = Quellin->AddTask(AFileName, &input);
  if (task < 0) {
    AReason = Quellin->LastErrMsg();
    LogBlock("***File open error: " + AReason);
    return TAddOutcome::Ended;
  }
  mmoLog.AddLine("");
  if (TAVProbe* taskProbe = Quellin->AVProbes(task, 0)) mmoLog.AddLine(taskProbe->FileInfoText());
  T_Movie_PLayer_FileName = AFileName;

  TOutputOptions output;
  InitOutputOptions(output);
  try {
    Button32.Click();  // the preset's defaults and the output path
    Button13.Click();  // the six parameter choices
    SettingsToOutputOptions(VideoSettings, output, TSettingsCopy::NewTask);
  } catch (...) {
    // No row will name this task: without its removal every later row's task number would be off.
    Quellin->RemoveTask(task);
    throw;
  }
  if (!Quellin->SetOutputFile(task, VideoSettings.Video_OutPutFileName, &output)) {
    AReason = Quellin->LastErrMsg();
    Quellin->RemoveTask(task);
    LogBlock("***Cannot do convert, error: " + AReason);
    return TAddOutcome::Ended;
  }

  bsSkinPanel5.Hide();
  TListItem& row = file_row::AppendRow(lvFiles, AFileName);
  using namespace file_row;
  row.SetSubItem(siDuration, DurationText(durationUs));
  row.SetSubItem(siSize, SizeText(fileSize));
  row.SetSubItem(siOutputName, FileNamePart(output.FileName));
  row.SetSubItem(siTaskNumber, std::to_string(task + 1));
  row.SetSubItem(siSelectionCode, std::to_string(catalogue::SelectionCode(bsSkinImagesMenu1.ItemIndex(),
                                                                          bsSkinOfficeComboBox1.ItemIndex())));
  std::string indexes;
  for (const TComboBox* combo : {&bsSkinComboBox1, &bsSkinComboBox2, &bsSkinComboBox3, &bsSkinComboBox4,
                                 &bsSkinComboBox9, &bsSkinComboBox10})
    indexes += catalogue::TwoDigitIndex(combo->ItemIndex());
  row.SetSubItem(siParameterIndex, indexes);
  row.SetSubItem(siVideoCodec, output.VideoCodec);
  row.SetSubItem(siAudioCodec, output.AudioCodec);
  row.SetSubItem(siAudioChannels, std::to_string(output.AudioChannels));
  row.SetSubItem(siVideoTag, output.VideoTag);
  row.SetSubItem(siFileExt, output.FileExt);
  row.SetSubItem(siFrameSize, output.FrameSize);
  row.SetSubItem(siVideoBitrate, std::to_string(output.VideoBitrate));
  row.SetSubItem(siFrameRate, output.FrameRate);
  row.SetSubItem(siAudioBitrate, std::to_string(output.AudioBitrate));
  row.SetSubItem(siSampleRate, std::to_string(output.AudioSampleRate));
  row.SetSubItem(siAspect, output.FrameAspectRatio);
  // The row carries its preset's sound-only flag, target and norm from the start: a row that is never
  // selected (the others of a several-file add) converts as the selected one does.
  row.SetSubItem(siDisableVideo, VideoSettings.Video_DisableVideo ? "True" : "False");
  row.SetSubItem(siTargetType, VideoSettings.Video_TargetType);
  row.SetSubItem(siNormType, VideoSettings.Video_NormType);

  for (TCommandGroup group : {TCommandGroup::Remove, TCommandGroup::Rename, TCommandGroup::Clear, TCommandGroup::Start})
    SetGroupEnabled(group, true);

  const int freeSlot = FSlots->FirstFree();
  if (freeSlot >= 0) ASlot = freeSlot;
  FSlots->Fill(ASlot, input, output);
  LogBlock("***Can do convert.");
  return TAddOutcome::Added;
}

void TForm1::btnAddClick(TObject*) {
  Button6.Click();
  if (!EnsureConverterLibraries()) return;
  if (!OpenDialog1.Execute() || !FileExists(OpenDialog1.FileName)) return;
  if (!CheckRowRoom(1)) return;
  int slot = 0;
  std::string reason;
  if (AddOneFile(OpenDialog1.FileName, slot, reason) == TAddOutcome::Added)
    SelectLastRow();
  else
    ReportNotAdded({}, {{OpenDialog1.FileName, reason}}, 0);
}

bool TForm1::AddFiles(const std::vector<std::string>& AFiles, TFileFailures& ANotAdded, int& AUntried) {
  int slot = 0;
  AUntried = 0;
  for (auto file = AFiles.rbegin(); file != AFiles.rend(); ++file) {
    std::string reason;
    TAddOutcome outcome = TAddOutcome::Ended;  // a file gone since it was chosen or listed ends the add
    if (FileExists(*file)) {
      outcome = AddOneFile(*file, slot, reason);
    } else if (std::optional<std::string> linkReason = BrokenLinkReason(*file)) {
      // A link is still there: not a file that went, but one that cannot be converted.
      reason = *linkReason;
      outcome = TAddOutcome::Skipped;
    }
    if (outcome == TAddOutcome::Added) continue;
    ANotAdded.push_back({*file, reason.empty() ? std::string(FileGoneText()) : reason});
    if (outcome == TAddOutcome::Ended) {
      for (auto untried = file + 1; untried != AFiles.rend(); ++untried)
        ANotAdded.push_back({*untried, file_failures::kUntriedReason});
      AUntried = static_cast<int>(AFiles.rend() - file) - 1;
      return false;
    }
  }
  return true;
}

void TForm1::Button8Click(TObject*) {
  Button6.Click();
  if (!EnsureConverterLibraries()) return;
  if (!OpenDialog2.Execute() || OpenDialog2.Files.empty() || !FileExists(OpenDialog2.Files.front())) return;
  TFileFailures notAdded;
  int untried = 0;
  if (AddFiles(OpenDialog2.Files, notAdded, untried)) SelectLastRow();
  ReportNotAdded({}, notAdded, untried);
}

void TForm1::Button12Click(TObject*) {
  const int rowsBefore = lvFiles.Count();
  Button6.Click();
  if (!EnsureConverterLibraries()) return;
  if (!bsSkinSelectDirectoryDialog1.Execute()) return;  // cancelled: nothing is added
  const std::string folder = bsSkinSelectDirectoryDialog1.Directory;
  if (!FolderExists(folder)) return;
  ListBox1.ClearItems();
  // The add takes the entries from the last to the first: the list holds the files from the last name
  // to the first, so that the rows come in the order of their names.
  if (std::optional<std::vector<std::string>> files = GetFilenames(folder, "*.*"))
    for (auto file = files->rbegin(); file != files->rend(); ++file) ListBox1.AddItem(*file);
  TFileFailures notAdded;
  int untried = 0;
  const bool whole = AddFiles(ListBox1.Items(), notAdded, untried);
  if (whole) SelectLastRow();
  // One message for the whole folder: that it gave nothing, and which files were not added and why.
  ReportNotAdded(whole && lvFiles.Count() <= rowsBefore ? EmptyFolderText() : "", notAdded, untried);
}

void TForm1::ReportNotAdded(const std::string& ALead, const TFileFailures& ANotAdded, int AUntried) {
  std::string message = ALead;
  std::string details;
  if (!ANotAdded.empty()) {
    mmoLog.AddLine("");
    for (const std::string& line : file_failures::NotAddedLines(ANotAdded)) {
      mmoLog.AddLine(line);
      details += (details.empty() ? "" : "\n") + line;
    }
    message += (message.empty() ? "" : "\n\n") + file_failures::NotAddedText(ANotAdded, AUntried);
  }
  if (message.empty()) return;
  // The details only where the message cannot name every file.
  InfoBox(message, ANotAdded.size() > file_failures::kNamedFiles ? details : std::string());
}
