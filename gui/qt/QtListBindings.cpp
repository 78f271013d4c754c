// Bindings of the item controls: the two combo boxes, the list view and the list box.
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTreeView>

#include "gui/model/ComboBoxes.h"
#include "gui/model/ListView.h"
#include "gui/model/TextControls.h"
#include "gui/qt/QtControlBindings.h"
#include "gui/qt/QtPictures.h"

namespace gui::qt::detail {

// A text without a slash, or one that fits, comes back as it is. Otherwise "…" plus the last slash
// and the name is kept whole, and a binary search finds how much folder text fits before it. With
// one unit per character and AWidth 12, "/data/logs/a.txt" (16 units) has its last slash at 10 and
// a tail of 7 units. The search tries 5 (12 units, fits), 8 (15, too wide) and 6 (13, too wide),
// and gives "/data…/a.txt".
QString ElidePathText(const QString& AText, const QFontMetrics& AMetrics, int AWidth) {
  const qsizetype slash = AText.lastIndexOf(QLatin1Char('/'));
  if (slash < 0 || AMetrics.horizontalAdvance(AText) <= AWidth) return AText;
  const QString ellipsis = QStringLiteral("\u2026");
  const QString tail = ellipsis + AText.mid(slash);  // "…/name"
  if (AMetrics.horizontalAdvance(tail) > AWidth) {
    // A narrow cell: the name alone behind the ellipsis, or the name cut in its middle.
    const QString name = AText.mid(slash + 1);
    if (AMetrics.horizontalAdvance(ellipsis + name) <= AWidth) return ellipsis + name;
    return AMetrics.elidedText(name, Qt::ElideMiddle, AWidth);
  }
  // The longest beginning of the folder part that fits in front of the file name.
  qsizetype low = 0, high = slash;
  // At each turn the first low characters plus the tail are known to fit. This holds at low = 0
  // because the tail alone was measured above.
  while (low < high) {
    // The + 1 rounds up. With low 4 and high 5, mid must be 5: rounding down would give 4, and low
    // = mid would then loop for ever.
    const qsizetype mid = (low + high + 1) / 2;
    if (AMetrics.horizontalAdvance(AText.left(mid) + tail) <= AWidth)
      low = mid;
    else
      high = mid - 1;
  }
  return AText.left(low) + tail;
}

namespace {

QString Q(const std::string& AText) { return QString::fromStdString(AText); }

// A combo box that shows a text of the model's choosing: the skinned combo keeps its shown text when
// its list is cleared, which a QComboBox cannot do by itself.
class TShownTextCombo : public QComboBox {
public:
  explicit TShownTextCombo(QWidget* AParent) : QComboBox(AParent) {}

  // Asked again at each paint, so a binding needs only update() to bring a new text to the screen.
  // When it is not set, Qt's own current text is drawn.
  std::function<QString()> ShownText;
  // When it is not set, no icon is drawn, not even the one Qt holds for the current item.
  std::function<QIcon()> ShownIcon;
  int PopupWidth = 0;  // width of the drop-down list; 0: Qt's (at least the combo's)

