// The output settings dialog's host in the program: the main window TForm1 and the options dialog TForm5.
// Main thread only. Neither window is owned; both must outlive the host.
#pragma once

#include "settings_dialog/SettingsDialogHost.h"

class TForm1;
class TForm5;

class TMainWindowSettingsHost : public ISettingsDialogHost {
public:
  TMainWindowSettingsHost(TForm1& AMainForm, TForm5& AOptions) : FMainForm(AMainForm), FOptions(AOptions) {}

  TCurrentOutputSettings& CurrentOutputSettings() override;
  void SetPresetNumber(int ACode) override;
  std::string OutputFolder() const override;
  bool OverwriteOutputFiles() const override;

private:
  TForm1& FMainForm;
  TForm5& FOptions;
};
