#include "app/ProgramStart.h"

#include <functional>

#include "app/MainWindowSettingsHost.h"
#include "gui/model/ScriptedDialogService.h"
#include "platform/ResourceLimits.h"

namespace {

// The windows' dialogs while the splash is up. The splash stays on top of every other window, so a box
// shown meanwhile (the one that says "option.ini" cannot be written, for instance) would lie under it,
// out of sight, with the start waiting for its answer: the splash goes first.
class TSplashGoesFirst : public gui::IDialogService {
public:
  TSplashGoesFirst(gui::IDialogService& ADialogs, std::function<void()> AHideSplash)
      : FDialogs(ADialogs), FHideSplash(std::move(AHideSplash)) {}

  std::optional<gui::TOpenFilesAnswer> OpenFiles(const gui::TOpenFilesRequest& ARequest) override {
    FHideSplash();
    return FDialogs.OpenFiles(ARequest);
  }
  std::optional<std::string> SelectFolder(const gui::TSelectFolderRequest& ARequest) override {
    FHideSplash();
    return FDialogs.SelectFolder(ARequest);
  }
  std::optional<gui::TSavePictureAnswer> SavePicture(const gui::TSavePictureRequest& ARequest) override {
    FHideSplash();
    return FDialogs.SavePicture(ARequest);
  }
  std::optional<int> ChooseSkin(const gui::TChooseSkinRequest& ARequest) override {
    FHideSplash();
    return FDialogs.ChooseSkin(ARequest);
  }
  gui::TModalResult MessageBox(const gui::TMessageRequest& ARequest) override {
    FHideSplash();
    return FDialogs.MessageBox(ARequest);
  }

private:
  gui::IDialogService& FDialogs;
  std::function<void()> FHideSplash;
};

}  // namespace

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
  application.SetIcon(app_pictures::kProgramIcon);

  auto splash = std::make_unique<TForm7>();
  AView.ShowSplash(*splash);
  bool splashShown = true;
  auto hideSplash = [&] {
    if (!splashShown) return;
    splashShown = false;
    AView.HideSplash(*splash);
  };
  TSplashGoesFirst dialogs(application.Dialogs(), hideSplash);
  gui::TScopedDialogService dialogsWhileStarting(dialogs);

  auto windows = std::make_unique<TProgramWindows>();
  windows->Form1 = std::make_unique<TForm1>(AContext);
  application.SetMainForm(windows->Form1.get());
  windows->Form2 = std::make_unique<TForm2>();
  windows->Form5 = std::make_unique<TForm5>(AContext, *windows->Form1);
  windows->Form6 =
      std::make_unique<TForm6>(std::make_unique<TMainWindowSettingsHost>(*windows->Form1, *windows->Form5));
  windows->Form1->AttachDialogs(windows->Form2.get(), windows->Form5.get(), windows->Form6.get());

  if (splashShown) AView.Wait(kSplashMilliseconds);  // a box took it away already: no wait for nothing
  hideSplash();
  splash.reset();
  return windows;
}