  void showPopup() override {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    // Resized after the base call, since that call places the list; its top left corner and height
    // are kept. The minimum width is dropped first so that the list may become narrower than Qt
    // made it. The test against window() keeps this from resizing the form if the view has no
    // window of its own.
    if (PopupWidth > 0 && popup != window()) {
      popup->setMinimumWidth(0);
      popup->setGeometry(QRect(popup->geometry().topLeft(), QSize(PopupWidth, popup->height())));
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (ShownText) option.currentText = ShownText();
    option.currentIcon = ShownIcon ? ShownIcon() : QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

// ---- skinned combo -------------------------------------------------------------------------------

class TComboBinding : public TControlBinding {
public:
  TComboBinding(TFormBinding& AForm, TComboBox& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new TShownTextCombo(AParent)) {
    auto* combo = static_cast<TShownTextCombo*>(Widget());
    combo->ShownText = [this] { return Model() ? Q(Model()->Text()) : QString(); };
    combo->setEditable(false);
    // activated: a pick by the user (list, keys or wheel), never a change by code.
    QObject::connect(combo, &QComboBox::activated, this, [this](int AIndex) {
      // The pick runs model code that may destroy this binding, so SyncIndex is called only if the
      // binding is still there. It then sets the combo to the model's ItemIndex, which decides
      // even when the model did not take the pick.
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TComboBox*>(Model())) model->UserSelect(AIndex); }))
        SyncIndex();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncItems();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    auto* model = static_cast<TComboBox*>(Model());
    if (!model || !Widget()) return;
    auto* combo = static_cast<QComboBox*>(Widget());
    switch (AChange.Kind) {
      case TChangeKind::ItemInserted: {
        // A QComboBox makes the first item put into an empty list current by itself. The blocker
        // keeps that from being signalled, and SyncIndex then puts the model's index back.
        QSignalBlocker blocker(combo);
        combo->insertItem(AChange.Index, Q(model->Item(AChange.Index)));
        SyncIndex();
        break;
      }
      case TChangeKind::Items: SyncItems(); break;
      case TChangeKind::ItemIndex: SyncIndex(); break;
      // The text is read from the model while painting, so a repaint is enough and the items stay
      // untouched.
      case TChangeKind::Caption: combo->update(); break;
      default: break;
    }
  }

private:
  void SyncItems() {
    auto* model = static_cast<TComboBox*>(Model());
    if (!model) return;
    auto* combo = static_cast<QComboBox*>(Widget());
    QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : model->Items()) combo->addItem(Q(item));
    // A DropDownCount of 0 or less is raised to 1, so the list shows at least one row.
    combo->setMaxVisibleItems(std::max(model->DropDownCount, 1));
    SyncIndex();
  }
  void SyncIndex() {
    auto* model = static_cast<TComboBox*>(Model());
    if (!model || !Widget()) return;
    auto* combo = static_cast<QComboBox*>(Widget());
    QSignalBlocker blocker(combo);
    combo->setCurrentIndex(model->ItemIndex());
    combo->update();
  }
};

// ---- office combo --------------------------------------------------------------------------------

constexpr int kTitleRole = Qt::UserRole + 1;
// Set for each row by TOfficeComboBinding::SyncItems together with kTitleRole, and read back by
// the delegate. The caption and the picture travel in Qt's standard display and decoration roles.
constexpr int kHeaderRole = Qt::UserRole + 2;

// Draws an office item: picture on the left, title (bold) over caption; a heading as a band.
class TOfficeItemDelegate : public QStyledItemDelegate {
public:
  TOfficeItemDelegate(TOfficeComboBox& AModel, QObject* AParent) : QStyledItemDelegate(AParent), FModel(&AModel) {}

  // The delegate is a child of the combo and can outlive the model. After this call sizeHint falls
  // back to Qt's height, and paint draws the captions without pictures, titles or lines.
  void Forget() { FModel = nullptr; }

  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    if (!FModel) return size;
    bool header = AIndex.data(kHeaderRole).toBool();
    size.setHeight(header ? FModel->ListHeaderHeight : FModel->ListItemHeight);
    return size;
  }

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyleOptionViewItem option(AOption);
    initStyleOption(&option, AIndex);
    QString caption = option.text;
    QIcon icon = option.icon;
    // Text and icon are taken out of the option before the style draws the panel, so that the
    // style paints the row's background only and both can be placed by hand below.
    option.text.clear();
    option.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, APainter, widget);
    APainter->save();
    QColor textColour = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text);
    APainter->setPen(textColour);
    QRect rect = option.rect.adjusted(4, 2, -4, -2);
    if (AIndex.data(kHeaderRole).toBool()) {
      QFont font = APainter->font();
      font.setBold(true);
      APainter->setFont(font);
      APainter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, AIndex.data(kTitleRole).toString());
      // The early return needs its own restore() to match the save() above; without it the bold
      // font and the pen would leak into the next item.
      APainter->restore();
      return;
    }
    bool showImage = FModel && FModel->ShowItemImage && !icon.isNull();
    if (showImage) {
      QSize iconSize(32, 32);
      // Centred on the row. For an item rectangle at 0,0 with height 40, rect runs from y 2 to 37
      // and its centre is 19, so the icon covers y 3 to 34. It covers x 4 to 35, and the text then
      // starts at x 43.
      QRect iconRect(rect.left(), rect.center().y() - iconSize.height() / 2, iconSize.width(), iconSize.height());
      icon.paint(APainter, iconRect);
      rect.setLeft(iconRect.right() + 8);
    }
    QString title = AIndex.data(kTitleRole).toString();
    bool showTitle = FModel && FModel->ShowItemTitle && FModel->ListBoxShowItemTitles && !title.isEmpty();
    bool showText = !FModel || FModel->ShowItemText;
    if (showTitle) {
      QFont bold = APainter->font();
      bold.setBold(true);
      APainter->setFont(bold);
      // The title sits at the bottom of the upper half and the caption at the top of the lower
      // half, so they meet in the middle. In a row 40 high, the title gets y 2 to 19 and the
      // caption y 21 to 36.
      QRect top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
      APainter->drawText(top, Qt::AlignBottom | Qt::AlignLeft, title);
      // Back to the normal font, or the caption would be bold like the title.
      APainter->setFont(option.font);
      if (showText)
        APainter->drawText(QRect(rect.left(), top.bottom() + 2, rect.width(), rect.height() / 2 - 2),
                           Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, caption);
    } else if (showText) {
      APainter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption);
    }
    // Uses the item's full rectangle, not the padded one, so the line runs from edge to edge.
    // Headings have returned above and get no line.
    if (FModel && FModel->ListBoxShowLines) {
      QColor line = option.palette.color(QPalette::Text);
      line.setAlpha(60);
      APainter->setPen(line);
      APainter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    APainter->restore();
  }

