// Bindings of the simple control kinds, and the factories.
#include "gui/qt/QtControlBindings.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/model/Buttons.h"
#include "gui/model/ComboBoxes.h"
#include "gui/model/Containers.h"
#include "gui/model/ListView.h"
#include "gui/model/Menus.h"
#include "gui/model/Skins.h"
#include "gui/model/Sliders.h"
#include "gui/model/TextControls.h"
#include "gui/qt/QtNativePanel.h"
#include "gui/qt/QtPictures.h"

namespace gui::qt {

namespace {

// Connects model controls to Qt widgets in both directions. CreateControlBinding picks a binding
// by the control's kind and gives it a new widget; SyncAll then copies the model's whole state
// into that widget, while Sync copies only what a TChange touches. User input travels the other
// way: a Qt signal calls a model method such as UserClick or UserSetText inside Guarded or
// GuardedAlive, and several bindings then copy the model back, because it has the last word on its
// state. An FSyncing flag or a QSignalBlocker keeps writes made by the binding from being taken
// for user input.
QString Q(const std::string& AText) { return QString::fromStdString(AText); }

// ---- panels --------------------------------------------------------------------------------------

class TPanelBinding : public TControlBinding {
public:
  TPanelBinding(TFormBinding& AForm, TPanel& AModel, QWidget* AWidget) : TControlBinding(AForm, AModel, AWidget) {
    // The attribute has the widget draw a style sheet background whatever its class, as this
    // constructor also serves TNativePanelBinding's widget.
    AWidget->setAttribute(Qt::WA_StyledBackground);
    AWidget->setFocusPolicy(Qt::NoFocus);
  }

  // Static because the widget must exist before the binding that is constructed around it. The
  // choice between group box and frame is made only here, and SyncCaption later tells the two
  // apart by the widget's class, so a change of CaptionMode afterwards does not swap the widget.
  static QWidget* MakeWidget(TPanel& AModel, QWidget* AParent) {
    if (AModel.CaptionMode()) {
      auto* group = new QGroupBox(AParent);
      group->setProperty("skinRole", "group");
      return group;
    }
    auto* frame = new QFrame(AParent);
    const char* role = "panel";
    // A tool bar keeps its own role even without a bevel; the bevel decides only between "plain"
    // and "panel".
    if (AModel.Kind() == TControlKind::ToolBar) role = "toolbar";
    else if (AModel.BevelOuter() == bvNone) role = "plain";
    frame->setProperty("skinRole", role);
    return frame;
  }

  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncCaption();
  }

  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    // Bounds matter here because the caption label sits in no layout and has to be resized by
    // hand.
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Appearance ||
        AChange.Kind == TChangeKind::Bounds)
      SyncCaption();
  }

protected:
  // A frame has no clicked signal to connect to, unlike the buttons further down, so clicks on a
  // panel have to come from the pointer events.
  bool ClicksFromPointer() const override { return true; }

private:
  // A group box draws its caption as its title and never gets the extra label. A frame gets a
  // label the first time there is a caption to show; afterwards the label is kept and only hidden
  // when the caption is empty or switched off.
  void SyncCaption() {
    auto* model = static_cast<TPanel*>(Model());
    if (!model) return;
    if (auto* group = qobject_cast<QGroupBox*>(Widget())) {
      group->setTitle(Q(model->Caption()));
      return;
    }
    bool show = model->ShowCaption() && !model->Caption().empty();
    if (show && !FCaption) {
      FCaption = new QLabel(Widget());
      FCaption->setAlignment(Qt::AlignCenter);
      // Without this the label, which covers the whole panel, would take the mouse events meant
      // for the panel.
      FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
      // Puts the label beneath its siblings, so that controls lying on the panel are not covered
      // by the caption.
      FCaption->lower();
    }
    if (FCaption) {
      FCaption->setVisible(show);
      FCaption->setText(Q(model->Caption()));
      FCaption->setGeometry(0, 0, model->Width(), model->Height());
    }
  }

  // Null until a caption is first shown. The panel's widget is its Qt parent and deletes it.
  QLabel* FCaption = nullptr;
};

