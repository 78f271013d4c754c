/*
 * Keeps a form model and its controls in step with Qt widgets, in both directions. Model changes
 * arrive through listeners and go through Sync or SyncForm to the widgets; pointer, key, move and
 * close events go the other way, into the model's User methods or its bounds. TFormBinding builds
 * the window first, then binds the child controls recursively and finds them again through
 * FByControl. Model handlers may destroy controls, the form or the bindings themselves, so they
 * are called through Guarded or GuardedAlive, and a destroyed model sets the binding's pointer to
 * null. Equal positions are not written again, which stops window and model from answering each
 * other without end.
 */
#include "gui/qt/QtFormBinding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVariant>
#include <QWindow>
#include <cstdio>

#include "gui/model/Buttons.h"
#include "gui/model/Menus.h"
#include "gui/qt/QtControlBindings.h"
#include "gui/qt/QtHost.h"
#include "gui/qt/QtPictures.h"
#include "gui/qt/QtSkinFrame.h"

namespace gui::qt {

namespace {

// Dynamic property that holds a widget's pointer to its binding: the TControlBinding constructor
// writes it, Of reads it and the destructor clears it.
const char kBindingProperty[] = "tarsimoBinding";
// The border of a skinned frame, around the caption bar and the client area.
constexpr int kSkinFrameBorder = 1;

// Modifiers and held buttons share one bit set: Shift with the left button down gives ssShift |
// ssLeft. Qt leaves the button just released out of buttons(), so a release does not show its own
// button here.
TShiftState ShiftOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons) {
  TShiftState shift = 0;
  if (AModifiers & Qt::ShiftModifier) shift |= ssShift;
  if (AModifiers & Qt::AltModifier) shift |= ssAlt;
  if (AModifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (AButtons & Qt::LeftButton) shift |= ssLeft;
  if (AButtons & Qt::RightButton) shift |= ssRight;
  if (AButtons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

// AResult is written only when the answer is true. Other buttons, such as back and forward, give
// false, and the caller then reports nothing to the model.
bool ButtonOf(Qt::MouseButton AButton, TMouseButton& AResult) {
  switch (AButton) {
    case Qt::LeftButton: AResult = mbLeft; return true;
    case Qt::RightButton: AResult = mbRight; return true;
    case Qt::MiddleButton: AResult = mbMiddle; return true;
    default: return false;
  }
}

// The client size of a parent for the off-screen test: a tab sheet takes its page control's size.
QSize ClientSizeOf(const TWinControl* AParent) {
  // The invalid size tells SyncVisible that there is no parent to test against.
  if (!AParent) return QSize();
  if (AParent->Kind() == TControlKind::TabSheet && AParent->Parent())
    return QSize(AParent->Parent()->Width(), AParent->Parent()->Height());
  return QSize(AParent->Width(), AParent->Height());
}

}  // namespace

// Keeps exceptions of model handlers from passing through Qt's event code, which is not made to be
// unwound. They are shown to the user instead.
void Guarded(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const std::exception& error) {
    // Showing the error can throw as well; the text then goes to stderr.
    try {
      Application().ShowException(error);
    } catch (...) {
      std::fprintf(stderr, "Error: %s\n", error.what());
    }
  } catch (...) {
    try {
      Application().ShowException(std::string("Unknown error"));
    } catch (...) {
      std::fprintf(stderr, "Unknown error\n");
    }
  }
}

// False means that ACall destroyed AOwner. A caller that passed itself must then return at once
// without reading a member.
bool GuardedAlive(QObject* AOwner, const std::function<void()>& ACall) {
  QPointer<QObject> owner(AOwner);
  Guarded(ACall);
  return !owner.isNull();
}

// ---- TControlBinding -----------------------------------------------------------------------------

TControlBinding::TControlBinding(TFormBinding& AForm, TControl& AModel, QWidget* AWidget)
    : FForm(AForm), FModel(&AModel), FWidget(AWidget) {
  // The style sheet made in SyncColor selects the widget by this name.
  FWidget->setObjectName(QString::fromStdString(AModel.Name()));
  FWidget->setProperty(kBindingProperty, QVariant::fromValue(static_cast<void*>(this)));
  FModel->AttachView(this);
  FListener = FModel->AddListener([this](TComponent&, const TChange& AChange) {
    if (AChange.Kind == TChangeKind::Destroyed) {
      // The model is half gone already (its own members are destroyed): nothing may read it now.
      FModel = nullptr;
      // The listener goes with the model, so there is nothing left to remove; the destructor skips
      // that step when FModel is null.
      FListener = 0;
      ModelGone();
      if (FWidget) FWidget->hide();
      return;
    }
    Sync(AChange);
  });
  WatchPointer(FWidget);
  // Also keeps the widget out of the tab order, since RestackChildren passes over NoFocus widgets.
  if (!AModel.IsWindowed()) FWidget->setFocusPolicy(Qt::NoFocus);
}

TControlBinding::~TControlBinding() {
  if (FModel) {
    FModel->RemoveListener(FListener);
    // Another binding may have attached itself as the view since; that one is left in place.
    if (FModel->View() == this) FModel->AttachView(nullptr);
  }
  // Otherwise Of would return a dangling pointer for a widget that outlives its binding.
  if (FWidget) FWidget->setProperty(kBindingProperty, QVariant());
}

// Walks up the parents, so a widget inside a composite control leads to that control's binding.
// Null when nothing up to the top window has one.
TControlBinding* TControlBinding::Of(const QWidget* AWidget) {
  for (const QWidget* w = AWidget; w; w = w->parentWidget()) {
    QVariant value = w->property(kBindingProperty);
    if (value.isValid()) return static_cast<TControlBinding*>(value.value<void*>());
  }
  return nullptr;
}

// Tracking delivers moves while no button is held. Without WA_NoMousePropagation a mouse event the
// widget ignores would go on to the parent widget, whose binding would report it a second time for
// the parent control.
void TControlBinding::WatchPointer(QWidget* AWidget) {
  AWidget->setMouseTracking(true);
  AWidget->setAttribute(Qt::WA_NoMousePropagation);
  AWidget->setAttribute(Qt::WA_Hover);
  AWidget->installEventFilter(this);
}

// False lets the widget handle the event as usual. True ends it here: after a popup menu was
// shown, or when a handler destroyed this binding, so that nothing more is done with the event.
bool TControlBinding::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (!FModel || !FWidget) return false;
  auto* watched = qobject_cast<QWidget*>(AWatched);
  // An inner widget reports positions in its own coordinates; the model expects those of the
  // control's outer widget.
  auto local = [&](const QPointF& APosition) {
    QPoint p = APosition.toPoint();
    return watched && watched != FWidget ? watched->mapTo(FWidget, p) : p;
  };
  switch (AEvent->type()) {
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      QPoint p = local(e->position());
      GuardedAlive(this, [&] { if (FModel) FModel->UserMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      TMouseButton button;
      if (!ButtonOf(e->button(), button)) break;
      QPoint p = local(e->position());
      TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
      // The model hears the double click first and then a mouse down marked ssDouble: a plain left
      // double click arrives as UserDblClick, then UserMouseDown with ssLeft | ssDouble. The first
      // handler may end the model or this binding, hence the test between the two.
      if (AEvent->type() == QEvent::MouseButtonDblClick) {
        if (!GuardedAlive(this, [&] { if (FModel) FModel->UserDblClick(); })) return true;
        shift |= ssDouble;
      }
      if (!GuardedAlive(this, [&] { if (FModel) FModel->UserMouseDown(button, shift, p.x(), p.y()); })) return true;
      if (button == mbLeft) FPressedInside = true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      TMouseButton button;
      if (!ButtonOf(e->button(), button)) break;
      QPoint p = local(e->position());
      if (!GuardedAlive(this, [&] {
            if (FModel) FModel->UserMouseUp(button, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
          }))
        return true;
      // A click needs both halves: the left button pressed on this control and released within its
      // rectangle. Pressing, dragging out and letting go outside gives a mouse up but no click.
      bool click = button == mbLeft && FPressedInside && FWidget && FWidget->rect().contains(p);
      // Reset before UserClick, whose handler may run for long or destroy this binding.
      if (button == mbLeft) FPressedInside = false;
      if (click && ClicksFromPointer()) Guarded([&] { if (FModel) FModel->UserClick(); });
      break;
    }
    case QEvent::ContextMenu:
      // Without a menu, or while the control takes no input, the event stays with the widget.
      if (TPopupMenu* menu = FModel->PopupMenu(); menu && FModel->AcceptsUserInput()) {
        QPoint global = static_cast<QContextMenuEvent*>(AEvent)->globalPos();
        Guarded([&] { menu->Popup(global.x(), global.y()); });
        return true;
      }
      break;
    case QEvent::Enter:
      // Enter and Leave of inner widgets are passed over; the model hears of the control as a
      // whole.
      if (watched == FWidget) Guarded([&] { if (FModel) FModel->UserMouseEnter(); });
      break;
    case QEvent::Leave:
      if (watched == FWidget) Guarded([&] { if (FModel) FModel->UserMouseLeave(); });
      break;
    default: break;
  }
  return false;
}

// BindChildren calls this once the control's own children are bound. Visibility comes last, so
// that the widget has its place and look before it shows.
void TControlBinding::SyncAll() {
  if (const std::optional<QFont>& font = FForm.Font(); font && FWidget) FWidget->setFont(*font);
  SyncGeometry();
  SyncEnabled();
  SyncHint();
  SyncColor();
  SyncVisible();
}

void TControlBinding::Sync(const TChange& AChange) {
  if (!FModel || !FWidget) return;
  switch (AChange.Kind) {
    case TChangeKind::Bounds:
      SyncGeometry();
      // A move can carry the control into or out of its parent's area, which decides whether it is
      // shown.
      SyncVisible();
      // The children's off-screen test depends on this control's size.
      if (auto* container = dynamic_cast<TWinControl*>(FModel))
        for (TControl* child : container->Controls())
          if (TControlBinding* binding = FForm.BindingOf(child)) binding->SyncVisible();
      break;
    case TChangeKind::Visible: SyncVisible(); break;
    case TChangeKind::Enabled: SyncEnabled(); break;
    case TChangeKind::Hint: SyncHint(); break;
    case TChangeKind::Appearance: SyncColor(); break;
    // Three cases: a bound parent takes the widget into its client widget, the form takes it into
    // its client area, and without a parent in this form the widget is hidden. Qt's setParent
    // hides a widget, so visibility has to be synced after it.
    case TChangeKind::Parent:
      if (TControlBinding* parent = FForm.BindingOf(FModel->Parent())) {
        FWidget->setParent(parent->ClientWidget());
        SyncGeometry();
        SyncVisible();
        FForm.RestackChildren(*FModel->Parent());
      } else if (FModel->Parent() == FForm.Form()) {
        FWidget->setParent(FForm.ClientArea());
        SyncGeometry();
        SyncVisible();
        FForm.RestackChildren(*FModel->Parent());
      } else {
        FWidget->hide();
      }
      break;
    // RestackChildren rebuilds both orders, so it serves both changes.
    case TChangeKind::ZOrder:
    case TChangeKind::TabOrder:
      if (FModel->Parent()) FForm.RestackChildren(*FModel->Parent());
      break;
    case TChangeKind::Focus:
      // The hasFocus test leaves a widget alone that has the focus already, so a focus change that
      // began in Qt is not sent back to it.
      if (FWidget->isVisible() && FWidget->focusPolicy() != Qt::NoFocus && !FWidget->hasFocus())
        FWidget->setFocus(Qt::OtherFocusReason);
      break;
    case TChangeKind::Repaint: FWidget->update(); break;
    default: break;
  }
}

void TControlBinding::SyncGeometry() {
  if (!FModel || !FWidget) return;
  if (FModel->Kind() == TControlKind::TabSheet) return;  // placed by its page control
  FWidget->setGeometry(FModel->Left(), FModel->Top(), FModel->Width(), FModel->Height());
}

// Shows the widget only when the model is visible and the control overlaps its parent's client
// area. In a 200 by 100 parent, a control at Left 190 and 40 wide is shown, one at Left 250 is
// hidden.
void TControlBinding::SyncVisible() {
  if (!FModel || !FWidget) return;
  if (FModel->Kind() == TControlKind::TabSheet) return;  // shown as a tab of its page control
  bool show = FModel->Visible();
  QSize client = ClientSizeOf(FModel->Parent());
  if (show && client.isValid() && !client.isEmpty()) {
    // A size of zero counts as 1, since an empty rectangle intersects nothing; a control of no
    // width inside the parent therefore still passes.
    QRect rect(FModel->Left(), FModel->Top(), std::max(FModel->Width(), 1), std::max(FModel->Height(), 1));
    show = rect.intersects(QRect(QPoint(0, 0), client));
  }
  FWidget->setVisible(show);
}

void TControlBinding::SyncEnabled() {
  if (FModel && FWidget) FWidget->setEnabled(FModel->Enabled());
}

void TControlBinding::SyncHint() {
  if (!FModel || !FWidget) return;
  // An empty tool tip removes the one set before.
  FWidget->setToolTip(FModel->ShowHint() ? QString::fromStdString(FModel->Hint()) : QString());
}

void TControlBinding::SyncColor() {
  if (!FModel || !FWidget) return;
  if (std::optional<TColor> colour = FModel->Color()) {
    // A plain QWidget paints a style sheet background only with this attribute.
    FWidget->setAttribute(Qt::WA_StyledBackground);
    // The "#name" selector keeps the colour from spreading to child widgets. The value is read as
    // 0xRRGGBB: 0xFF0000 becomes "#ff0000".
    FWidget->setStyleSheet(QString("#%1 { background-color: %2; }")
                               .arg(FWidget->objectName(), QColor::fromRgb(static_cast<QRgb>(*colour)).name()));
  } else {
    FWidget->setStyleSheet(QString());
  }
}

// internalWinId() does not create a native window, as winId() would; the result is 0 while the
// widget has none of its own.
std::uintptr_t TControlBinding::NativeHandle() {
  if (!FWidget) return 0;
  return static_cast<std::uintptr_t>(FWidget->internalWinId());
}

// Without a widget the point comes back unchanged.
TPoint TControlBinding::ClientToScreen(TPoint APoint) {
  if (!FWidget) return APoint;
  QPoint global = FWidget->mapToGlobal(QPoint(APoint.X, APoint.Y));
  return TPoint{global.x(), global.y()};
}

// ---- the form's window ---------------------------------------------------------------------------

class TFormWindow : public QWidget {
public:
  // A top-level window without a Qt parent: TFormBinding's destructor deletes it.
  explicit TFormWindow(TFormBinding& ABinding) : QWidget(nullptr), FBinding(ABinding) {}

protected:
  // An ignored close leaves the window open; when the model agrees to close, the window goes
  // through its Visible change.
  void closeEvent(QCloseEvent* AEvent) override {
    bool accept = false;
    FBinding.WindowClosed(accept);
    if (accept)
      AEvent->accept();
    else
      AEvent->ignore();
  }
  void moveEvent(QMoveEvent* AEvent) override {
    QWidget::moveEvent(AEvent);
    FBinding.WindowMoved();
  }
  void resizeEvent(QResizeEvent* AEvent) override {
    QWidget::resizeEvent(AEvent);
    FBinding.LayOutCaptionBar();
  }
  // Enter presses the form's default button, Esc its cancel button (when the focused widget leaves
  // the key alone).
  void keyPressEvent(QKeyEvent* AEvent) override {
    bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    bool escape = AEvent->key() == Qt::Key_Escape;
    // When no button takes the key, or a modifier is held, the key goes on to QWidget.
    if ((enter || escape) && AEvent->modifiers() == Qt::NoModifier && FBinding.PressDialogButton(enter)) {
      AEvent->accept();
      return;
    }
    QWidget::keyPressEvent(AEvent);
  }

private:
  TFormBinding& FBinding;
};

// ---- TFormBinding --------------------------------------------------------------------------------

TFormBinding::TFormBinding(TQtHost& AHost, TFormModel& AForm) : FHost(AHost), FForm(&AForm) {
  // The order below matters: the skin form is looked up first, because window flags, client offset
  // and window size depend on it, and the client area must exist before controls are bound into
  // it.
  FWindow = new TFormWindow(*this);
  FWindow->setObjectName(QString::fromStdString(AForm.Name()));
  FWindow->setProperty("skinRole", "form");
  FWindow->setAttribute(Qt::WA_StyledBackground);
  FWindow->setWindowTitle(QString::fromStdString(AForm.Caption()));
  if (const QPixmap icon = LoadPicture(Application().Icon()); !icon.isNull()) FWindow->setWindowIcon(QIcon(icon));
  // With several TSkinForm components the last one is used.
  for (TComponent* component : AForm.Components())
    if (auto* skinForm = dynamic_cast<TSkinForm*>(component)) FSkinForm = skinForm;
  if (FSkinForm) {
    // The skin draws the frame: a caption bar of its own over the client area, inside a border.
    FWindow->setProperty("skinRole", "skinframe");
    FCaptionBar = new TSkinCaptionBar(FWindow);
    FCaptionBar->SetTitle(QString::fromStdString(AForm.Caption()));
    FCaptionBar->OnButton = [this](TSkinCaptionButtons AButton) { CaptionButtonClicked(AButton); };
    FClient = new QWidget(FWindow);
    FClient->setObjectName("skinClient");
    // The skin form is a component of its own and can be destroyed before the form, so it is
    // watched separately. Once FSkinForm is null, SyncSkinFrame does nothing.
    FSkinFormListener = FSkinForm->AddListener([this](TComponent&, const TChange& AChange) {
      if (AChange.Kind == TChangeKind::Destroyed) {
        FSkinForm = nullptr;
        FSkinFormListener = 0;
        return;
      }
      SyncSkinFrame();
    });
  }
  // With neither name nor height set, FFont stays empty and SyncAll leaves the widgets' fonts
  // alone.
  if (QFont font = QApplication::font(); !AForm.Font().Name.empty() || AForm.Font().Height != 0) {
    // The form's font for its controls: its family first, the application's after it for the glyphs it
    // lacks (Chinese). Each control's widget gets it (the style sheets keep fonts from passing down).
    if (!AForm.Font().Name.empty())
      font.setFamilies({QString::fromStdString(AForm.Font().Name), QApplication::font().family()});
    // The sign of Height is dropped: -12 and 12 both give 12 pixels.
    if (AForm.Font().Height != 0) font.setPixelSize(std::abs(AForm.Font().Height));
    FFont = font;
  }
  ApplyWindowFlags();
  FWindow->resize(WindowSize());
  SyncSkinFrame();
  BindChildren(AForm, ClientArea());
  BindComponents();
  // Added after the controls are bound; the enabled and visible states the form already has are
  // therefore applied by hand below.
  FListener = AForm.AddListener([this](TComponent&, const TChange& AChange) {
    if (AChange.Kind == TChangeKind::Destroyed) {
      FForm = nullptr;
      FListener = 0;
      if (FWindow) FWindow->hide();
      return;
    }
    SyncForm(AChange);
  });
  FWindow->setEnabled(AForm.Enabled());
  if (AForm.Visible()) SyncForm(TChange{TChangeKind::Visible});
}

// A model destroyed earlier has set its pointer to null, so listeners are removed only from models
// that still exist.
TFormBinding::~TFormBinding() {
  if (FForm) FForm->RemoveListener(FListener);
  if (FSkinForm) FSkinForm->RemoveListener(FSkinFormListener);
  FComponents.clear();
  FByControl.clear();
  FControls.clear();  // the bindings go before the widgets they watch
  delete FWindow.data();
}

TControlBinding* TFormBinding::BindingOf(const TControl* AControl) const {
  auto it = FByControl.find(AControl);
  return it == FByControl.end() ? nullptr : it->second;
}

// The form has no TControlBinding; its widget is the window itself.
QWidget* TFormBinding::WidgetOf(const TControl* AControl) const {
  if (AControl == FForm) return FWindow;
  TControlBinding* binding = BindingOf(AControl);
  return binding ? binding->Widget() : nullptr;
}

// Depth first: a child enters FByControl before its own children are bound, so they can find it,
// and it is synced after them. Stacking and tab order come last, when the widgets of all siblings
// exist.
void TFormBinding::BindChildren(TWinControl& AParent, QWidget* AParentWidget) {
  for (TControl* child : AParent.Controls()) {
    std::unique_ptr<TControlBinding> binding = CreateBinding(*child, AParentWidget);
    // A control that gets no binding is left out together with its children.
    if (!binding) continue;
    TControlBinding* raw = binding.get();
    FByControl[child] = raw;
    FControls.push_back(std::move(binding));
    if (auto* container = dynamic_cast<TWinControl*>(child)) BindChildren(*container, raw->ClientWidget());
    raw->SyncAll();
  }
  RestackChildren(AParent);
}

std::unique_ptr<TControlBinding> TFormBinding::CreateBinding(TControl& AControl, QWidget* AParentWidget) {
  return CreateControlBinding(*this, AControl, AParentWidget);
}

void TFormBinding::BindComponents() {
  for (TComponent* component : FForm->Components())
    if (std::unique_ptr<QObject> binding = CreateComponentBinding(*this, *component))
      FComponents.push_back(std::move(binding));
}

void TFormBinding::RestackChildren(TWinControl& AParent) {
  QWidget* previous = nullptr;
  // Raising the widgets in list order leaves the last one on top.
  for (TControl* child : AParent.Controls())
    if (QWidget* widget = WidgetOf(child)) widget->raise();
  // Links neighbours in pairs: A, B, C give setTabOrder(A, B) and setTabOrder(B, C). If B takes no
  // focus, A is linked straight to C.
  for (TControl* child : AParent.TabList()) {
    QWidget* widget = WidgetOf(child);
    if (!widget || widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

// Where the client area begins inside the window. The model's Left and Top mean the client area,
// so the window stands at Left and Top minus this offset; with a skin that is 1 pixel left and 1 +
// kHeight above.
QPoint TFormBinding::ClientOffset() const {
  return FSkinForm ? QPoint(kSkinFrameBorder, kSkinFrameBorder + TSkinCaptionBar::kHeight) : QPoint(0, 0);
}

// Client size plus the skin's frame. A skinned form of 300 by 200 needs 302 by 202 + kHeight,
// rolled up 302 by 2 + kHeight; without a skin it stays 300 by 200. Width and height are taken as
// at least 1.
QSize TFormBinding::WindowSize() const {
  QSize client(std::max(FForm ? FForm->Width() : 0, 1), std::max(FForm ? FForm->Height() : 0, 1));
  if (!FSkinForm) return client;
  if (FSkinForm->RolledUp()) client.setHeight(0);
  return client + QSize(2 * kSkinFrameBorder, 2 * kSkinFrameBorder + TSkinCaptionBar::kHeight);
}

void TFormBinding::SyncSkinFrame() {
  if (!FSkinForm || !FForm || !FWindow || !FCaptionBar || !FClient) return;
  FCaptionBar->SetButtons(FSkinForm->CaptionButtons());
  FCaptionBar->SetRolledUp(FSkinForm->RolledUp());
  LayOutCaptionBar();
  const QPoint client = ClientOffset();
  // A rolled-up client area keeps its full size and is merely hidden, so its controls need no new
  // layout when it opens again.
  FClient->setGeometry(client.x(), client.y(), std::max(FForm->Width(), 1), std::max(FForm->Height(), 1));
  FClient->setVisible(!FSkinForm->RolledUp());
  if (FMaximized) return;  // the size comes back with the restore
  FWindow->setFixedSize(WindowSize());
}

// Also runs from the window's resize event, so the bar follows a size the window system chose.
void TFormBinding::LayOutCaptionBar() {
  if (!FCaptionBar || !FWindow) return;
  // Across the window, also a maximised one.
  FCaptionBar->setGeometry(kSkinFrameBorder, kSkinFrameBorder, std::max(FWindow->width() - 2 * kSkinFrameBorder, 1),
                           TSkinCaptionBar::kHeight);
}

void TFormBinding::CaptionButtonClicked(TSkinCaptionButtons AButton) {
  if (!FForm || !FWindow) return;
  switch (AButton) {
    case sbRollUp:
      Guarded([this] { if (FSkinForm) FSkinForm->UserRollUp(); });
      break;
    case sbMinimize: FWindow->showMinimized(); break;
    case sbMaximize:
      // The skinned frame of a fixed-size form maximises too: the window takes the screen's work area,
      // the controls keep their places.
      FMaximized = !FMaximized;
      if (FMaximized) {
        // FMaximized is true by now, so WindowMoved does not write the maximised place into the
        // model.
        FNormalPlace = FWindow->pos();
        // SyncSkinFrame fixed the window's size; without lifting both limits it could not grow to
        // the work area.
        FWindow->setMinimumSize(0, 0);
        FWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        FWindow->showMaximized();
      } else {
        FWindow->showNormal();
        // FMaximized is false again, so this call gives back the fixed size before the window
        // returns to its old place.
        SyncSkinFrame();
        FWindow->move(FNormalPlace);
      }
      if (FCaptionBar) FCaptionBar->SetMaximized(FMaximized);
      break;
    // Buttons without a case of their own close the form, by way of the model.
    default:
      Guarded([this] { if (FForm) FForm->UserClose(); });
      break;
  }
}

void TFormBinding::ApplyWindowFlags() {
  if (!FForm || !FWindow) return;
  // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets just the
  // buttons added below.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  TBorderStyle border = FForm->BorderStyle();
  if (FSkinForm) {
    flags |= Qt::FramelessWindowHint;  // the skin's caption bar and border stand in for the system's
  } else if (border == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (border == bsToolWindow) flags |= Qt::Tool;
    if (FForm->BorderIcons() & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A dialog gets no minimise button, and a maximise button needs a sizeable border: bsDialog
    // with all three icons set ends up with system menu and close button.
    if ((FForm->BorderIcons() & biMinimize) && border != bsDialog) flags |= Qt::WindowMinimizeButtonHint;
    if ((FForm->BorderIcons() & biMaximize) && border == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (FForm->FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  // The exclusive or leaves the bits that differ, so this holds when the stay-on-top bit is the
  // sole difference. windowHandle() is null until the native window exists.
  if ((FWindow->windowFlags() ^ flags) == Qt::WindowStaysOnTopHint && FWindow->windowHandle()) {
    // Only the stay-on-top hint changes: the window system is told about the window as it is. New
    // widget flags would hide the window and show it again, with the native child windows another
    // library draws into (the player's screen).
    FWindow->overrideWindowFlags(flags);
    FWindow->windowHandle()->setFlags(flags);
    return;
  }
  bool visible = FWindow->isVisible();
  FWindow->setWindowFlags(flags);
  QSize size = WindowSize();
  // Sizeable windows lose the limits an earlier border style may have set; other windows, and
  // skinned ones, are held at the model's size.
  if (border == bsSizeable && !FSkinForm) {
    FWindow->setMinimumSize(0, 0);
    FWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    FWindow->setFixedSize(size);
  }
  if (visible) FWindow->show();  // changing the flags hides a window
}

void TFormBinding::SyncForm(const TChange& AChange) {
  if (!FForm || !FWindow) return;
  switch (AChange.Kind) {
    case TChangeKind::Caption:
      FWindow->setWindowTitle(QString::fromStdString(FForm->Caption()));
      if (FCaptionBar) FCaptionBar->SetTitle(QString::fromStdString(FForm->Caption()));
      break;
    case TChangeKind::Bounds: {
      if (FSkinForm) {
        SyncSkinFrame();  // sizes the window too
      } else {
        QSize size = WindowSize();
        if (FForm->BorderStyle() != bsSizeable) FWindow->setFixedSize(size);
        if (FWindow->size() != size) FWindow->resize(size);
      }
      QPoint at = QPoint(FForm->Left(), FForm->Top()) - ClientOffset();
      // Before the first show PlaceOnShow has yet to choose the place, and a maximised window
      // keeps its own. The comparison ends the round trip when the new bounds came from
      // WindowMoved.
      if (FPlaced && !FMaximized && FWindow->geometry().topLeft() != at) FWindow->move(at);
      // The form's size decides which of its direct children lie off-screen.
      for (TControl* child : FForm->Controls())
        if (TControlBinding* binding = BindingOf(child)) binding->Sync(TChange{TChangeKind::Visible});
      break;
    }
    case TChangeKind::Visible:
      if (FForm->Visible()) {
        // Set while the window is still hidden, because Qt applies a new modality at the next
        // show.
        FWindow->setWindowModality(FForm->Modal() ? Qt::ApplicationModal : Qt::NonModal);
        PlaceOnShow();
        FWindow->show();
        FWindow->raise();
        FWindow->activateWindow();
      } else {
        FWindow->hide();
        FWindow->setWindowModality(Qt::NonModal);
      }
      break;
    case TChangeKind::Enabled: FWindow->setEnabled(FForm->Enabled()); break;
    case TChangeKind::Appearance: ApplyWindowFlags(); break;
    case TChangeKind::Repaint: FWindow->update(); break;
    default: break;
  }
}

// Runs at every show, so a centred form is centred again each time. While area stays null, the
// model's own Left and Top are used.
void TFormBinding::PlaceOnShow() {
  if (!FForm || !FWindow) return;
  QSize size = WindowSize();
  QRect area;
  switch (FForm->Position()) {
    case poDesigned: break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      // Both positions centre on the main form's window. When there is none, it is hidden or it is
      // this form, area stays null and the screen case below takes over.
      if (TFormModel* main = Application().MainForm(); main && main != FForm)
        if (TFormBinding* binding = FHost.BindingOf(main); binding && binding->Window()->isVisible())
          area = binding->Window()->geometry();
      [[fallthrough]];
    case poScreenCenter:
    case poDesktopCenter:
      if (area.isNull())
        if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
      break;
  }
  QPoint at = QPoint(FForm->Left(), FForm->Top()) - ClientOffset();
  // For an area of 1000 by 800 at the origin, center() is (499, 399), so a 300 by 200 window goes
  // to (349, 299).
  if (!area.isNull()) at = area.center() - QPoint(size.width() / 2, size.height() / 2);
  // From here on Bounds changes may move the window, and moves of the visible window are written
  // to the model.
  FPlaced = true;
  FWindow->move(at);
  const QPoint client = at + ClientOffset();
  // The model learns the place chosen for it. The Bounds change this causes finds the window there
  // already.
  if (client != QPoint(FForm->Left(), FForm->Top()))
    FForm->SetBounds(client.x(), client.y(), FForm->Width(), FForm->Height());
}

// With the model gone nothing is left to decide, so the close is accepted. Otherwise it is
// refused, whatever UserClose does.
void TFormBinding::WindowClosed(bool& AAccept) {
  AAccept = false;
  if (!FForm) {
    AAccept = true;
    return;
  }
  Guarded([this] { FForm->UserClose(); });
  // The model decides: a closed form hides its window through its Visible change.
}

// Presses the first button in component order that has the wanted role and accepts input. False
// tells the window that the key is still unused.
bool TFormBinding::PressDialogButton(bool ADefault) {
  if (!FForm) return false;
  for (TComponent* component : FForm->Components()) {
    auto* button = dynamic_cast<TButton*>(component);
    if (!button || !(ADefault ? button->Default : button->Cancel) || !button->AcceptsUserInput()) continue;
    Guarded([button] { button->UserClick(); });
    return true;
  }
  return false;
}

void TFormBinding::WindowMoved() {
  // Moves before the first placement or while hidden do not reflect a place the user chose, so the
  // model is not told.
  if (!FForm || !FWindow || !FPlaced || !FWindow->isVisible()) return;
  if (FMaximized) return;
  // The reverse of the sum in SyncForm: a skinned window at (100, 50) gives Left 101 and Top 51 +
  // kHeight.
  const QPoint at = FWindow->geometry().topLeft() + ClientOffset();
  if (at != QPoint(FForm->Left(), FForm->Top())) FForm->SetBounds(at.x(), at.y(), FForm->Width(), FForm->Height());
}

// Blocks in a nested event loop until the modal result or visibility changes or the form is
// destroyed. It does not show the form: one that is hidden or has a result already makes it return
// at once.
void TFormBinding::RunModal() {
  if (!FForm || !FWindow) return;
  QEventLoop loop;
  bool formGone = false;
  // The listener refers to locals of this call, so it must be removed before the method returns.
  int listener = FForm->AddListener([&](TComponent&, const TChange& AChange) {
    if (AChange.Kind == TChangeKind::Destroyed) formGone = true;
    if (AChange.Kind == TChangeKind::ModalResult || AChange.Kind == TChangeKind::Visible ||
        AChange.Kind == TChangeKind::Destroyed)
      loop.quit();
  });
  if (FForm->Visible() && FForm->ModalResult() == mrNone) loop.exec(QEventLoop::DialogExec);
  // formGone is tested first: a destroyed form has no listener left to remove.
  if (!formGone && FForm) FForm->RemoveListener(listener);
}

}  // namespace gui::qt