private:
  TOfficeComboBox* FModel;
};

class TOfficeComboBinding : public TControlBinding {
public:
  TOfficeComboBinding(TFormBinding& AForm, TOfficeComboBox& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new TShownTextCombo(AParent)) {
    auto* combo = static_cast<TShownTextCombo*>(Widget());
    combo->setEditable(false);
    // Belongs to the combo but holds its own pointer to the model. That is why both ModelGone and
    // the destructor must call Forget().
    FDelegate = new TOfficeItemDelegate(AModel, combo);
    combo->setItemDelegate(FDelegate);
    combo->ShownText = [this] {
      auto* model = static_cast<TOfficeComboBox*>(Model());
      return model ? Q(model->ShownText()) : QString();
    };
    combo->ShownIcon = [this] {
      auto* model = static_cast<TOfficeComboBox*>(Model());
      const TOfficeItem* item = model ? model->SelectedItem() : nullptr;
      if (!item || !model->ShowItemImage) return QIcon();
      QPixmap pixmap = ListPicture(model->Images(), item->ImageIndex);
      return pixmap.isNull() ? QIcon() : QIcon(pixmap);
    };
    // activated comes for every pick in the list, also of the current item, and never from code.
    QObject::connect(combo, &QComboBox::activated, this, [this](int AIndex) {
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TOfficeComboBox*>(Model())) model->UserSelect(AIndex); }))
        SyncIndex();
    });
  }
  // FDelegate is a QPointer: it is null here if the combo has been deleted first and taken its
  // delegate along.
  ~TOfficeComboBinding() override {
    if (FDelegate) FDelegate->Forget();
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncItems();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    if (!Model()) return;
    switch (AChange.Kind) {
      // An insert or a change rebuilds the whole list, since the roles, the picture and the
      // enabled state of a row are set together in SyncItems.
      case TChangeKind::ItemInserted:
      case TChangeKind::ItemChanged:
      case TChangeKind::Items: SyncItems(); break;
      case TChangeKind::ItemIndex: SyncIndex(); break;
      default: break;
    }
  }

protected:
  void ModelGone() override {
    if (FDelegate) FDelegate->Forget();
  }