class TNativePanelBinding : public TPanelBinding {
public:
  TNativePanelBinding(TFormBinding& AForm, TNativePanel& AModel, TNativePanelWidget* AWidget)
      : TPanelBinding(AForm, AModel, AWidget), FPanel(AWidget) {
    // Both callbacks ask for Model() at each call instead of keeping the constructor's reference,
    // so a panel whose model is gone, or has no handler set, does nothing.
    AWidget->OnRepaint = [this] {
      if (auto* model = static_cast<TNativePanel*>(Model()); model && model->OnRepaint)
        Guarded([model] { model->OnRepaint(); });
    };
    AWidget->OnResize = [this](int AWidth, int AHeight) {
      if (auto* model = static_cast<TNativePanel*>(Model()); model && model->OnResize)
        Guarded([model, AWidth, AHeight] { model->OnResize(AWidth, AHeight); });
    };
  }
  // The widget can outlive the binding, and its callbacks hold this binding's address, so they are
  // emptied here. If the widget went first, FPanel is already null.
  ~TNativePanelBinding() override {
    if (FPanel) {
      FPanel->OnRepaint = nullptr;
      FPanel->OnResize = nullptr;
    }
  }

  std::uintptr_t NativeHandle() override { return FPanel ? static_cast<std::uintptr_t>(FPanel->NativeId()) : 0; }

  void SyncAll() override {
    TPanelBinding::SyncAll();
    SyncDrawing();
  }
  void Sync(const TChange& AChange) override {
    TPanelBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Appearance) SyncDrawing();
  }

private:
  // Has to run after the inherited sync, so that the style sheet is cleared last and the colour
  // painted by the widget itself shows.
  void SyncDrawing() {
    auto* model = static_cast<TNativePanel*>(Model());
    if (!model || !FPanel) return;
    FPanel->setStyleSheet(QString());  // it paints its colour itself
    // A model without a colour gives black. QColor::fromRgb ignores the alpha bits, so a value
    // with zeros there is still opaque.
    FPanel->SetColour(QColor::fromRgb(static_cast<QRgb>(model->Color().value_or(0x000000))));
    // The mode is set only when it differs, so an unrelated appearance change, such as a new
    // colour, does not switch it again.
    if (FPanel->ForeignDrawing() != model->ForeignDrawing()) FPanel->SetForeignDrawing(model->ForeignDrawing());
  }

  // A QPointer, which turns null when Qt deletes the widget; the destructor, NativeHandle and
  // SyncDrawing rely on that.
  QPointer<TNativePanelWidget> FPanel;
};

class TStatusPanelBinding : public TControlBinding {
public:
  TStatusPanelBinding(TFormBinding& AForm, TStatusPanel& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QLabel(AParent)) {
    Widget()->setProperty("skinRole", "statuspanel");
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncText();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption) SyncText();
  }

private:
  void SyncText() {
    if (Model()) static_cast<QLabel*>(Widget())->setText(Q(Model()->Caption()));
  }
};

// ---- page control --------------------------------------------------------------------------------

class TPageControlBinding : public TControlBinding {
public:
  TPageControlBinding(TFormBinding& AForm, TPageControl& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QTabWidget(AParent)) {
    auto* tabs = static_cast<QTabWidget*>(Widget());
    tabs->setFocusPolicy(Qt::TabFocus);
    // currentChanged fires for setCurrentIndex as well as for a user's click, hence the FSyncing
    // test. After the model has been told, members are touched only if GuardedAlive returns true.
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int AIndex) {
      if (FSyncing) return;
      // the model may keep another page
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TPageControl*>(Model())) model->UserSelectPage(AIndex); }))
        SyncPage();
    });
  }

  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncPage();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::ItemIndex) SyncPage();
  }
  // The model's page index is used directly as the tab index, so the tabs must stand in the same
  // order as the model's pages.
  void SyncPage() {
    auto* model = static_cast<TPageControl*>(Model());
    if (!model) return;
    FSyncing = true;
    static_cast<QTabWidget*>(Widget())->setCurrentIndex(model->ActivePageIndex());
    FSyncing = false;
  }

