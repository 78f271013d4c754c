// The bindings of the control kinds and of the non-visual components (menus, picture menus, skin
// data). Used by TFormBinding.
#pragma once

#include <QFontMetrics>
#include <QObject>
#include <QString>
#include <memory>

#include "gui/qt/QtFormBinding.h"

namespace gui::qt {

// A binding with a new widget for AControl inside AParentWidget, or nullptr for an unknown kind.
std::unique_ptr<TControlBinding> CreateControlBinding(TFormBinding& AForm, TControl& AControl, QWidget* AParentWidget);

// A binding for a pop-up menu, picture menu or skin data component; nullptr for other components.
std::unique_ptr<QObject> CreateComponentBinding(TFormBinding& AForm, TComponent& AComponent);

}  // namespace gui::qt

namespace gui {
class TComboBox;
class TOfficeComboBox;
class TListView;
class TListBox;
class TMainMenuBar;
class TPopupMenu;
class TImagesMenu;
class TSkinData;
}  // namespace gui

namespace gui::qt::detail {

std::unique_ptr<TControlBinding> BindComboBox(TFormBinding& AForm, TComboBox& AModel, QWidget* AParent);
std::unique_ptr<TControlBinding> BindOfficeComboBox(TFormBinding& AForm, TOfficeComboBox& AModel, QWidget* AParent);
std::unique_ptr<TControlBinding> BindListView(TFormBinding& AForm, TListView& AModel, QWidget* AParent);
std::unique_ptr<TControlBinding> BindListBox(TFormBinding& AForm, TListBox& AModel, QWidget* AParent);
std::unique_ptr<TControlBinding> BindMainMenuBar(TFormBinding& AForm, TMainMenuBar& AModel, QWidget* AParent);
std::unique_ptr<QObject> BindPopupMenu(TFormBinding& AForm, TPopupMenu& AModel);
std::unique_ptr<QObject> BindImagesMenu(TFormBinding& AForm, TImagesMenu& AModel);
std::unique_ptr<QObject> BindSkinData(TFormBinding& AForm, TSkinData& AModel);

// The text a list view's cell AWidth pixels wide shows for a path AText (a text holding a '/') that is
// too wide: its folder part is cut, so that the beginning and the whole file name show ("/home/us…/
// clip.mp4"); in a narrower cell "…" and the file name, and in one too narrow for that the file name cut
// in its middle. A text that fits, or holds no '/', is given back as it is (the view cuts it in the
// middle itself).
QString ElidePathText(const QString& AText, const QFontMetrics& AMetrics, int AWidth);

}  // namespace gui::qt::detail
