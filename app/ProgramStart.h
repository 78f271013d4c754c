// Program start up to the message loop: the process's open-file limit raised as far as it goes, the
// application's title and help file, the splash picture, the main window and the dialogs (about box,
// options, output settings) created in this order, a wait of 1000 ms, and the splash freed. A dialog or
// box shown while the splash is up (a settings file that cannot be written) hides the splash first, for
// good: the splash stays on top of every window and would cover it; the wait is then left out.
//
// How the splash is shown and how the wait passes is the view's business: the program shows it on
// screen and keeps serving its events while it waits; tests record the calls.
//
// Threads: main thread only.
#pragma once

#include <memory>

#include "app/AboutForm.h"
#include "app/MainForm.h"
#include "app/OptionsDialog.h"
#include "app/ProgramContext.h"
#include "app/SplashForm.h"
#include "settings_dialog/SettingsForm.h"

inline constexpr const char* kProgramTitle = "TarsimoMOV视频转换器";
inline constexpr const char* kHelpFile = kHelpFileName;  // see ProgramContext.h
inline constexpr int kSplashMilliseconds = 1000;

class IStartView {
public:
  virtual ~IStartView() = default;
  // Shows the splash and paints it at once.
  virtual void ShowSplash(TForm7& ASplash) = 0;
  // Lets AMilliseconds pass.
  virtual void Wait(int AMilliseconds) = 0;
  // Hides the splash (once; it is freed right after).
  virtual void HideSplash(TForm7& ASplash) = 0;
};

// The windows of the program, owned together; destroyed in the reverse order of their creation.
struct TProgramWindows {
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<TForm2> Form2;
  std::unique_ptr<TForm5> Form5;
  std::unique_ptr<TForm6> Form6;

  TProgramWindows() = default;
  TProgramWindows(const TProgramWindows&) = delete;
  TProgramWindows& operator=(const TProgramWindows&) = delete;
  ~TProgramWindows();
};

// Runs the start. The main window becomes the application's main form (its closing ends the program).
std::unique_ptr<TProgramWindows> StartProgram(TProgramContext& AContext, IStartView& AView);
