/*
 * Restores the settings group to its reset state, moving the input path out before the
 * whole-struct assignment would clear it.
 */
#include "catalogue/CurrentOutputSettings.h"

void TCurrentOutputSettings::Reset() {
  std::string addFileName = std::move(Video_AddFileName);
  *this = TCurrentOutputSettings{};
  Video_AddFileName = std::move(addFileName);
  Video_AudioVolume = catalogue::UnchangedVolume;
  Video_VideoBitrate = catalogue::UnsetBitrate;
  Video_AudioBitrate = catalogue::UnsetBitrate;
  Video_TimeStart = -1;
  Video_TimeLength = -1;
}
