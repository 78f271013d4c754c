// The Qt view of one form: a top-level widget with a widget for every control of the form, and Qt
// menus for its menus.
//
// Model to widget: every binding listens to its model and mirrors each change into its widget at once,
// with the widget's signals blocked, so that code changing a model never looks like a user action.
// Widget to model: user actions (clicks, picks, typing, pointer moves, focus changes) go to the models'
// User... methods through Guarded(); the models then raise their events by their own rules. No Qt
// signal ever calls a window handler directly.
//
// Controls are bound when the form is bound; controls created later are not shown. A control whose
// rectangle lies wholly outside its parent's client area gets a hidden widget (the windows keep their
// hidden command buttons there), so the user can neither see nor reach it.
//
// Main thread only.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gui/model/Control.h"
#include "gui/model/Form.h"
#include "gui/model/Skins.h"
#include "gui/qt/QtSkinFrame.h"

namespace gui::qt {

class TFormBinding;
class TQtHost;

// Runs ACall; an exception it throws is shown in the application's error box and goes no further, so
// none ever reaches Qt. Every call from Qt into the models goes through here.
void Guarded(const std::function<void()>& ACall);

// Runs ACall through Guarded and tells whether AOwner still exists afterwards. A handler may open a
// dialog, whose event loop can destroy menus, pop-ups and bindings (a pop-up menu is disposed once it
// has closed); the caller touches nothing of AOwner when this returns false.
bool GuardedAlive(QObject* AOwner, const std::function<void()>& ACall);

// Binding of one control to its widget.
class TControlBinding : public QObject, public IControlView {
  Q_OBJECT

public:
  TControlBinding(TFormBinding& AForm, TControl& AModel, QWidget* AWidget);
  ~TControlBinding() override;

  // The model, or nullptr once it was destroyed.
  TControl* Model() const { return FModel; }
  QWidget* Widget() const { return FWidget; }
  // Where child controls' widgets go (a panel's frame, a tab sheet's page).
  virtual QWidget* ClientWidget() const { return FWidget; }
  TFormBinding& FormBinding() const { return FForm; }

  // Brings the whole widget in line with the model (after creation).
  virtual void SyncAll();
  // Mirrors one change.
  virtual void Sync(const TChange& AChange);

  // IControlView
  std::uintptr_t NativeHandle() override;
  TPoint ClientToScreen(TPoint APoint) override;

  // The binding a widget belongs to (the widget itself or its nearest bound ancestor), or nullptr.
  static TControlBinding* Of(const QWidget* AWidget);

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // Routes pointer events of AWidget (a part of the control, such as a viewport) to the model; its
  // positions are mapped into the control's coordinates.
  void WatchPointer(QWidget* AWidget);
  // Graphic controls emulate clicks from press and release; widgets with a click signal of their own
  // return false.
  virtual bool ClicksFromPointer() const { return false; }
  // The model is being destroyed: drop everything that reads it (item models, delegates) before the
  // widget is touched again.
  virtual void ModelGone() {}

  void SyncGeometry();
  void SyncVisible();
  void SyncEnabled();
  void SyncHint();
  void SyncColor();

private:
  TFormBinding& FForm;
  TControl* FModel;
  QPointer<QWidget> FWidget;
  int FListener = 0;
  bool FPressedInside = false;
};

// Binding of a form and of all its controls and components.
class TFormBinding : public QObject {
  Q_OBJECT

public:
  TFormBinding(TQtHost& AHost, TFormModel& AForm);
  ~TFormBinding() override;

  TFormModel* Form() const { return FForm; }
  QWidget* Window() const { return FWindow; }
  // Where the form's controls sit: the window itself, or below the caption bar of a skinned frame.
  QWidget* ClientArea() const { return FClient ? FClient.data() : FWindow.data(); }
  // The font of the form's controls when the form has one of its own (TFormModel::Font).
  const std::optional<QFont>& Font() const { return FFont; }
  // The caption bar of a form with a skinned frame (TSkinForm), or nullptr.
  TSkinCaptionBar* CaptionBar() const { return FCaptionBar; }
  TQtHost& Host() const { return FHost; }

  // The binding of a control of this form, or nullptr.
  TControlBinding* BindingOf(const TControl* AControl) const;
  // The widget of a control (nullptr when it has none).
  QWidget* WidgetOf(const TControl* AControl) const;

  // Runs the form modally: shows it application-modal and returns when its modal result is set or
  // it is hidden.
  void RunModal();

  // Restacks the widgets of a parent's children in the model's z-order and sets their tab order.
  void RestackChildren(TWinControl& AParent);

private:
  friend class TFormWindow;
  void BindChildren(TWinControl& AParent, QWidget* AParentWidget);
  std::unique_ptr<TControlBinding> CreateBinding(TControl& AControl, QWidget* AParentWidget);
  void BindComponents();
  void SyncForm(const TChange& AChange);
  void PlaceOnShow();
  void ApplyWindowFlags();
  // The window's size for the form's client size: larger by the caption bar and the border of a skinned
  // frame, which the form's Left and Top leave out (they place the client area).
  QSize WindowSize() const;
  QPoint ClientOffset() const;
  // A skinned frame: caption bar, client area and window size after a change of the TSkinForm.
  void SyncSkinFrame();
  void LayOutCaptionBar();
  void CaptionButtonClicked(TSkinCaptionButtons AButton);
  void WindowClosed(bool& AAccept);
  void WindowMoved();
  // Clicks the form's default (or cancel) button; false when it has none that takes input.
  bool PressDialogButton(bool ADefault);

  TQtHost& FHost;
  TFormModel* FForm;
  QPointer<QWidget> FWindow;
  int FListener = 0;
  // A skinned frame: the form's TSkinForm, the bar and the client area inside the window.
  TSkinForm* FSkinForm = nullptr;
  int FSkinFormListener = 0;
  QPointer<TSkinCaptionBar> FCaptionBar;
  QPointer<QWidget> FClient;
  bool FMaximized = false;
  std::optional<QFont> FFont;
  QPoint FNormalPlace;  // where the maximised window goes back to
  bool FPlaced = false;
  std::vector<std::unique_ptr<TControlBinding>> FControls;
  std::unordered_map<const TControl*, TControlBinding*> FByControl;
  std::vector<std::unique_ptr<QObject>> FComponents;  // menus, picture menus, skin data
};

}  // namespace gui::qt
