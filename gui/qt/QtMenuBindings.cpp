// Bindings of the menus (main menu bar, pop-up menus), the picture menu and the skin data.
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QHideEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <list>

#include "gui/model/Menus.h"
#include "gui/model/Skins.h"
#include "gui/qt/QtControlBindings.h"
#include "gui/qt/QtHost.h"
#include "gui/qt/QtPictures.h"

namespace gui::qt::detail {

namespace {

QString Q(const std::string& AText) { return QString::fromStdString(AText); }

// The Qt actions of a menu tree: the children of a root item go into a menu bar or a menu, each item
// with children becomes a sub-menu. Every action follows its item; a change of the tree's shape
// rebuilds the whole (later, so that an item being destroyed is never touched).
class TMenuActions : public QObject {
public:
  TMenuActions(TMenuItem& ARoot, QWidget* ATarget, const TImageList* AImages, QObject* AParent)
      : QObject(AParent), FRoot(&ARoot), FTarget(ATarget), FImages(AImages) {
    FRootListener = ARoot.AddListener([this](TComponent&, const TChange& AChange) {
      if (AChange.Kind == TChangeKind::Destroyed) {
        FRoot = nullptr;
        FRootListener = 0;
        ScheduleRebuild();
      } else if (AChange.Kind == TChangeKind::Items) {
        ScheduleRebuild();
      }
    });
    Build();
  }

  ~TMenuActions() override {
    Clear();
    if (FRoot) FRoot->RemoveListener(FRootListener);
  }

  // True while an item's click runs (it may be inside a dialog's event loop).
  bool Clicking() const { return FClicking > 0; }
  // Runs after each click that left this object alive.
  std::function<void()> AfterClick;

private:
  struct TEntry {
    TMenuItem* Item;
    QPointer<QAction> Action;
    int Listener = 0;
  };

  void ScheduleRebuild() {
    if (FRebuildPending) return;
    FRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
      FRebuildPending = false;
      // Never under a click in progress: its menu and action are still on the call stack.
      if (Clicking())
        FRebuildAfterClick = true;
      else
        Build();
    });
  }

  void Build() {
    Clear();
    if (FRoot && FTarget) Fill(*FRoot, FTarget);
  }

  void Clear() {
    for (TEntry& entry : FEntries)
      if (entry.Item) entry.Item->RemoveListener(entry.Listener);
    FEntries.clear();
    if (auto* bar = qobject_cast<QMenuBar*>(FTarget))
      bar->clear();
    else if (auto* menu = qobject_cast<QMenu*>(FTarget))
      menu->clear();
    for (QPointer<QMenu>& sub : FSubMenus) delete sub.data();
    FSubMenus.clear();
  }

  void Fill(TMenuItem& AParent, QWidget* ATarget) {
    for (TMenuItem* item : AParent.Items()) {
      QAction* action = nullptr;
      if (item->IsLine()) {
        action = new QAction(ATarget);
        action->setSeparator(true);
        ATarget->addAction(action);
      } else if (item->Count() > 0) {
        auto* sub = new QMenu(Q(item->Caption()), ATarget);
        FSubMenus.emplace_back(sub);
        action = sub->menuAction();
        ATarget->addAction(action);
        Fill(*item, sub);
      } else {
        action = new QAction(Q(item->Caption()), ATarget);
        ATarget->addAction(action);
        QObject::connect(action, &QAction::triggered, this, [this, item] { Click(item); });
      }
      FEntries.push_back(TEntry{item, action});
      TEntry& entry = FEntries.back();
      entry.Listener = item->AddListener([this, &entry](TComponent&, const TChange& AChange) {
        if (AChange.Kind == TChangeKind::Destroyed) {
          entry.Item = nullptr;
          ScheduleRebuild();
        } else if (AChange.Kind == TChangeKind::Items) {
          ScheduleRebuild();
        } else {
          SyncAction(entry);
        }
      });
      SyncAction(entry);
    }
  }