private:
  void SyncItems() {
    auto* model = static_cast<TOfficeComboBox*>(Model());
    if (!model) return;
    auto* combo = static_cast<QComboBox*>(Widget());
    QSignalBlocker blocker(combo);
    combo->clear();
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    for (const TOfficeItem& source : model->Items()) {
      QPixmap pixmap = ListPicture(model->Images(), source.ImageIndex);
      combo->addItem(pixmap.isNull() ? QIcon() : QIcon(pixmap), Q(source.Caption));
      int row = combo->count() - 1;
      combo->setItemData(row, Q(source.Title), kTitleRole);
      combo->setItemData(row, source.Header, kHeaderRole);
      // Headings and disabled items stay in the list, so rows keep matching the model's item
      // indexes, but as disabled rows they cannot be picked.
      if (items && (source.Header || !source.Enabled)) items->item(row)->setEnabled(false);
    }
    combo->setMaxVisibleItems(std::max(model->DropDownCount, 1));
    static_cast<TShownTextCombo*>(combo)->PopupWidth = model->ListBoxWidth;
    // The chosen item's picture at its list's size, when the combo is tall enough for it.
    if (const TImageList* images = model->Images(); images && model->Height() >= images->Height() + 8)
      combo->setIconSize(QSize(images->Width(), images->Height()));
    // A style sheet looks at a dynamic property when the widget is polished, so a new name shows
    // only after unpolish and polish. The comparison saves that work on rebuilds that leave the
    // name alone.
    if (combo->view()->property("skinRole").toString() != Q(model->ListBoxSkinName)) {
      combo->view()->setProperty("skinRole", Q(model->ListBoxSkinName));
      combo->view()->style()->unpolish(combo->view());
      combo->view()->style()->polish(combo->view());
    }
    SyncIndex();
  }
  void SyncIndex() {
    auto* model = static_cast<TOfficeComboBox*>(Model());
    if (!model || !Widget()) return;
    auto* combo = static_cast<QComboBox*>(Widget());
    QSignalBlocker blocker(combo);
    combo->setCurrentIndex(model->ItemIndex());
    combo->update();
  }

  QPointer<TOfficeItemDelegate> FDelegate;
};

// ---- list view -----------------------------------------------------------------------------------

// The rows of a TListView for a QTreeView. The model tells of changes after they happened, so the
// adapter keeps its own row count and moves it inside each insert or remove notice.
class TListViewAdapter : public QAbstractTableModel {
public:
  explicit TListViewAdapter(TListView& AModel) : FModel(&AModel), FRows(AModel.Count()) {}

  // The pointer and the count change between the two reset notices, so that the view drops its old
  // indexes and then finds 0 rows and 0 columns.
  void Forget() {
    beginResetModel();
    FModel = nullptr;
    FRows = 0;
    endResetModel();
  }

  int rowCount(const QModelIndex& AParent = QModelIndex()) const override { return AParent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override {
    return AParent.isValid() || !FModel ? 0 : FModel->ColumnCount();
  }

  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    // The row is tested against the model's own count, not FRows: the model may already be shorter
    // than the view has been told.
    if (!FModel || !AIndex.isValid() || AIndex.row() >= FModel->Count()) return QVariant();
    // The tool tip gets the same full text as the cell, so a path that was cut for display can
    // still be read whole.
    if (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole && ARole != Qt::TextAlignmentRole) return QVariant();
    if (ARole == Qt::TextAlignmentRole) {
      if (AIndex.column() >= FModel->ColumnCount()) return QVariant();
      TAlignment alignment = FModel->Column(AIndex.column()).Alignment;
      Qt::Alignment horizontal = alignment == taCenter ? Qt::AlignHCenter
                                 : alignment == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft;
      return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    const TListItem& item = FModel->Item(AIndex.row());
    if (AIndex.column() == 0) return Q(item.Caption());
    // Column 0 is the caption, so column 2 shows sub-item 1. A row with fewer sub-items than there
    // are columns gives empty cells.
    int sub = AIndex.column() - 1;
    return sub < item.SubItemCount() ? Q(item.SubItems()[static_cast<std::size_t>(sub)]) : QString();
  }

  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override {
    if (!FModel || AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection >= FModel->ColumnCount())
      return QVariant();
    return Q(FModel->Column(ASection).Caption);
  }

  Qt::ItemFlags flags(const QModelIndex& AIndex) const override {
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
  }

  // Qt wants rowCount() to give the old number at beginInsertRows and the new one at
  // endInsertRows. If a list of 3 gains a row, the model's Count() is already 4 when the notice
  // arrives, while FRows goes from 3 to 4 between the two calls. Removed works the same way
  // downwards.
  void Inserted(int ARow) {
    beginInsertRows(QModelIndex(), ARow, ARow);
    ++FRows;
    endInsertRows();
  }
  void Removed(int ARow) {
    beginRemoveRows(QModelIndex(), ARow, ARow);
    --FRows;
    endRemoveRows();
  }
  void Reset() {
    beginResetModel();
    FRows = FModel ? FModel->Count() : 0;
    endResetModel();
  }
  // AColumn 0 or more means that sub-item, which is one column further right: 1 refreshes column
  // 2. -1 means the caption in column 0, and -2 the whole row: with 4 columns, columns 0 to 3. The
  // std::max at the end keeps last from falling below first when there are no columns. Rows
  // outside the range known to the view are ignored.
  void RowChanged(int ARow, int AColumn) {
    if (ARow < 0 || ARow >= FRows || !FModel) return;
    int first = AColumn >= 0 ? AColumn + 1 : 0;
    int last = AColumn == -2 ? FModel->ColumnCount() - 1 : first;
    if (AColumn == -1) last = 0;
    emit dataChanged(index(ARow, first), index(ARow, std::max(first, last)));
  }
  void ColumnsChanged() { Reset(); }

private:
  TListView* FModel;
  // The number of rows the view has been told of. It may differ from the model's count until the
  // pending notice is handled.
  int FRows;
};

// Rows of the model's height and grid lines between the cells; a path too long for its cell keeps its
// file name (ElidePathText).
class TGridDelegate : public QStyledItemDelegate {
public:
  TGridDelegate(TListView& AModel, QObject* AParent) : QStyledItemDelegate(AParent), FModel(&AModel) {}
  void Forget() { FModel = nullptr; }

