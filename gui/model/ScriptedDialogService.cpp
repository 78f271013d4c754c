/*
 * Plays back dialog answers from a queue in place of a user. The script calls append to the queue;
 * each dialog call then logs its request, hands its kind to Take and turns the answer into its own
 * return type. Answers leave the queue in Take alone, so the order of the script has to match the
 * order in which the dialogs open. A scoped helper swaps a service into Application() and puts the
 * earlier one back.
 */
#include "gui/model/ScriptedDialogService.h"

#include "platform/Exception.h"

namespace gui {

const char* DialogKindName(TDialogKind AKind) {
  switch (AKind) {
    case TDialogKind::OpenFiles: return "open files dialog";
    case TDialogKind::SelectFolder: return "select folder dialog";
    case TDialogKind::SavePicture: return "save picture dialog";
    case TDialogKind::ChooseSkin: return "skin chooser";
    case TDialogKind::MessageBox: return "message box";
  }
  return "?";
}

void TScriptedDialogService::AnswerOpenFiles(std::vector<std::string> AFiles, int AFilterIndex) {
  Answer answer{TDialogKind::OpenFiles};
  answer.Files = std::move(AFiles);
  answer.Index = AFilterIndex;
  FAnswers.push_back(std::move(answer));
}

void TScriptedDialogService::AnswerFolder(std::string AFolder) {
  Answer answer{TDialogKind::SelectFolder};
  answer.Text = std::move(AFolder);
  FAnswers.push_back(std::move(answer));
}

void TScriptedDialogService::AnswerSavePicture(std::string AFileName, int AFilterIndex) {
  Answer answer{TDialogKind::SavePicture};
  answer.Text = std::move(AFileName);
  answer.Index = AFilterIndex;
  FAnswers.push_back(std::move(answer));
}

void TScriptedDialogService::AnswerSkin(int AIndex) {
  Answer answer{TDialogKind::ChooseSkin};
  answer.Index = AIndex;
  FAnswers.push_back(std::move(answer));
}

void TScriptedDialogService::AnswerCancel(TDialogKind AKind) {
  Answer answer{AKind};
  answer.Accepted = false;
  // MessageBox returns Result without looking at Accepted, while the other dialogs go by Accepted,
  // so both are set for a cancel to work with any kind.
  answer.Result = mrCancel;
  FAnswers.push_back(std::move(answer));
}

void TScriptedDialogService::AnswerMessage(TModalResult AResult) {
  Answer answer{TDialogKind::MessageBox};
  answer.Result = AResult;
  FAnswers.push_back(std::move(answer));
}

std::vector<TShownDialog> TScriptedDialogService::Messages() const {
  std::vector<TShownDialog> messages;
  for (const TShownDialog& shown : FShown)
    if (shown.Kind == TDialogKind::MessageBox) messages.push_back(shown);
  return messages;
}

std::optional<TScriptedDialogService::Answer> TScriptedDialogService::Take(TDialogKind AKind) {
  // Runs before the queue is read, so the callback can still add the answer for the dialog that is
  // up. A dialog opened inside the callback takes its answer ahead of the outer one.
  if (WhileShown) WhileShown();
  if (FAnswers.empty()) return std::nullopt;
  // A mismatch leaves the answer in the queue, so asking again with the same wrong kind throws
  // again.
  if (FAnswers.front().Kind != AKind)
    throw Exception(std::string("Scripted dialogs: shown: ") + DialogKindName(AKind) +
                    "; next answer: " + DialogKindName(FAnswers.front().Kind));
  Answer answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  return answer;
}

std::optional<TOpenFilesAnswer> TScriptedDialogService::OpenFiles(const TOpenFilesRequest& ARequest) {
  TShownDialog shown{TDialogKind::OpenFiles};
  shown.Title = ARequest.Title;
  shown.Filters = ARequest.Filters;
  shown.FilterIndex = ARequest.FilterIndex;
  shown.Folder = ARequest.InitialDir;
  shown.FileName = ARequest.FileName;
  shown.MultiSelect = ARequest.MultiSelect;
  // Logged before Take, so WhileShown finds this dialog at the end of the log, and the entry
  // remains when Take throws.
  FShown.push_back(shown);
  std::optional<Answer> answer = Take(TDialogKind::OpenFiles);
  // An accepted answer without files counts as a cancel, so a caller that gets a result has at
  // least one file.
  if (!answer || !answer->Accepted || answer->Files.empty()) return std::nullopt;
  return TOpenFilesAnswer{answer->Files, answer->Index};
}

std::optional<std::string> TScriptedDialogService::SelectFolder(const TSelectFolderRequest& ARequest) {
  TShownDialog shown{TDialogKind::SelectFolder};
  shown.Title = ARequest.Title;
  shown.Folder = ARequest.Folder;
  FShown.push_back(shown);
  std::optional<Answer> answer = Take(TDialogKind::SelectFolder);
  // Accepted text is passed on even when empty, so an empty folder differs from a cancel.
  if (!answer || !answer->Accepted) return std::nullopt;
  return answer->Text;
}

std::optional<TSavePictureAnswer> TScriptedDialogService::SavePicture(const TSavePictureRequest& ARequest) {
  TShownDialog shown{TDialogKind::SavePicture};
  shown.Title = ARequest.Title;
  shown.Filters = ARequest.Filters;
  shown.FilterIndex = ARequest.FilterIndex;
  shown.Folder = ARequest.InitialDir;
  shown.FileName = ARequest.FileName;
  shown.DefaultExt = ARequest.DefaultExt;
  shown.OverwritePrompt = ARequest.OverwritePrompt;
  shown.PathMustExist = ARequest.PathMustExist;
  shown.Resizable = ARequest.Resizable;
  FShown.push_back(shown);
  std::optional<Answer> answer = Take(TDialogKind::SavePicture);
  if (!answer || !answer->Accepted) return std::nullopt;
  return TSavePictureAnswer{answer->Text, answer->Index};
}

std::optional<int> TScriptedDialogService::ChooseSkin(const TChooseSkinRequest& ARequest) {
  TShownDialog shown{TDialogKind::ChooseSkin};
  shown.Title = ARequest.Title;
  shown.CurrentSkin = ARequest.Current;
  shown.SkinNames = ARequest.SkinNames;
  FShown.push_back(shown);
  std::optional<Answer> answer = Take(TDialogKind::ChooseSkin);
  if (!answer || !answer->Accepted) return std::nullopt;
  return answer->Index;
}

TModalResult TScriptedDialogService::MessageBox(const TMessageRequest& ARequest) {
  TShownDialog shown{TDialogKind::MessageBox};
  shown.Title = ARequest.Caption;
  shown.Text = ARequest.Text;
  shown.Details = ARequest.Details;
  shown.Icon = ARequest.Icon;
  shown.Buttons = ARequest.Buttons;
  FShown.push_back(shown);
  std::optional<Answer> answer = Take(TDialogKind::MessageBox);
  // The default button applies just when the script has run out; a scripted cancel gives mrCancel,
  // whatever buttons the box has.
  if (!answer) return DefaultMessageResult(ARequest.Buttons);
  return answer->Result;
}

TScopedDialogService::TScopedDialogService(IDialogService& AService)
    : FPrevious(Application().InstalledDialogs()) {
  Application().SetDialogs(&AService);
}

// Scopes must end in the reverse of the order they began: if A and then B are installed and A ends
// first, the end of B puts A's service back.
TScopedDialogService::~TScopedDialogService() { Application().SetDialogs(FPrevious); }

}  // namespace gui