  // The user picked AItem. The click may open a dialog whose event loop runs while the menu's own
  // event handling is still on the call stack: this object may be destroyed meanwhile (its owner goes),
  // and is then not touched again; rebuilding waits until the click is over.
  void Click(TMenuItem* AItem) {
    ++FClicking;
    if (!GuardedAlive(this, [&] { if (Alive(AItem)) AItem->UserClick(); })) return;
    --FClicking;
    SyncAll();  // Qt toggles checkable actions itself; the items decide
    if (Clicking()) return;
    if (FRebuildAfterClick) {
      FRebuildAfterClick = false;
      ScheduleRebuild();
    }
    if (AfterClick) AfterClick();
  }

  bool Alive(const TMenuItem* AItem) const {
    for (const TEntry& entry : FEntries)
      if (entry.Item == AItem) return true;
    return false;
  }

  void SyncAll() {
    for (TEntry& entry : FEntries) SyncAction(entry);
  }

  void SyncAction(TEntry& AEntry) {
    TMenuItem* item = AEntry.Item;
    QAction* action = AEntry.Action;
    if (!item || !action) return;
    action->setVisible(item->Visible());
    action->setEnabled(item->Enabled());
    if (item->IsLine()) return;
    action->setText(Q(item->Caption()));
    bool checkable = item->RadioItem() || item->AutoCheck || item->Checked();
    action->setCheckable(checkable);
    if (checkable) action->setChecked(item->Checked());
    action->setShortcut(item->ShortCut().empty() ? QKeySequence() : QKeySequence::fromString(Q(item->ShortCut())));
    QPixmap picture = ListPicture(FImages, item->ImageIndex());
    action->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
  }

  TMenuItem* FRoot;
  int FRootListener = 0;
  QPointer<QWidget> FTarget;
  const TImageList* FImages;
  std::list<TEntry> FEntries;  // stable addresses: listeners keep references
  std::vector<QPointer<QMenu>> FSubMenus;
  bool FRebuildPending = false;
  bool FRebuildAfterClick = false;
  int FClicking = 0;
};

// ---- main menu bar -------------------------------------------------------------------------------

class TMainMenuBarBinding : public TControlBinding {
public:
  TMainMenuBarBinding(TFormBinding& AForm, TMainMenuBar& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QMenuBar(AParent)) {
    Widget()->setFocusPolicy(Qt::NoFocus);
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncMenu();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Items) SyncMenu();
  }

private:
  void SyncMenu() {
    delete FActions.data();
    auto* model = static_cast<TMainMenuBar*>(Model());
    if (!model || !model->MainMenu()) return;
    TMainMenu* menu = model->MainMenu();
    FActions = new TMenuActions(menu->Items(), Widget(), menu->Images(), this);
  }

  QPointer<TMenuActions> FActions;
};

// ---- pop-up menu ---------------------------------------------------------------------------------

class TPopupMenuBinding : public QObject {
public:
  TPopupMenuBinding(TFormBinding& AForm, TPopupMenu& AModel) : FForm(AForm), FModel(&AModel) {
    FListener = AModel.AddListener([this](TComponent&, const TChange& AChange) {
      if (AChange.Kind == TChangeKind::Destroyed) {
        FModel = nullptr;
        FListener = 0;
        Dispose();
      } else if (AChange.Kind == TChangeKind::Popup) {
        Show();
      }
    });
  }
  ~TPopupMenuBinding() override {
    if (FModel) FModel->RemoveListener(FListener);
    Dispose();
  }

private:
  void Dispose() {
    FDisposeAfterClick = false;
    FActions.reset();
    delete FMenu.data();
  }

  void Show() {
    Dispose();
    if (!FModel) return;
    auto* menu = new QMenu(FForm.Window());
    FMenu = menu;
    FActions = std::make_unique<TMenuActions>(FModel->Items(), menu, FModel->Images(), nullptr);
    // Disposed later: the menu hides before it triggers the picked action, and the action's click
    // may run a dialog's event loop; the menu goes once that click is over.
    auto disposeLater = [this, menu] {
      QTimer::singleShot(0, this, [this, menu] {
        if (FMenu != menu) return;
        if (FActions && FActions->Clicking())
          FDisposeAfterClick = true;
        else
          Dispose();
      });
    };
    FActions->AfterClick = [this, disposeLater] {
      if (!FDisposeAfterClick) return;
      FDisposeAfterClick = false;
      disposeLater();
    };
    QObject::connect(menu, &QMenu::aboutToHide, this, disposeLater);
    TPoint at = FModel->PopupPoint();
    menu->popup(QPoint(at.X, at.Y));
  }

