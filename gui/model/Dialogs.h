// Dialogs and message boxes.
//
// Windows never talk to a toolkit's dialogs: their dialog components (TOpenDialog, ...) and the
// message-box helpers ask the application's dialog service (Application().Dialogs()). The program
// installs the Qt service; tests install a TScriptedDialogService that answers from a script and keeps
// a log of what was shown.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/model/Component.h"

namespace gui {

class TSkinData;

// One entry of a file filter: its description and its patterns ("*.avi").
struct TFileFilter {
  std::string Description;
  std::vector<std::string> Patterns;
  bool operator==(const TFileFilter&) const = default;
};

// Parses a filter text of the form "description|pattern;pattern|description|pattern...". Empty
// patterns are dropped; a trailing "|" adds no entry; an entry without patterns is kept.
std::vector<TFileFilter> ParseFileFilter(const std::string& AFilter);

struct TOpenFilesRequest {
  std::string Title;
  std::vector<TFileFilter> Filters;
  int FilterIndex = 1;  // 1-based, as in the dialogs' FilterIndex
  std::string InitialDir;
  std::string FileName;
  bool MultiSelect = false;
};

struct TOpenFilesAnswer {
  std::vector<std::string> Files;  // at least one; full paths in the order the user chose them
  int FilterIndex = 1;
};

struct TSelectFolderRequest {
  std::string Title;
  std::string Folder;  // where the dialog opens (when it exists)
};

struct TSavePictureRequest {
  std::string Title;
  std::vector<TFileFilter> Filters;
  int FilterIndex = 1;
  std::string DefaultExt;  // without the dot
  std::string InitialDir;
  std::string FileName;
  bool OverwritePrompt = true;
  bool PathMustExist = false;  // a name in a folder that does not exist is refused
  bool Resizable = true;       // the user can resize the dialog
};

struct TSavePictureAnswer {
  std::string FileName;
  int FilterIndex = 1;
};

struct TChooseSkinRequest {
  std::string Title;
  std::vector<std::string> SkinNames;
  int Current = 0;
};

enum class TMsgIcon { None, Information, Warning, Error, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct TMessageRequest {
  std::string Caption;
  std::string Text;
  TMsgIcon Icon = TMsgIcon::Information;
  TMsgButtons Buttons = TMsgButtons::Ok;
  // A longer text the user may unfold below the message (a list too long for the message itself);
  // empty for none.
  std::string Details;
};

class IDialogService {
public:
  virtual ~IDialogService() = default;
  // Each returns nothing when the user cancelled.
  virtual std::optional<TOpenFilesAnswer> OpenFiles(const TOpenFilesRequest& ARequest) = 0;
  virtual std::optional<std::string> SelectFolder(const TSelectFolderRequest& ARequest) = 0;
  virtual std::optional<TSavePictureAnswer> SavePicture(const TSavePictureRequest& ARequest) = 0;
  virtual std::optional<int> ChooseSkin(const TChooseSkinRequest& ARequest) = 0;
  // The button the user pressed (mrOk, mrCancel, mrYes, mrNo); closing the box counts as its
  // cancel button (mrCancel, or mrNo for Yes/No, mrOk for a lone OK).
  virtual TModalResult MessageBox(const TMessageRequest& ARequest) = 0;
};

// The answer a box gives when nobody is asked: OK for an OK box, Cancel where there is one, else No.
TModalResult DefaultMessageResult(TMsgButtons AButtons);

// ---- message boxes of the windows ----------------------------------------------------------------

// The caption of the windows' message boxes.
inline constexpr const char* kMessageCaption = "提示";

// Information box "提示" with an OK button, and the details ADetails (none when empty).
void InfoBox(const std::string& AText, const std::string& ADetails = {});
// Question box "提示" with Yes and No; true for Yes.
bool YesNoBox(const std::string& AText);
// Warning box with an OK button; ACaption empty means the application title.
void WarningBox(const std::string& AText, const std::string& ACaption = {});

// ---- dialog components ---------------------------------------------------------------------------
// Plain components with public fields (they have no view of their own); Execute asks the service.

// Open-file dialog, single or multiple selection.
class TOpenDialog : public TComponent {
public:
  using TComponent::TComponent;

  std::string Title;
  std::string Filter;  // "description|patterns|..."
  int FilterIndex = 1;
  std::string InitialDir;
  bool AllowMultiSelect = false;

  // After a confirmed Execute: the first chosen file and all chosen files.
  std::string FileName;
  std::vector<std::string> Files;

  // True when the user chose at least one file; FileName, Files and FilterIndex are set then and
  // left alone otherwise.
  bool Execute();
};

// Folder chooser. It keeps its folder between uses and changes it only when the user confirms.
class TSelectDirectoryDialog : public TComponent {
public:
  using TComponent::TComponent;

  std::string Title;
  std::string Directory;

  // True when the user confirmed; Directory is the chosen folder then.
  bool Execute();
};

// Save dialog of a picture.
class TSavePictureDialog : public TComponent {
public:
  using TComponent::TComponent;

  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string DefaultExt;  // without the dot
  std::string InitialDir;
  bool OverwritePrompt = true;
  bool PathMustExist = false;
  bool EnableSizing = true;
  // Hides a dialog's "open as read-only" box; the dialogs here have none, so it changes nothing.
  bool HideReadOnly = false;

  std::string FileName;
  // After a confirmed Execute: the chosen name's extension is not DefaultExt (case ignored).
  bool ExtensionDifferent = false;

  bool Execute();
};

// The skin chooser: shows the skin names at SkinData's current skin; a confirmed choice becomes the
// current skin of SkinData.
class TSelectSkinDialog : public TComponent {
public:
  using TComponent::TComponent;

  std::string Title = "Select skin";
  TSkinData* SkinData = nullptr;

  bool Execute();
};

}  // namespace gui