private:
  // True while SyncPage sets the current tab, so that the signal this causes is not passed to the
  // model as a user's choice.
  bool FSyncing = false;
};

class TTabSheetBinding : public TControlBinding {
public:
  // The page widget starts without a parent; addTab places it in the tab widget, which takes it
  // over.
  TTabSheetBinding(TFormBinding& AForm, TTabSheet& AModel, QTabWidget* ATabs)
      : TControlBinding(AForm, AModel, new QWidget()), FTabs(ATabs) {
    Widget()->setAttribute(Qt::WA_StyledBackground);
    Widget()->setFocusPolicy(Qt::NoFocus);
    // Adding the first tab makes it current and would emit currentChanged, which the page
    // control's binding would report to the model as a page chosen by the user.
    QSignalBlocker blocker(ATabs);
    ATabs->addTab(Widget(), Q(AModel.Caption()));
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncTab();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Visible ||
        AChange.Kind == TChangeKind::Enabled)
      SyncTab();
  }

private:
  // Works by looking up the page's present index, not a stored one, so it stays right when other
  // tabs are added or removed. A page that is not in the tab widget is skipped.
  void SyncTab() {
    if (!Model() || !FTabs) return;
    int index = FTabs->indexOf(Widget());
    if (index < 0) return;
    // Hiding or disabling the current tab can make Qt move to another one; blocked signals keep
    // that move from reaching the model as a user's selection.
    QSignalBlocker blocker(FTabs);
    FTabs->setTabText(index, Q(Model()->Caption()));
    FTabs->setTabVisible(index, Model()->Visible());
    FTabs->setTabEnabled(index, Model()->Enabled());
  }

  QPointer<QTabWidget> FTabs;
};

// ---- buttons -------------------------------------------------------------------------------------

// A picture for a button of AWidth x AHeight: its own size when that fits, else scaled down. The button
// shows it as it is in every state: a window that wants a disabled look gives its disabled button a
// disabled picture (Qt's own greying would fade that once more).
QIcon ButtonIcon(const TPictureKey& AKey, QSize& AIconSize, int AWidth, int AHeight) {
  // AIconSize is left untouched here. Callers pass a default QSize, which is invalid, and so know
  // not to set an icon size.
  if (AKey.empty()) return QIcon();
  // Three pixels are kept free on each side, and the room never falls below 8 by 8, so tiny or
  // zero-sized buttons still give a valid size for scaling.
  QSize room(std::max(AWidth - 6, 8), std::max(AHeight - 6, 8));
  QPixmap pixmap = LoadPicture(AKey);
  if (pixmap.isNull()) {
    // No picture file: a placeholder as large as a tool bar picture, leaving room for the caption.
    int side = std::clamp(std::min(room.width(), room.height() - 16), 16, 32);
    // For a 60 by 50 button the room is 54 by 44, so the side is min(54, 28) = 28. For a 20 by 20
    // button the room is 14 by 14, min(14, -2) is raised to 16, and the scaling below brings the
    // placeholder down to 14.
    pixmap = Picture(AKey, QSize(side, side));
  }
  if (pixmap.width() > room.width() || pixmap.height() > room.height())
    pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  AIconSize = pixmap.size();
  QIcon icon(pixmap);
  // With a pixmap registered for the disabled mode, Qt uses it as it is instead of generating a
  // greyed one.
  icon.addPixmap(pixmap, QIcon::Disabled);
  return icon;
}

class TButtonBinding : public TControlBinding {
public:
  TButtonBinding(TFormBinding& AForm, TButton& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QPushButton(AParent)) {
    // Nothing of the binding is used after the click has been handled, so plain Guarded is enough
    // here; the check box needs GuardedAlive because it syncs afterwards.
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, this, [this] {
      Guarded([this] { if (Model()) Model()->UserClick(); });
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncLook();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    // A new size can change the icon too, since the glyph is fitted to the button's width and
    // height.
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Picture ||
        AChange.Kind == TChangeKind::Bounds)
      SyncLook();
  }

private:
  // A button whose glyph was removed gets a null icon, which clears the old picture, and keeps its
  // former icon size because the returned size is invalid.
  void SyncLook() {
    auto* model = static_cast<TButton*>(Model());
    if (!model) return;
    auto* button = static_cast<QPushButton*>(Widget());
    button->setText(Q(model->Caption()));
    QSize size;
    button->setIcon(ButtonIcon(model->Glyph(), size, model->Width(), model->Height()));
    if (size.isValid()) button->setIconSize(size);
  }
};