  TFormBinding& FForm;
  TPopupMenu* FModel;
  int FListener = 0;
  QPointer<QMenu> FMenu;
  std::unique_ptr<TMenuActions> FActions;
  bool FDisposeAfterClick = false;
};

// ---- picture menu --------------------------------------------------------------------------------

// The open picture menu: a grid of picture buttons, the current item marked.
class TPictureMenuPopup : public QFrame {
public:
  TPictureMenuPopup(TImagesMenu& AModel, QWidget* AParent) : QFrame(AParent, Qt::Popup), FModel(&AModel) {
    setProperty("skinRole", "picturemenu");
    setAttribute(Qt::WA_StyledBackground);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int columns = std::max(AModel.ColumnsCount, 1);
    const TImageList* images = AModel.Images();
    for (int i = 0; i < AModel.Count(); ++i) {
      const TImagesMenuItem& item = AModel.Items()[static_cast<std::size_t>(i)];
      auto* button = new QToolButton(this);
      button->setObjectName(QString("item%1").arg(i));
      button->setText(Q(item.Caption));
      QPixmap picture = ListPicture(images, item.ImageIndex);
      if (!picture.isNull()) {
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      }
      button->setCheckable(true);
      button->setChecked(i == AModel.ItemIndex());
      button->setAutoRaise(true);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      if (AModel.ShowHints) button->setToolTip(Q(item.Hint.empty() ? item.Caption : item.Hint));
      QObject::connect(button, &QToolButton::clicked, this, [this, i] { Pick(i); });
      button->installEventFilter(this);
      grid->addWidget(button, i / columns, i % columns);
      FButtons.push_back(button);
    }
    FColumns = columns;
  }

  // Shows the menu below APoint, or above AOpenerTop (the top of the control that opened it) when
  // there is no room below, always inside the available area of the screen it opens on; the current
  // item takes the keyboard.
  void ShowAt(QPoint APoint, int AOpenerTop) {
    // Its size with the skin's fonts and paddings, before it is placed.
    ensurePolished();
    for (QToolButton* button : FButtons) button->ensurePolished();
    if (layout()) layout()->activate();
    adjustSize();
    Place(APoint, AOpenerTop);
    show();
    Place(APoint, AOpenerTop);  // shown, its size is final
    int current = FModel ? FModel->ItemIndex() : -1;
    FocusItem(current >= 0 ? current : 0);
  }

  // The model closed the menu: hide without telling it again.
  void CloseQuietly() {
    FDone = true;
    hide();
  }

protected:
  void hideEvent(QHideEvent* AEvent) override {
    QFrame::hideEvent(AEvent);
    if (!FDone) {
      FDone = true;
      TImagesMenu* model = FModel;
      Guarded([model] { if (model) model->UserCancel(); });
    }
    deleteLater();
  }

protected:
  void Place(QPoint APoint, int AOpenerTop) {
    QScreen* screen = QGuiApplication::screenAt(APoint);
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at = APoint;
    if (screen) {
      const QRect area = screen->availableGeometry();
      const QSize size = frameGeometry().size().expandedTo(this->size());
      if (at.y() + size.height() > area.bottom() + 1) {
        const int above = AOpenerTop - size.height();
        at.setY(above >= area.top() ? above : area.bottom() + 1 - size.height());
      }
      at.setY(std::max(at.y(), area.top()));
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    }
    move(at);
  }

  // The arrow keys move through the grid, Enter or Space picks the item that has the focus.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() != QEvent::KeyPress) return QFrame::eventFilter(AWatched, AEvent);
    auto it = std::find(FButtons.begin(), FButtons.end(), AWatched);
    if (it == FButtons.end()) return QFrame::eventFilter(AWatched, AEvent);
    const int index = static_cast<int>(it - FButtons.begin());
    switch (static_cast<QKeyEvent*>(AEvent)->key()) {
      case Qt::Key_Left: FocusItem(index - 1); return true;
      case Qt::Key_Right: FocusItem(index + 1); return true;
      case Qt::Key_Up: FocusItem(index - FColumns); return true;
      case Qt::Key_Down: FocusItem(index + FColumns); return true;
      case Qt::Key_Home: FocusItem(0); return true;
      case Qt::Key_End: FocusItem(static_cast<int>(FButtons.size()) - 1); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space: Pick(index); return true;
      default: return QFrame::eventFilter(AWatched, AEvent);
    }
  }

