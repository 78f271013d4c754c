#include "app/ProgramStart.h"

#include "app/MainWindowSettingsHost.h"
#include "platform/ResourceLimits.h"

TProgramWindows::~TProgramWindows() {
  if (Form1 && gui::Application().MainForm() == Form1.get()) gui::Application().SetMainForm(nullptr);
  Form6.reset();
  Form5.reset();
  Form2.reset();
  Form1.reset();
}

std::unique_ptr<TProgramWindows> StartProgram(TProgramContext& AContext, IStartView& AView) {
  // Each file of the conversion list keeps its input open until its batch starts: the list may hold
  // more files than a desktop session's usual limit of open files allows.
  platform::RaiseOpenFileLimit();
  gui::TApplication& application = gui::Application();
  application.SetTitle(kProgramTitle);
  application.SetHelpFile(kHelpFile);

  auto splash = std::make_unique<TForm7>();
  AView.ShowSplash(*splash);

  auto windows = std::make_unique<TProgramWindows>();
  windows->Form1 = std::make_unique<TForm1>(AContext);
  application.SetMainForm(windows->Form1.get());
  windows->Form2 = std::make_unique<TForm2>();
  windows->Form5 = std::make_unique<TForm5>(AContext, *windows->Form1);
  windows->Form6 =
      std::make_unique<TForm6>(std::make_unique<TMainWindowSettingsHost>(*windows->Form1, *windows->Form5));
  windows->Form1->AttachDialogs(windows->Form2.get(), windows->Form5.get(), windows->Form6.get());

  AView.Wait(kSplashMilliseconds);
  AView.HideSplash(*splash);
  splash.reset();
  return windows;
}