// Speed buttons and menu speed buttons: tool buttons that take no focus.
class TToolButtonBinding : public TControlBinding {
public:
  TToolButtonBinding(TFormBinding& AForm, TControl& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QToolButton(AParent)) {
    auto* button = static_cast<QToolButton*>(Widget());
    // Clicking a tool button thus leaves the keyboard focus where it was, for example in an edit
    // being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, this, [this] {
      Guarded([this] { if (Model()) Model()->UserClick(); });
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncLook();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Picture ||
        AChange.Kind == TChangeKind::Bounds)
      SyncLook();
  }

private:
  // The cast in the else branch holds because CreateControlBinding uses this class for just two
  // kinds, speed buttons and menu speed buttons. Another kind added there needs its own branch
  // here.
  void SyncLook() {
    TControl* model = Model();
    if (!model) return;
    auto* button = static_cast<QToolButton*>(Widget());
    QString text;
    QIcon icon;
    QSize iconSize;
    if (model->Kind() == TControlKind::MenuSpeedButton) {
      auto* menuButton = static_cast<TMenuSpeedButton*>(model);
      text = Q(menuButton->ShownCaption());
      // A menu speed button takes its picture from an image list by index and shows it unscaled,
      // while a speed button's glyph goes through ButtonIcon and is fitted to the button.
      QPixmap pixmap = ListPicture(menuButton->ShownImages(), menuButton->ShownImageIndex());
      if (!pixmap.isNull()) {
        icon = QIcon(pixmap);
        iconSize = pixmap.size();
      }
    } else {
      auto* speed = static_cast<TSpeedButton*>(model);
      text = Q(speed->Caption());
      icon = ButtonIcon(speed->Glyph(), iconSize, speed->Width(), speed->Height());
    }
    button->setText(text);
    button->setIcon(icon);
    if (iconSize.isValid()) button->setIconSize(iconSize);
    // Text goes under the icon only if the icon is at least 24 high and 14 pixels remain for the
    // caption. A 32 pixel icon needs a button 46 high: at 50 the text goes below, at 40 beside. A
    // 16 pixel icon with text always has it beside.
    if (icon.isNull())
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (text.isEmpty())
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (iconSize.height() >= 24 && model->Height() >= iconSize.height() + 14)
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
};

class TCheckBoxBinding : public TControlBinding {
public:
  TCheckBoxBinding(TFormBinding& AForm, TCheckBox& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QCheckBox(AParent)) {
    // Qt has already toggled the box when clicked arrives, so without the sync afterwards a click
    // that the model does not follow would leave the wrong mark showing.
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, this, [this] {
      // the box shows the model's state, whatever Qt toggled
      if (GuardedAlive(this, [this] { if (Model()) Model()->UserClick(); })) SyncState();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncState();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Checked) SyncState();
  }

private:
  // Caption and mark are written together, with signals blocked, so that setChecked cannot be
  // noticed by a listener as a change made by the user.
  void SyncState() {
    auto* model = static_cast<TCheckBox*>(Model());
    if (!model || !Widget()) return;
    auto* box = static_cast<QCheckBox*>(Widget());
    QSignalBlocker blocker(box);
    box->setText(Q(model->Caption()));
    box->setChecked(model->Checked());
  }
};

