// The bindings of the control kinds and of the non-visual components (menus, picture menus, skin
// data). Used by TFormBinding.
#pragma once

#include <QObject>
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

}  // namespace gui::qt::detail
