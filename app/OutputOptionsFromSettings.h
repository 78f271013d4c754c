// Turning the main window's current output settings into a task's output options record.
//
// The sentinels of the settings are not passed on: a video bitrate of -1000, an audio bitrate of -1000
// or -2000, a sample rate "AUTO" or empty, an audio codec "AUTO" or empty, empty texts. "libx264" as
// video codec also selects the encoder preset "libx264-default".
//
// Pure routines; any thread.
#pragma once

#include <string>

#include "Src/FFmpeg/OptionRecords.h"
#include "catalogue/CurrentOutputSettings.h"

enum class TSettingsCopy {
  NewTask,     // a record just set to its defaults for a file being added: volume "256" gives 256
  DormantCopy  // the window's own record AOO, written over: volume "256" leaves the record's volume
};

// Applies the settings to AOptions field by field. Raises Exception ("'x' is not a valid integer
// value") when the channels, sample rate or volume text is not a whole number; the fields before it are
// written then.
void SettingsToOutputOptions(const TCurrentOutputSettings& ASettings, TOutputOptions& AOptions, TSettingsCopy AMode);

// A whole decimal number (blanks in front allowed, an optional sign), or a hexadecimal one written
// "$1F" or "0x1F", within the int range. Anything else raises Exception "'<text>' is not a valid
// integer value".
int StrToInt(const std::string& AText);

// "vcd", "svcd", "dvd" give the targets; any other text ttIgnore.
TOptionTargetType TargetTypeOfText(const std::string& AText);
// "PAL" and "NTSC" (this spelling only) give the norms; any other text ntAuto.
TOptionNormType NormTypeOfText(const std::string& AText);