class TRadioButtonBinding : public TControlBinding {
public:
  TRadioButtonBinding(TFormBinding& AForm, TRadioButton& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QRadioButton(AParent)) {
    auto* radio = static_cast<QRadioButton*>(Widget());
    radio->setAutoExclusive(false);  // the model keeps the group
    // With auto-exclusion off, Qt lets a click uncheck a button that was checked. SyncState
    // restores whatever the model says, and the other buttons of the group are updated through
    // their own Checked changes.
    QObject::connect(radio, &QRadioButton::clicked, this, [this] {
      if (GuardedAlive(this, [this] { if (Model()) Model()->UserClick(); })) SyncState();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncState();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Checked) SyncState();
  }

private:
  void SyncState() {
    auto* model = static_cast<TRadioButton*>(Model());
    if (!model || !Widget()) return;
    auto* radio = static_cast<QRadioButton*>(Widget());
    QSignalBlocker blocker(radio);
    radio->setText(Q(model->Caption()));
    radio->setChecked(model->Checked());
  }
};

// ---- texts ---------------------------------------------------------------------------------------

class TLabelBinding : public TControlBinding {
public:
  TLabelBinding(TFormBinding& AForm, TLabel& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QLabel(AParent)) {}
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncText();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Caption || AChange.Kind == TChangeKind::Appearance) SyncText();
  }

protected:
  // QLabel emits no clicked signal, so a click on the text can only be found from pointer events.
  bool ClicksFromPointer() const override { return true; }

private:
  void SyncText() {
    auto* model = static_cast<TLabel*>(Model());
    if (!model) return;
    auto* label = static_cast<QLabel*>(Widget());
    label->setText(Q(model->Caption()));
    label->setWordWrap(model->WordWrap());
    // Any alignment other than centre or right counts as left; the vertical position is always the
    // middle.
    Qt::Alignment horizontal = model->Alignment() == taCenter        ? Qt::AlignHCenter
                               : model->Alignment() == taRightJustify ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignVCenter);
  }
};

class TEditBinding : public TControlBinding {
public:
  TEditBinding(TFormBinding& AForm, TEdit& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QLineEdit(AParent)) {
    auto* edit = static_cast<QLineEdit*>(Widget());
    // textEdited fires for the user's edits only, not for setText, so this binding needs no
    // FSyncing flag. The sync afterwards shows the model's version if it altered the text.
    QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& AText) {
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TEdit*>(Model())) model->UserSetText(AText.toStdString()); }))
        SyncText();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncText();
    SyncLook();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    // A change of the edit's text arrives as a Caption change.
    if (AChange.Kind == TChangeKind::Caption) SyncText();
    if (AChange.Kind == TChangeKind::Appearance) SyncLook();
    // An edit given the focus by code selects its text, so that typing replaces it.
    if (AChange.Kind == TChangeKind::Focus && Widget())
      static_cast<QLineEdit*>(Widget())->selectAll();
  }

private:
  void SyncText() {
    auto* model = static_cast<TEdit*>(Model());
    if (!model || !Widget()) return;
    auto* edit = static_cast<QLineEdit*>(Widget());
    QString text = Q(model->Text());
    // setText moves the cursor to the end and drops the selection. As this runs after each
    // keystroke, writing an equal text would throw the cursor out of the middle of a word.
    if (edit->text() == text) return;
    QSignalBlocker blocker(edit);
    edit->setText(text);
  }
  void SyncLook() {
    auto* model = static_cast<TEdit*>(Model());
    if (!model) return;
    auto* edit = static_cast<QLineEdit*>(Widget());
    edit->setReadOnly(model->ReadOnly());
    edit->setFrame(model->Bordered());
  }
};

