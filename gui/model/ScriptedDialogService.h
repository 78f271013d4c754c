// A dialog service for tests: it answers from a script and logs every dialog and message box.
//
// Answers are taken in order, one per dialog or box shown. An answer meant for another kind of dialog
// than the one shown raises Exception (the test is out of step with the window). With no answer left,
// dialogs are cancelled and message boxes take their default button (DefaultMessageResult).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/model/Dialogs.h"
#include "gui/model/Form.h"
#include "platform/Exception.h"

namespace gui {

enum class TDialogKind { OpenFiles, SelectFolder, SavePicture, ChooseSkin, MessageBox };

// Name of a kind, for messages ("open files dialog", ...).
const char* DialogKindName(TDialogKind AKind);

// One dialog or message box as it was shown.
struct TShownDialog {
  TDialogKind Kind;
  std::string Title;  // dialog title or message-box caption
  std::string Text;   // message text
  std::string Details;  // message details
  TMsgIcon Icon = TMsgIcon::None;
  TMsgButtons Buttons = TMsgButtons::Ok;
  std::vector<TFileFilter> Filters;
  int FilterIndex = 0;
  std::string Folder;  // initial folder (open, save, select folder)
  std::string FileName;
  std::string DefaultExt;
  bool MultiSelect = false;
  bool OverwritePrompt = false;  // save picture dialog
  bool PathMustExist = false;
  bool Resizable = false;
  int CurrentSkin = -1;
  std::vector<std::string> SkinNames;
};

class TScriptedDialogService : public IDialogService {
public:
  // Script.
  void AnswerOpenFiles(std::vector<std::string> AFiles, int AFilterIndex = 1);
  void AnswerFolder(std::string AFolder);
  void AnswerSavePicture(std::string AFileName, int AFilterIndex = 1);
  void AnswerSkin(int AIndex);
  // The user cancels the next dialog of that kind.
  void AnswerCancel(TDialogKind AKind);
  void AnswerMessage(TModalResult AResult);

  std::size_t PendingAnswers() const { return FAnswers.size(); }

  // Runs while each dialog or box is up, before it answers: a test lets its toolkit's event loop run
  // here, as a real modal dialog does.
  std::function<void()> WhileShown;

  // Log, oldest first.
  const std::vector<TShownDialog>& Shown() const { return FShown; }
  // The message boxes only.
  std::vector<TShownDialog> Messages() const;
  void ClearLog() { FShown.clear(); }

  std::optional<TOpenFilesAnswer> OpenFiles(const TOpenFilesRequest& ARequest) override;
  std::optional<std::string> SelectFolder(const TSelectFolderRequest& ARequest) override;
  std::optional<TSavePictureAnswer> SavePicture(const TSavePictureRequest& ARequest) override;
  std::optional<int> ChooseSkin(const TChooseSkinRequest& ARequest) override;
  TModalResult MessageBox(const TMessageRequest& ARequest) override;

private:
  struct Answer {
    TDialogKind Kind;
    bool Accepted = true;
    std::vector<std::string> Files;
    std::string Text;
    int Index = 0;
    TModalResult Result = mrNone;
  };

  // The next answer when it is for AKind; nothing when the script is used up; Exception otherwise.
  std::optional<Answer> Take(TDialogKind AKind);

  std::deque<Answer> FAnswers;
  std::vector<TShownDialog> FShown;
};

// Installs a dialog service for the lifetime of the object and puts the previous one back after.
class TScopedDialogService {
public:
  explicit TScopedDialogService(IDialogService& AService);
  ~TScopedDialogService();
  TScopedDialogService(const TScopedDialogService&) = delete;
  TScopedDialogService& operator=(const TScopedDialogService&) = delete;

private:
  IDialogService* FPrevious;
};

}  // namespace gui
