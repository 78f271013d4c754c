// What the output settings dialog uses of the other windows: the main window's current output settings,
// its preset-code field and output folder, and the options dialog's overwrite radio.
//
// The program's host (app/MainWindowSettingsHost.h) reads and writes the windows themselves; tests give a
// plain implementation. Every call is made on the main thread, by the dialog's handlers; nothing is locked.
#pragma once

#include <string>

#include "catalogue/CurrentOutputSettings.h"

class ISettingsDialogHost {
public:
  virtual ~ISettingsDialogHost() = default;

  // The main window's current output settings (its Video_ fields), read and written in place.
  virtual TCurrentOutputSettings& CurrentOutputSettings() = 0;
  // Stores a dialog preset code in the main window's All_Trant_Number (which nothing reads).
  virtual void SetPresetNumber(int ACode) = 0;
  // The text of the main window's output folder edit, as it stands.
  virtual std::string OutputFolder() const = 0;
  // True when the options dialog's radio "直接覆盖输出文件" is checked: an existing output file is then
  // overwritten instead of the new name being numbered.
  virtual bool OverwriteOutputFiles() const = 0;
};