class TMemoBinding : public TControlBinding {
public:
  TMemoBinding(TFormBinding& AForm, TMemo& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QPlainTextEdit(AParent)) {
    auto* memo = static_cast<QPlainTextEdit*>(Widget());
    // A QPlainTextEdit is a scroll area, so mouse events go to its viewport and not to the widget
    // itself.
    WatchPointer(memo->viewport());
    // textChanged also fires when code changes the text, hence the flag. Each edit hands the whole
    // text to the model, and the widget is not synced back afterwards as the single-line edit is.
    QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this] {
      if (FSyncing) return;
      auto* edit = static_cast<QPlainTextEdit*>(Widget());
      Guarded([&] { if (auto* model = static_cast<TMemo*>(Model())) model->UserSetText(edit->toPlainText().toStdString()); });
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncLines();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    auto* model = static_cast<TMemo*>(Model());
    if (!model) return;
    auto* memo = static_cast<QPlainTextEdit*>(Widget());
    // A line added at the end is appended instead of rewriting the text, which keeps the cursor
    // and spares long logs a full reload. With 5 lines after the insertion, only index 4 takes
    // this path.
    if (AChange.Kind == TChangeKind::ItemInserted && AChange.Index == model->LineCount() - 1) {
      FSyncing = true;
      memo->appendPlainText(Q(model->Lines().back()));
      FSyncing = false;
    } else if (AChange.Kind == TChangeKind::Items) {
      SyncLines();
    } else if (AChange.Kind == TChangeKind::Appearance) {
      memo->setReadOnly(model->ReadOnly());
    }
  }

private:
  void SyncLines() {
    auto* model = static_cast<TMemo*>(Model());
    if (!model) return;
    auto* memo = static_cast<QPlainTextEdit*>(Widget());
    memo->setReadOnly(model->ReadOnly());
    QString text = Q(model->LinesText());
    // setPlainText resets the cursor and the undo history, so an unchanged text is left alone.
    if (memo->toPlainText() == text) return;
    FSyncing = true;
    memo->setPlainText(text);
    FSyncing = false;
  }

  // True while the binding itself writes to the memo, so that textChanged does not send the text
  // back to the model.
  bool FSyncing = false;
};

// ---- sliders -------------------------------------------------------------------------------------

// A slider whose groove jumps to the pressed place (the skinned slider follows the pointer).
class TSliderWidget : public QSlider {
public:
  TSliderWidget(Qt::Orientation AOrientation, QWidget* AParent) : QSlider(AOrientation, AParent) {}

protected:
  // A press beside the handle first moves the value so that the handle's centre lies under the
  // pointer. With a groove 200 wide starting at 0, a handle 10 wide and a range of 0 to 100, a
  // press at 100 gives x = 95 of span 190, so the value becomes 50. Places beyond either end give
  // the minimum or maximum.
  void mousePressEvent(QMouseEvent* AEvent) override {
    if (AEvent->button() == Qt::LeftButton) {
      QStyleOptionSlider option;
      initStyleOption(&option);
      QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
      if (!handle.contains(AEvent->position().toPoint())) {
        QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // The handle's left edge can travel only the groove's width less its own. At least 1 is
        // kept for a widget too narrow to leave any travel.
        int span = std::max(groove.width() - handle.width(), 1);
        int x = static_cast<int>(AEvent->position().x()) - groove.x() - handle.width() / 2;
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown));
      }
    }
    // Called after the jump on purpose: the handle is then normally under the pointer, so Qt
    // starts dragging it instead of moving by a page step.
    QSlider::mousePressEvent(AEvent);
  }
};