  void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    // Qt also calls this for size hints, where the rectangle may have no width yet; there is
    // nothing to fit the text to then.
    if (!AOption->features.testFlag(QStyleOptionViewItem::HasDisplay) || AOption->rect.width() <= 0) return;
    const QWidget* widget = AOption->widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The item text is drawn with this margin on both sides of its rectangle, so it must be taken
    // off twice. With a frame margin of 2 and a text rectangle of 200, margin is 3 and the path
    // gets 200 - 6 - 1 = 193 pixels.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // One pixel less: the font metrics round a text's width to whole pixels, the view lays it out to
    // fractions of one, and a text a fraction too wide would be cut again (its file name with it).
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, AOption, widget).width() - 2 * margin - 1;
    if (width <= 0) return;
    const QString shown = ElidePathText(AOption->text, AOption->fontMetrics, width);
    if (shown == AOption->text) return;  // not cut here: the view cuts it in its middle if need be
    AOption->text = shown;
    AOption->textElideMode = Qt::ElideNone;  // cut already, with the file name kept
  }

  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    if (FModel) size.setHeight(FModel->RowHeight);
    return size;
  }

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    if (!FModel || !FModel->GridLines) return;
    APainter->save();
    APainter->setPen(AOption.palette.color(QPalette::Mid));
    // Only the bottom and right edges are drawn, so neighbouring cells share one line instead of
    // showing two side by side.
    APainter->drawLine(AOption.rect.bottomLeft(), AOption.rect.bottomRight());
    APainter->drawLine(AOption.rect.topRight(), AOption.rect.bottomRight());
    APainter->restore();
  }

private:
  TListView* FModel;
};

