// Dialogs and message boxes of the program, drawn by Qt with the current skin.
//
// File dialogs are Qt's own (not the desktop's), so that they follow the skin and match file names
// without regard to case: the filters of the windows name extensions in capitals ("*.AVI"), which on
// Linux would otherwise hide "clip.avi". They show the filters' descriptions, the windows' own texts.
#pragma once

#include <QString>
#include <QStringList>

#include "gui/model/Dialogs.h"

namespace gui::qt {

class TQtHost;

// One Qt name filter per entry: "description (pattern pattern ...)", the patterns as the entry gives
// them (one of two that differ in letter case only); "*.*" (every file) becomes "*", so that names
// without an extension are offered too.
QStringList QtNameFilters(const std::vector<TFileFilter>& AFilters);

class TQtDialogService : public IDialogService {
public:
  explicit TQtDialogService(TQtHost& AHost) : FHost(AHost) {}

  std::optional<TOpenFilesAnswer> OpenFiles(const TOpenFilesRequest& ARequest) override;
  std::optional<std::string> SelectFolder(const TSelectFolderRequest& ARequest) override;
  std::optional<TSavePictureAnswer> SavePicture(const TSavePictureRequest& ARequest) override;
  // A list of the skin names; choosing one shows it at once, Cancel goes back to the skin before.
  std::optional<int> ChooseSkin(const TChooseSkinRequest& ARequest) override;
  TModalResult MessageBox(const TMessageRequest& ARequest) override;

private:
  TQtHost& FHost;
};

}  // namespace gui::qt
