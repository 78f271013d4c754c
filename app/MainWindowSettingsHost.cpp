/*
 * Passes the output settings dialog straight through to live state and keeps none itself:
 * settings, preset number and folder in the main window, the overwrite choice in the options
 * dialog.
 */
#include "app/MainWindowSettingsHost.h"

#include "app/MainForm.h"
#include "app/OptionsDialog.h"

TCurrentOutputSettings& TMainWindowSettingsHost::CurrentOutputSettings() { return FMainForm.VideoSettings; }

void TMainWindowSettingsHost::SetPresetNumber(int ACode) { FMainForm.All_Trant_Number = ACode; }

std::string TMainWindowSettingsHost::OutputFolder() const { return FMainForm.Video_OutPut_Folder_Edit.Text(); }

bool TMainWindowSettingsHost::OverwriteOutputFiles() const { return FOptions.bsSkinCheckRadioBox3.Checked(); }