class TListViewBinding : public TControlBinding {
public:
  TListViewBinding(TFormBinding& AForm, TListView& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QTreeView(AParent)) {
    auto* view = static_cast<QTreeView*>(Widget());
    FAdapter = new TListViewAdapter(AModel);
    FAdapter->setParent(view);
    FDelegate = new TGridDelegate(AModel, view);
    // Must come before the selection model is connected below: setModel gives the view a new
    // selection model, and a connection to the former one would hear nothing.
    view->setModel(FAdapter);
    view->setItemDelegate(FDelegate);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Lets the view measure one row and use its height for the rest. This holds because the
    // delegate gives each row the model's RowHeight.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A text too long for its cell is cut in the middle: of a long path the file's name stays readable,
    // where a cut at the end would show the same folder on every row.
    view->setTextElideMode(Qt::ElideMiddle);
    // Scrolling by item makes the scroll bar's value a row number, and the handler below passes it
    // on as the top index. Scrolling by pixel would break that.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->header()->setMinimumSectionSize(0);
    WatchPointer(view->viewport());

    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (FSyncing) return;
      auto* tree = static_cast<QTreeView*>(Widget());
      QModelIndexList rows = tree->selectionModel()->selectedRows();
      int row = rows.isEmpty() ? -1 : rows.first().row();
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TListView*>(Model())) model->UserSelect(row); }))
        SyncSelection();
    });
    QObject::connect(view->header(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ASize) {
      if (FSyncing) return;
      bool alive = GuardedAlive(this, [&] {
        if (auto* model = static_cast<TListView*>(Model()); model && ASection < model->ColumnCount())
          model->UserSetColumnWidth(ASection, ASize);
      });
      // Writes the model's widths back, so the header follows the model if it settled on another
      // width than the one dragged.
      if (alive) SyncColumns();
    });
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int AValue) {
      if (auto* model = static_cast<TListView*>(Model())) model->SetTopIndex(AValue);
    });
  }
  ~TListViewBinding() override {
    if (FDelegate) FDelegate->Forget();
    if (FAdapter) FAdapter->Forget();
  }

  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncColumns();
    if (FAdapter) FAdapter->Reset();
    // Last, because the reset has emptied the view's selection.
    SyncSelection();
  }

  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    auto* model = static_cast<TListView*>(Model());
    if (!model || !FAdapter) return;
    switch (AChange.Kind) {
      case TChangeKind::ItemInserted: FAdapter->Inserted(AChange.Index); break;
      case TChangeKind::ItemDeleted: FAdapter->Removed(AChange.Index); break;
      case TChangeKind::Items:
        FAdapter->Reset();
        SyncSelection();
        break;
      case TChangeKind::ItemChanged: FAdapter->RowChanged(AChange.Index, AChange.Column); break;
      case TChangeKind::ItemIndex: SyncSelection(); break;
      case TChangeKind::Appearance:
        // The view must learn of a new column count before SyncColumns sets widths, as the header
        // has no sections for the new columns until then. The reset loses the selection, so
        // SyncSelection follows.
        if (FAdapter->columnCount() != static_cast<int>(FColumnsShown)) FAdapter->ColumnsChanged();
        SyncColumns();
        SyncSelection();
        break;
      default: break;
    }
  }

protected:
  void ModelGone() override {
    if (FDelegate) FDelegate->Forget();
    if (FAdapter) FAdapter->Forget();
  }

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    auto* view = static_cast<QTreeView*>(Widget());
    if (view && AWatched == view->viewport() && Model()) {
      if (AEvent->type() == QEvent::MouseButtonPress) {
        // A click outside every row takes the selection away, as in the skinned list.
        auto* e = static_cast<QMouseEvent*>(AEvent);
        // True is returned when the binding has gone during the call: neither it nor the view may
        // be touched after that.
        if (!view->indexAt(e->position().toPoint()).isValid() &&
            !GuardedAlive(this, [&] { if (auto* model = static_cast<TListView*>(Model())) model->UserSelect(-1); }))
          return true;
      }
      // The base class may run handlers that destroy this binding, so it is watched across the
      // call, and view is used again only if it is still alive.
      QPointer<QObject> self(this);
      bool handled = TControlBinding::eventFilter(AWatched, AEvent);
      if (!self) return true;
      // A click counts when the left button is released inside the viewport, wherever the rows
      // are; dragging out before the release gives none.
      if (AEvent->type() == QEvent::MouseButtonRelease &&
          static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton &&
          view->viewport()->rect().contains(static_cast<QMouseEvent*>(AEvent)->position().toPoint()))
        Guarded([&] { if (Model()) Model()->UserClick(); });
      return handled;
    }
    return TControlBinding::eventFilter(AWatched, AEvent);
  }

