// The program's windows started as at program start and bound to Qt (offscreen platform unless the
// environment names another), with a scripted dialog service and a shell that opens nothing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <memory>

#include "app/AboutForm.h"
#include "app/MainForm.h"
#include "app/ProgramStart.h"
#include "app/qt/AppPictures.h"
#include "gui/model/ScriptedDialogService.h"
#include "gui/qt/QtHost.h"
#include "tests/support/TestSupport.h"

namespace main_window_test {

class TNoWaitView : public IStartView {
public:
  void ShowSplash(TForm7& ASplash) override { ASplash.Show(); }
  void Wait(int) override {}
  void HideSplash(TForm7& ASplash) override { ASplash.Hide(); }
};

class TNoShell : public IShell {
public:
  bool OpenDocument(const std::string&) override { return true; }
  bool PowerOff() override { return true; }
};

class TMainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui::Application().Reset();
    FHost = std::make_unique<gui::qt::TQtHost>(*qApp);
    gui::Application().SetDialogs(&FDialogs);  // no real dialog may open in a test
    app_qt::RegisterAppPictures();
    FContext = std::make_unique<TProgramContext>(
        TProgramPaths::Make(FProgram.Path().string(), FHome.Path().string()), FShell);
    TNoWaitView view;
    FWindows = StartProgram(*FContext, view);
  }
  void TearDown() override {
    FWindows.reset();
    FHost.reset();
    gui::Application().Reset();
  }

  TForm1& Main() { return *FWindows->Form1; }
  QWidget* Window() { return FHost->Bind(Main()).Window(); }
  // The widget of a control of the main window.
  template <typename T = QWidget>
  T* WidgetOf(const gui::TControl& AControl) {
    return qobject_cast<T*>(FHost->Bind(Main()).WidgetOf(&AControl));
  }
  // The main window shown and laid out.
  QWidget* ShowMain() {
    QWidget* window = Window();
    Main().Show();
    QApplication::processEvents();
    return window;
  }
  // The pop-up menu on screen, or nullptr.
  static QMenu* ShownMenu() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) return menu;
    return nullptr;
  }

  testing_support::TempDir FProgram{"tarsimo-program"};
  testing_support::TempDir FHome{"tarsimo-home"};
  TNoShell FShell;
  gui::TScriptedDialogService FDialogs;
  std::unique_ptr<gui::qt::TQtHost> FHost;
  std::unique_ptr<TProgramContext> FContext;
  std::unique_ptr<TProgramWindows> FWindows;
};

}  // namespace main_window_test
