/*
 * Takes a window through showing, modal waiting, closing and focus changes, and provides the
 * application object that windows share. ShowModal marks the form modal, shows it and leaves the
 * wait to the application's runner; Close or SetModalResult supplies the result. Focus is one
 * pointer, which FocusControl moves and ControlGone and ControlHidden clear. Dialog requests go to
 * the installed service, or to a silent fallback that cancels them.
 */
#include "gui/model/Form.h"

#include "gui/model/Dialogs.h"
#include "platform/Exception.h"

namespace gui {

TFormModel::TFormModel(std::string AName, std::string ACaption) : TWinControl(FormTag{}, std::move(AName)) {
  SetVisible(false);
  SetCaption(ACaption);
}

TFormModel::~TFormModel() {
  // The application holds a plain pointer, which would dangle once this form is gone.
  if (Application().MainForm() == this) Application().SetMainForm(nullptr);
}

void TFormModel::SetFormStyle(TFormStyle AValue) {
  if (FFormStyle == AValue) return;
  FFormStyle = AValue;
  Changed(TChangeKind::Appearance);
}

void TFormModel::SetFont(const TFont& AValue) {
  if (FFont == AValue) return;
  FFont = AValue;
  Changed(TChangeKind::Appearance);
}

void TFormModel::VisibleChanged() {
  if (Visible()) {
    if (OnShow) OnShow(this);
  } else {
    if (OnHide) OnHide(this);
  }
}

TModalResult TFormModel::ShowModal() {
  if (FModal) throw Exception("Cannot make a visible window modal");
  struct ModalScope {
    TFormModel& Form;
    ~ModalScope() {
      Form.FModal = false;
      Form.Hide();
    }
  };
  FModal = true;
  FModalResult = mrNone;
  // Declared before Show so that an exception from OnShow or the runner still clears FModal and
  // hides the form. The return value is copied before this destructor runs, so OnHide cannot alter
  // what the caller gets.
  ModalScope scope{*this};
  Show();
  // OnShow may already have set a result or hidden the form, which leaves nothing to wait for.
  if (const TModalRunner& runner = Application().ModalRunner(); runner && Visible() && FModalResult == mrNone)
    runner(*this);
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

void TFormModel::SetModalResult(TModalResult AValue) {
  FModalResult = AValue;
  Changed(TChangeKind::ModalResult);
}

bool TFormModel::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return false;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return false;
  // A modal form is not hidden here: the result lets ShowModal return, and its scope does the
  // hiding. A result already chosen, such as mrOk, is kept.
  if (FModal) {
    if (FModalResult == mrNone) SetModalResult(mrCancel);
  } else if (Application().MainForm() == this) {
    Hide();
    Application().Terminate();
  } else {
    Hide();
  }
  return true;
}

bool TFormModel::UserClose() {
  if (!Enabled()) return false;
  return Close();
}

void TFormModel::FocusControl(TControl* AControl) {
  if (AControl && (AControl->Form() != this || !AControl->CanFocus())) return;
  if (AControl == FActiveControl) return;
  TControl* old = FActiveControl;
  // Stored before the handlers run, so OnExit already sees the new control as active, and a nested
  // FocusControl call shows up as a mismatch below.
  FActiveControl = AControl;
  if (old && old->OnExit) {
    old->OnExit(old);
    if (FActiveControl != AControl) return;  // the exit handler moved the focus elsewhere
  }
  if (AControl) {
    AControl->Changed(TChangeKind::Focus);
    if (AControl->OnEnter) AControl->OnEnter(AControl);
  }
}

bool TFormModel::IsInside(const TControl* AControl, const TControl* AContainer) const {
  for (const TControl* c = AControl; c; c = c->Parent())
    if (c == AContainer) return true;
  return false;
}

// Unlike ControlHidden, this raises no OnExit. AControl may also be a container of the focused
// control, which IsInside finds by walking up the parents.
void TFormModel::ControlGone(TControl* AControl) {
  if (FActiveControl && IsInside(FActiveControl, AControl)) FActiveControl = nullptr;
}

void TFormModel::ControlHidden(TControl* AControl) {
  if (!FActiveControl || !IsInside(FActiveControl, AControl)) return;
  TControl* old = FActiveControl;
  FActiveControl = nullptr;
  if (old->OnExit) old->OnExit(old);
}

// ---- TApplication --------------------------------------------------------------------------------

namespace {

// Used while no service is installed: nothing is shown, every dialog is cancelled.
class TSilentDialogService : public IDialogService {
public:
  std::optional<TOpenFilesAnswer> OpenFiles(const TOpenFilesRequest&) override { return std::nullopt; }
  std::optional<std::string> SelectFolder(const TSelectFolderRequest&) override { return std::nullopt; }
  std::optional<TSavePictureAnswer> SavePicture(const TSavePictureRequest&) override { return std::nullopt; }
  std::optional<int> ChooseSkin(const TChooseSkinRequest&) override { return std::nullopt; }
  TModalResult MessageBox(const TMessageRequest& ARequest) override {
    return DefaultMessageResult(ARequest.Buttons);
  }
};

}  // namespace

void TApplication::Terminate() {
  FTerminated = true;
  if (FTerminateHook) FTerminateHook();
}

IDialogService& TApplication::Dialogs() {
  static TSilentDialogService silent;
  return FDialogs ? *FDialogs : silent;
}

void TApplication::ShowException(const std::exception& AError) { ShowException(std::string(AError.what())); }

void TApplication::ShowException(const std::string& AMessage) {
  TMessageRequest request;
  request.Caption = FTitle;
  request.Text = AMessage;
  request.Icon = TMsgIcon::Error;
  request.Buttons = TMsgButtons::Ok;
  Dialogs().MessageBox(request);
}

// Assigning a fresh object also drops the hooks, the runner and the installed service; forms and
// services are only pointed to, so they are not destroyed.
void TApplication::Reset() { *this = TApplication(); }

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace gui