private:
  void SyncColumns() {
    auto* model = static_cast<TListView*>(Model());
    if (!model) return;
    auto* view = static_cast<QTreeView*>(Widget());
    FSyncing = true;
    view->setHeaderHidden(!model->ShowColumnHeaders);
    view->header()->setFixedHeight(model->HeaderHeight);
    for (int i = 0; i < model->ColumnCount(); ++i) {
      int width = model->Column(i).Width;
      // A width of 0 or less hides the column. Showing comes before the comparison below, because
      // a hidden column reports a width of 0.
      view->setColumnHidden(i, width <= 0);
      if (width > 0 && view->columnWidth(i) != width) view->setColumnWidth(i, width);
    }
    FColumnsShown = static_cast<std::size_t>(model->ColumnCount());
    FSyncing = false;
  }

  void SyncSelection() {
    auto* model = static_cast<TListView*>(Model());
    if (!model || !Widget()) return;
    auto* view = static_cast<QTreeView*>(Widget());
    FSyncing = true;
    int row = model->ItemIndex();
    if (row < 0) {
      view->selectionModel()->clearSelection();
    } else {
      QModelIndex index = FAdapter->index(row, 0);
      view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      // Moves the keyboard position to the row without changing the selection made just above.
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      view->scrollTo(index);
    }
    FSyncing = false;
  }

  QPointer<TListViewAdapter> FAdapter;
  QPointer<TGridDelegate> FDelegate;
  std::size_t FColumnsShown = 0;
  // Set while code changes the view, so that the selection and resize handlers do not send the
  // change back to the model as a user's action. Blocking the selection model's signals instead
  // would also cut off the view, which repaints on them.
  bool FSyncing = false;
};

// ---- list box ------------------------------------------------------------------------------------

class TListBoxBinding : public TControlBinding {
public:
  TListBoxBinding(TFormBinding& AForm, TListBox& AModel, QWidget* AParent)
      : TControlBinding(AForm, AModel, new QListWidget(AParent)) {
    auto* list = static_cast<QListWidget*>(Widget());
    WatchPointer(list->viewport());
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int ARow) {
      // currentRowChanged also comes for changes by code, unlike the combos' activated, so the
      // flag has to tell the two apart.
      if (FSyncing) return;
      if (GuardedAlive(this, [&] { if (auto* model = static_cast<TListBox*>(Model())) model->UserSelect(ARow); }))
        SyncIndex();
    });
  }
  void SyncAll() override {
    TControlBinding::SyncAll();
    SyncItems();
  }
  void Sync(const TChange& AChange) override {
    TControlBinding::Sync(AChange);
    auto* model = static_cast<TListBox*>(Model());
    if (!model) return;
    if (AChange.Kind == TChangeKind::ItemInserted) {
      FSyncing = true;
      static_cast<QListWidget*>(Widget())->insertItem(AChange.Index, Q(model->Items()[AChange.Index]));
      FSyncing = false;
    } else if (AChange.Kind == TChangeKind::Items) {
      SyncItems();
    } else if (AChange.Kind == TChangeKind::ItemIndex) {
      SyncIndex();
    }
  }

private:
  void SyncItems() {
    auto* model = static_cast<TListBox*>(Model());
    if (!model) return;
    auto* list = static_cast<QListWidget*>(Widget());
    FSyncing = true;
    list->clear();
    for (const std::string& item : model->Items()) list->addItem(Q(item));
    // Cleared before SyncIndex, which sets and clears the flag itself. Called in the middle of a
    // guarded stretch, SyncIndex would end the guard early.
    FSyncing = false;
    SyncIndex();
  }
  void SyncIndex() {
    auto* model = static_cast<TListBox*>(Model());
    if (!model || !Widget()) return;
    FSyncing = true;
    static_cast<QListWidget*>(Widget())->setCurrentRow(model->ItemIndex());
    FSyncing = false;
  }

  bool FSyncing = false;
};

}  // namespace

// The caller owns the returned binding, while the widget it creates is made as a child of AParent.
// The other three functions below work the same way.
std::unique_ptr<TControlBinding> BindComboBox(TFormBinding& AForm, TComboBox& AModel, QWidget* AParent) {
  return std::make_unique<TComboBinding>(AForm, AModel, AParent);
}

std::unique_ptr<TControlBinding> BindOfficeComboBox(TFormBinding& AForm, TOfficeComboBox& AModel, QWidget* AParent) {
  return std::make_unique<TOfficeComboBinding>(AForm, AModel, AParent);
}

std::unique_ptr<TControlBinding> BindListView(TFormBinding& AForm, TListView& AModel, QWidget* AParent) {
  return std::make_unique<TListViewBinding>(AForm, AModel, AParent);
}

std::unique_ptr<TControlBinding> BindListBox(TFormBinding& AForm, TListBox& AModel, QWidget* AParent) {
  return std::make_unique<TListBoxBinding>(AForm, AModel, AParent);
}

}  // namespace gui::qt::detail