private:
  // Gives the focus to item AIndex when there is one.
  void FocusItem(int AIndex) {
    if (AIndex < 0 || AIndex >= static_cast<int>(FButtons.size())) return;
    FButtons[static_cast<std::size_t>(AIndex)]->setFocus(Qt::TabFocusReason);
  }

  void Pick(int AIndex) {
    FDone = true;
    hide();
    TImagesMenu* model = FModel;
    Guarded([model, AIndex] { if (model) model->UserPick(AIndex); });
  }

  TImagesMenu* FModel;
  std::vector<QToolButton*> FButtons;
  int FColumns = 1;
  bool FDone = false;
  friend class TImagesMenuBinding;
};

class TImagesMenuBinding : public QObject {
public:
  TImagesMenuBinding(TFormBinding& AForm, TImagesMenu& AModel) : FForm(AForm), FModel(&AModel) {
    FListener = AModel.AddListener([this](TComponent&, const TChange& AChange) {
      switch (AChange.Kind) {
        case TChangeKind::Destroyed:
          FModel = nullptr;
          FListener = 0;
          if (FPopup) {
            FPopup->FModel = nullptr;
            FPopup->CloseQuietly();
          }
          break;
        case TChangeKind::Popup: Show(); break;
        case TChangeKind::PopupClosed:
          if (FPopup) FPopup->CloseQuietly();
          break;
        default: break;
      }
    });
  }
  ~TImagesMenuBinding() override {
    if (FModel) FModel->RemoveListener(FListener);
    if (FPopup) {
      FPopup->FModel = nullptr;
      delete FPopup.data();
    }
  }

private:
  void Show() {
    if (!FModel) return;
    if (FPopup) FPopup->CloseQuietly();
    auto* popup = new TPictureMenuPopup(*FModel, FForm.Window());
    FPopup = popup;
    TPoint at = FModel->PopupPoint();
    popup->ShowAt(QPoint(at.X, at.Y), FModel->PopupOpenerTop());
  }

  TFormBinding& FForm;
  TImagesMenu* FModel;
  int FListener = 0;
  QPointer<TPictureMenuPopup> FPopup;
};

// ---- skin data -----------------------------------------------------------------------------------

class TSkinDataBinding : public QObject {
public:
  TSkinDataBinding(TFormBinding& AForm, TSkinData& AModel) : FForm(AForm), FModel(&AModel) {
    FListener = AModel.AddListener([this](TComponent&, const TChange& AChange) {
      if (AChange.Kind == TChangeKind::Destroyed) {
        FModel = nullptr;
        FListener = 0;
      } else if (AChange.Kind == TChangeKind::Skin && FModel) {
        FForm.Host().ApplySkin(FModel->SkinIndex());
      }
    });
    FForm.Host().ApplySkin(AModel.SkinIndex());
  }
  ~TSkinDataBinding() override {
    if (FModel) FModel->RemoveListener(FListener);
  }

private:
  TFormBinding& FForm;
  TSkinData* FModel;
  int FListener = 0;
};

}  // namespace

std::unique_ptr<TControlBinding> BindMainMenuBar(TFormBinding& AForm, TMainMenuBar& AModel, QWidget* AParent) {
  return std::make_unique<TMainMenuBarBinding>(AForm, AModel, AParent);
}

std::unique_ptr<QObject> BindPopupMenu(TFormBinding& AForm, TPopupMenu& AModel) {
  return std::make_unique<TPopupMenuBinding>(AForm, AModel);
}

std::unique_ptr<QObject> BindImagesMenu(TFormBinding& AForm, TImagesMenu& AModel) {
  return std::make_unique<TImagesMenuBinding>(AForm, AModel);
}

std::unique_ptr<QObject> BindSkinData(TFormBinding& AForm, TSkinData& AModel) {
  return std::make_unique<TSkinDataBinding>(AForm, AModel);
}

}  // namespace gui::qt::detail