class TSliderBinding : public TControlBinding {
public:
  TSliderBinding(TFormBinding& AForm, TControl& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new TSliderWidget(Qt::Horizontal, AParent)) {
    auto* slider = static_cast<QSlider*>(Widget());
    // Tick marks and their interval are read only here; neither SyncAll nor Sync applies them
    // again.
    if (AModel.Kind() == TControlKind::TrackBar) {
      auto& track = static_cast<TTrackBar&>(AModel);
      slider->setTickPosition(track.TickMarks == tmBoth      ? QSlider::TicksBothSides
                              : track.TickMarks == tmTopLeft ? QSlider::TicksAbove
                                                             : QSlider::TicksBelow);
      slider->setTickInterval(track.Frequency);
    }
    // valueChanged reports the user's moves and the binding's own writes alike, and FSyncing
    // separates them. SyncValue afterwards moves the handle back if the model settled on another
    // value.
    QObject::connect(slider, &QSlider::valueChanged, this, [this](int AValue) {
      if (FSyncing) return;
      bool alive = GuardedAlive(this, [&] {
        if (!Model()) return;
        if (Model()->Kind() == TControlKind::TrackBar)
          static_cast<TTrackBar*>(Model())->UserSetPosition(AValue);
        else
          static_cast<TSlider*>(Model())->UserSetValue(AValue);
      });
      if (alive) SyncValue();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncValue();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (AChange.Kind == TChangeKind::Value || AChange.Kind == TChangeKind::Range) SyncValue();
  }

private:
  // Track bars and sliders name their properties differently, so both are first read into common
  // variables. The choice rests on Kind(), as in the signal handler above, and the two must agree.
  void SyncValue() {
    TControl* model = Model();
    if (!model || !Widget()) return;
    auto* slider = static_cast<QSlider*>(Widget());
    int minimum, maximum, value, step, page;
    if (model->Kind() == TControlKind::TrackBar) {
      auto* track = static_cast<TTrackBar*>(model);
      minimum = track->Min();
      maximum = track->Max();
      value = track->Position();
      step = 1;
      page = track->PageSize;
    } else {
      auto* skin = static_cast<TSlider*>(model);
      minimum = skin->MinValue();
      maximum = skin->MaxValue();
      value = skin->Value();
      step = skin->Increment;
      page = skin->PageSize;
    }
    FSyncing = true;
    // The range must precede the value, because QSlider clamps to its current range: going from
    // 0..10 to 0..100 with value 50, setting the value first would leave 10. A narrower range may
    // itself move the old value and emit valueChanged, which the flag holds back from the model.
    slider->setRange(minimum, maximum);
    slider->setSingleStep(step);
    slider->setPageStep(page);
    slider->setValue(value);
    FSyncing = false;
  }

  // True while SyncValue writes, covering the signals of both setRange and setValue.
  bool FSyncing = false;
};

// ---- pictures ------------------------------------------------------------------------------------

class TPictureBinding : public TControlBinding {
public:
  TPictureBinding(TFormBinding& AForm, TControl& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QLabel(AParent)) {
    auto* label = static_cast<QLabel*>(Widget());
    label->setAlignment(Qt::AlignCenter);
    if (AModel.Kind() == TControlKind::LinkImage) label->setCursor(Qt::PointingHandCursor);
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncPicture();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    // Bounds count as a picture change because the pixmap is requested for the control's current
    // size.
    if (AChange.Kind == TChangeKind::Picture || AChange.Kind == TChangeKind::Bounds ||
        AChange.Kind == TChangeKind::Appearance)
      SyncPicture();
  }

protected:
  // The picture is shown by a QLabel, which has no clicked signal.
  bool ClicksFromPointer() const override { return true; }

private:
  void SyncPicture() {
    TControl* model = Model();
    if (!model) return;
    // Only images and link images reach this class, so every kind that is not LinkImage can be
    // cast to TImage.
    const TPictureKey& key = model->Kind() == TControlKind::LinkImage ? static_cast<TLinkImage*>(model)->Picture()
                                                                      : static_cast<TImage*>(model)->Picture();
    auto* label = static_cast<QLabel*>(Widget());
    if (key.empty()) {
      label->clear();
      return;
    }
    // A control with zero width or height asks for at least one pixel, so the requested size is
    // never empty.
    label->setPixmap(Picture(key, QSize(std::max(model->Width(), 1), std::max(model->Height(), 1))));
  }
};

}  // namespace

// The caller owns the returned binding, while the widget is made as a child of AParentWidget. The
// static casts rest entirely on Kind(), so a kind must match the control's real class. Callers
// must expect nullptr, which also stands for a form and for a tab sheet outside a tab widget.
std::unique_ptr<TControlBinding> CreateControlBinding(TFormBinding& AForm, TControl& AControl, QWidget* AParentWidget) {
  switch (AControl.Kind()) {
    case TControlKind::Form: return nullptr;
    case TControlKind::Panel:
    // A tool bar is handled as a TPanel too; MakeWidget gives it a different skin role.
    case TControlKind::ToolBar: {
      auto& panel = static_cast<TPanel&>(AControl);
      return std::make_unique<TPanelBinding>(AForm, panel, TPanelBinding::MakeWidget(panel, AParentWidget));
    }
    case TControlKind::NativePanel: {
      auto& panel = static_cast<TNativePanel&>(AControl);
      return std::make_unique<TNativePanelBinding>(AForm, panel, new TNativePanelWidget(AParentWidget));
    }
    case TControlKind::StatusBar: {
      auto* frame = new QFrame(AParentWidget);
      frame->setProperty("skinRole", "statusbar");
      // The status bar has nothing of its own to sync, so the base binding serves directly; its
      // texts belong to the status panels.
      auto binding = std::make_unique<TControlBinding>(AForm, AControl, frame);
      frame->setAttribute(Qt::WA_StyledBackground);
      frame->setFocusPolicy(Qt::NoFocus);
      return binding;
    }
    case TControlKind::StatusPanel:
      return std::make_unique<TStatusPanelBinding>(AForm, static_cast<TStatusPanel&>(AControl), AParentWidget);
    case TControlKind::PageControl:
      return std::make_unique<TPageControlBinding>(AForm, static_cast<TPageControl&>(AControl), AParentWidget);
    case TControlKind::TabSheet:
      // A page can only be added to a QTabWidget, so the page control must be bound first and its
      // widget passed as the parent.
      if (auto* tabs = qobject_cast<QTabWidget*>(AParentWidget))
        return std::make_unique<TTabSheetBinding>(AForm, static_cast<TTabSheet&>(AControl), tabs);
      return nullptr;
    case TControlKind::Button:
      return std::make_unique<TButtonBinding>(AForm, static_cast<TButton&>(AControl), AParentWidget);
    case TControlKind::SpeedButton:
    case TControlKind::MenuSpeedButton:
      return std::make_unique<TToolButtonBinding>(AForm, AControl, AParentWidget);
    case TControlKind::CheckBox:
      return std::make_unique<TCheckBoxBinding>(AForm, static_cast<TCheckBox&>(AControl), AParentWidget);
    case TControlKind::RadioButton:
      return std::make_unique<TRadioButtonBinding>(AForm, static_cast<TRadioButton&>(AControl), AParentWidget);
    case TControlKind::Label:
      return std::make_unique<TLabelBinding>(AForm, static_cast<TLabel&>(AControl), AParentWidget);
    case TControlKind::Edit:
      return std::make_unique<TEditBinding>(AForm, static_cast<TEdit&>(AControl), AParentWidget);
    case TControlKind::Memo:
      return std::make_unique<TMemoBinding>(AForm, static_cast<TMemo&>(AControl), AParentWidget);
    case TControlKind::ListBox:
      return detail::BindListBox(AForm, static_cast<TListBox&>(AControl), AParentWidget);
    case TControlKind::ComboBox:
      return detail::BindComboBox(AForm, static_cast<TComboBox&>(AControl), AParentWidget);
    case TControlKind::OfficeComboBox:
      return detail::BindOfficeComboBox(AForm, static_cast<TOfficeComboBox&>(AControl), AParentWidget);
    case TControlKind::ListView:
      return detail::BindListView(AForm, static_cast<TListView&>(AControl), AParentWidget);
    case TControlKind::Slider:
    case TControlKind::TrackBar:
      return std::make_unique<TSliderBinding>(AForm, AControl, AParentWidget);
    case TControlKind::Image:
    case TControlKind::LinkImage:
      return std::make_unique<TPictureBinding>(AForm, AControl, AParentWidget);
    case TControlKind::MainMenuBar:
      return detail::BindMainMenuBar(AForm, static_cast<TMainMenuBar&>(AControl), AParentWidget);
  }
  // The switch has no default, so a kind without a case ends here with no binding.
  return nullptr;
}

// Components are told apart by their class through dynamic_cast, where controls use Kind(), and
// the first match wins. The caller owns the result.
std::unique_ptr<QObject> CreateComponentBinding(TFormBinding& AForm, TComponent& AComponent) {
  if (auto* popup = dynamic_cast<TPopupMenu*>(&AComponent)) return detail::BindPopupMenu(AForm, *popup);
  if (auto* pictures = dynamic_cast<TImagesMenu*>(&AComponent)) return detail::BindImagesMenu(AForm, *pictures);
  if (auto* skin = dynamic_cast<TSkinData*>(&AComponent)) return detail::BindSkinData(AForm, *skin);
  return nullptr;
}

}  // namespace gui::qt
