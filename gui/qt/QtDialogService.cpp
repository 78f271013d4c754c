/*
 * Builds a Qt dialog from a request, runs it modally and hands the user's choice back as
 * std::string paths, one-based filter indexes or a button result. The dialogs live in a
 * TModalDialog, and their contents are read after Exec only when it reports that the dialog still
 * exists; a cancelled or vanished dialog gives an empty optional, or the default result for a
 * message box. File dialogs take their start folder from StartFolder and their filters from
 * QtNameFilters, whose order lets FilterIndexOf map the chosen filter back to the request. The
 * skin list also acts on the host while it is open, so it restores the earlier skin when it
 * closes.
 */
#include "gui/qt/QtDialogService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt/QtHost.h"
#include "platform/ProgramPath.h"

namespace gui::qt {

namespace {

// Q and S treat std::string as UTF-8, as fromStdString and toStdString do; text in another
// encoding would come out garbled.
QString Q(const std::string& AText) { return QString::fromStdString(AText); }
std::string S(const QString& AText) { return AText.toStdString(); }

// Null when no window of the program is active: the dialog then has no parent, and its holder
// alone deletes it.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// A dialog on the heap, parented to the active window. That window may be destroyed while the dialog
// runs (a live preview window freed when its conversion ends), and takes the dialog with it: the holder
// then neither reads nor deletes it again. Main thread only.
template <typename TDialog>
class TModalDialog {
public:
  // The parent goes in as the first constructor argument and AArgs follow. Without AArgs this
  // picks the constructor that takes just a parent, as for QMessageBox.
  template <typename... TArgs>
  explicit TModalDialog(TArgs&&... AArgs) : FDialog(new TDialog(DialogParent(), std::forward<TArgs>(AArgs)...)) {}
  // A dialog already deleted by its parent reads as null here, and deleting null does nothing, so
  // it is not freed twice.
  ~TModalDialog() { delete FDialog.data(); }
  // A copy would delete the dialog at the end of its own life while the first holder still used
  // it.
  TModalDialog(const TModalDialog&) = delete;
  TModalDialog& operator=(const TModalDialog&) = delete;

  TDialog* operator->() const { return FDialog.data(); }
  TDialog& operator*() const { return *FDialog; }
  // Runs the dialog; AResult is its result, or QDialog::Rejected when it went with its parent. True
  // when the dialog still exists afterwards (only then may its contents be read).
  bool Exec(int& AResult) {
    // exec() runs a nested event loop, in which the parent and with it the dialog can be
    // destroyed; FDialog has to be tested again afterwards.
    AResult = FDialog->exec();
    if (FDialog.isNull()) AResult = QDialog::Rejected;
    return !FDialog.isNull();
  }

private:
  QPointer<TDialog> FDialog;
};

// The folder a file dialog opens in: the given one when it exists, else the home folder.
QString StartFolder(const std::string& AFolder, const std::string& AFileName) {
  if (!AFolder.empty() && QFileInfo(Q(AFolder)).isDir()) return Q(AFolder);
  // Second choice is the folder of the file name. A bare name such as "a.bmp" is resolved against
  // the process's current directory, so the dialog then opens there and not in the home folder.
  if (!AFileName.empty()) {
    QFileInfo file(Q(AFileName));
    if (file.absoluteDir().exists()) return file.absolutePath();
  }
  return Q(platform::HomeFolder());
}

// A file dialog that shows only the descriptions of its filters (the windows' own texts) and matches
// their patterns whatever the letter case of a name. A save dialog can refuse names in folders that
// do not exist.
class TFileDialog : public QFileDialog {
public:
  TFileDialog(QWidget* AParent, const QString& ATitle, const QString& AFolder) : QFileDialog(AParent, ATitle, AFolder) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setFilter(filter() & ~QDir::CaseSensitive);
  }

  // Read when the user confirms, and in save mode only, so it must be set before Exec.
  bool PathMustExist = false;

protected:
  // Returning without the base call keeps the dialog open, so the user can correct the name after
  // the warning.
  void accept() override {
    const QStringList files = selectedFiles();
    if (PathMustExist && acceptMode() == QFileDialog::AcceptSave && !files.isEmpty()) {
      const QFileInfo file(files.first());
      // For "/tmp/none/a.bmp" the folder tested is "/tmp/none". A name that is itself a folder is
      // left to QFileDialog::accept.
      if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
        QMessageBox::warning(this, windowTitle(), file.absolutePath() + "\n路径不存在。\n请检查路径是否正确。");
        return;
      }
    }
    QFileDialog::accept();
  }
};

// Turns Qt's zero-based position into the one-based index of the requests: the third filter is
// found at 2 and gives 3. A text that is not found (-1), or an empty list, gives 1.
int FilterIndexOf(const QStringList& AFilters, const QString& AChosen) {
  int index = static_cast<int>(AFilters.indexOf(AChosen));
  return index >= 0 ? index + 1 : 1;
}

// button() returns null for a button the box does not have, so boxes with just one of the two work
// as well.
void Localise(QDialogButtonBox* ABox) {
  if (QPushButton* ok = ABox->button(QDialogButtonBox::Ok)) ok->setText("确定");
  if (QPushButton* cancel = ABox->button(QDialogButtonBox::Cancel)) cancel->setText("取消");
}

}  // namespace

// The result has the size and order of AFilters, which callers depend on: the entry with one-based
// index n is element n - 1.
QStringList QtNameFilters(const std::vector<TFileFilter>& AFilters) {
  QStringList filters;
  for (const TFileFilter& filter : AFilters) {
    QStringList patterns;
    for (const std::string& text : filter.Patterns) {
      const QString pattern = text == "*.*" ? QString("*") : Q(text);  // "*.*": also names without a dot
      // The first spelling wins: "*.BMP", "*.bmp", "*.jpg" become "*.BMP *.jpg".
      if (!patterns.contains(pattern, Qt::CaseInsensitive)) patterns << pattern;
    }
    // An entry without patterns matches every file.
    if (patterns.isEmpty()) patterns << "*";
    QString description = Q(filter.Description).trimmed();
    // Qt reads the patterns from the last parentheses: a description ending in "(...)" gets a blank.
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

std::optional<TOpenFilesAnswer> TQtDialogService::OpenFiles(const TOpenFilesRequest& ARequest) {
  TModalDialog<TFileDialog> dialog(Q(ARequest.Title), StartFolder(ARequest.InitialDir, ARequest.FileName));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(ARequest.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList filters = QtNameFilters(ARequest.Filters);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // Zero, negative and too large indexes fall back to the first filter, which keeps the lookup
    // below inside the list: of three filters, 3 selects filters[2] and 4 selects filters[0].
    int index = ARequest.FilterIndex >= 1 && ARequest.FilterIndex <= filters.size() ? ARequest.FilterIndex : 1;
    dialog->selectNameFilter(filters[index - 1]);
  }
  int result = QDialog::Rejected;
  // Exec comes first in the test: when it returns false the dialog is gone and must not be touched
  // again.
  if (!dialog.Exec(result) || result != QDialog::Accepted) return std::nullopt;
  TOpenFilesAnswer answer;
  for (const QString& file : dialog->selectedFiles()) answer.Files.push_back(S(file));
  if (answer.Files.empty()) return std::nullopt;
  // The lookup needs the same list that was given to the dialog, which is why filters is kept
  // until here.
  answer.FilterIndex = FilterIndexOf(filters, dialog->selectedNameFilter());
  return answer;
}

std::optional<std::string> TQtDialogService::SelectFolder(const TSelectFolderRequest& ARequest) {
  TModalDialog<QFileDialog> dialog(Q(ARequest.Title), StartFolder(ARequest.Folder, {}));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  int result = QDialog::Rejected;
  if (!dialog.Exec(result) || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  // cleanPath drops a trailing slash and resolves "..": "/home/a/../b/" becomes "/home/b".
  return S(QDir::cleanPath(dialog->selectedFiles().first()));
}

std::optional<TSavePictureAnswer> TQtDialogService::SavePicture(const TSavePictureRequest& ARequest) {
  TModalDialog<TFileDialog> dialog(Q(ARequest.Title), StartFolder(ARequest.InitialDir, ARequest.FileName));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->PathMustExist = ARequest.PathMustExist;
  dialog->setSizeGripEnabled(ARequest.Resizable);
  // Qt asks before it overwrites a file unless this option is set.
  if (!ARequest.OverwritePrompt) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // Qt adds the suffix to a name typed without one: with "bmp", "shot" becomes "shot.bmp".
  if (!ARequest.DefaultExt.empty()) dialog->setDefaultSuffix(Q(ARequest.DefaultExt));
  QStringList filters = QtNameFilters(ARequest.Filters);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    int index = ARequest.FilterIndex >= 1 && ARequest.FilterIndex <= filters.size() ? ARequest.FilterIndex : 1;
    dialog->selectNameFilter(filters[index - 1]);
  }
  // The name goes in without its folder, because a full path would move the dialog away from the
  // folder StartFolder chose. With InitialDir "/a" (existing) and FileName "/b/x.bmp" the dialog
  // opens in "/a" and offers "x.bmp".
  if (!ARequest.FileName.empty()) dialog->selectFile(QFileInfo(Q(ARequest.FileName)).fileName());
  int result = QDialog::Rejected;
  if (!dialog.Exec(result) || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return TSavePictureAnswer{S(dialog->selectedFiles().first()), FilterIndexOf(filters, dialog->selectedNameFilter())};
}

std::optional<int> TQtDialogService::ChooseSkin(const TChooseSkinRequest& ARequest) {
  // Has to be read before the list is shown, since moving through the list changes the host's
  // current skin.
  int before = FHost.CurrentSkin();
  TModalDialog<QDialog> dialog;
  dialog->setWindowTitle(Q(ARequest.Title));
  auto* layout = new QVBoxLayout(&*dialog);
  auto* list = new QListWidget(&*dialog);
  for (const std::string& name : ARequest.SkinNames) list->addItem(Q(name));
  // Selected before currentRowChanged is connected, so that opening the dialog does not apply a
  // skin.
  list->setCurrentRow(ARequest.Current);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &*dialog);
  Localise(buttons);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &*dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &*dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &*dialog, &QDialog::accept);
  // The dialog is the context object, so the connection ends with it.
  QObject::connect(list, &QListWidget::currentRowChanged, &*dialog, [this](int ARow) { FHost.ApplySkin(ARow); });
  dialog->resize(280, 320);
  int result = QDialog::Rejected;
  const bool alive = dialog.Exec(result);
  // The list is a child of the dialog and is destroyed with it, so its row is read only while the
  // dialog lives.
  const int chosen = alive ? list->currentRow() : -1;
  // The chosen skin takes effect through the skin data; until then the skin before stays.
  FHost.ApplySkin(before);
  // OK without a selected row (-1, as in an empty list) counts as a cancel.
  if (result != QDialog::Accepted || chosen < 0) return std::nullopt;
  return chosen;
}

TModalResult TQtDialogService::MessageBox(const TMessageRequest& ARequest) {
  TModalDialog<QMessageBox> box;
  box->setWindowTitle(Q(ARequest.Caption));
  box->setText(Q(ARequest.Text));
  if (!ARequest.Details.empty()) box->setDetailedText(Q(ARequest.Details));
  switch (ARequest.Icon) {
    case TMsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case TMsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case TMsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case TMsgIcon::Error: box->setIcon(QMessageBox::Critical); break;
    case TMsgIcon::Question: box->setIcon(QMessageBox::Question); break;
  }
  // Ties a Qt button to its label and to the result the caller gets; the tables below drive
  // creation, labelling and the translation of the answer.
  struct TButton {
    QMessageBox::StandardButton Button;
    const char* Text;
    TModalResult Result;
  };
  // Order matters: the first entry becomes the default button, Ok or Yes in the sets below.
  std::vector<TButton> buttons;
  switch (ARequest.Buttons) {
    case TMsgButtons::Ok: buttons = {{QMessageBox::Ok, "确定", mrOk}}; break;
    case TMsgButtons::OkCancel: buttons = {{QMessageBox::Ok, "确定", mrOk}, {QMessageBox::Cancel, "取消", mrCancel}}; break;
    case TMsgButtons::YesNo: buttons = {{QMessageBox::Yes, "是", mrYes}, {QMessageBox::No, "否", mrNo}}; break;
    case TMsgButtons::YesNoCancel:
      buttons = {{QMessageBox::Yes, "是", mrYes}, {QMessageBox::No, "否", mrNo}, {QMessageBox::Cancel, "取消", mrCancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const TButton& button : buttons) set |= button.Button;
  // This call creates the buttons, so labels and default button can be set only after it.
  box->setStandardButtons(set);
  for (const TButton& button : buttons) box->button(button.Button)->setText(button.Text);
  box->setDefaultButton(buttons.front().Button);
  int pressed = QDialog::Rejected;
  if (!box.Exec(pressed)) return DefaultMessageResult(ARequest.Buttons);  // went with its window
  // QMessageBox::exec returns the StandardButton pressed, not Accepted or Rejected, so it is
  // compared with the table.
  for (const TButton& button : buttons)
    if (pressed == button.Button) return button.Result;
  // Reached when the box returned a value that matches none of its buttons.
  return DefaultMessageResult(ARequest.Buttons);
}

}  // namespace gui::qt
