// The read-back of the output settings dialog: the shown texts of its six parameter combos written into
// the main window's current output settings.
//
// In this order, each text compared whole and case-sensitively (the rules of catalogue/ParameterTexts.h):
//   size           -> Video_FrameSize        ("保持原分辨率", "该格式无视频" give the empty text)
//   frame rate     -> Video_FrameRate        ("保持原帧速率", "无视频" give the empty text)
//   video bitrate  -> Video_VideoBitrate     ("无视频" gives -1000; else whole kbps * 1000)
//   sample rate    -> Video_AudioSampleRate  ("自动音频采样率" gives "AUTO")
//   audio bitrate  -> Video_AudioBitrate     ("自动音频比特率" gives -1000; else kbps * 1000, decimals exact)
//   aspect         -> Video_FrameAspectRatio (an unknown text leaves the field as it was)
//
// A bitrate text without a valid number in front of "kbps" (an empty combo, for instance) is a
// conversion error: Exception "'<number text>' is not a valid integer value" (or "... floating point
// value" for a decimal audio bitrate) is raised at that step, and the fields of the earlier steps keep
// what they were given. The dialog's choice lists never produce such a text.
//
// Pure routine; callable from any thread.
#pragma once

#include "catalogue/CurrentOutputSettings.h"
#include "catalogue/ParameterTexts.h"

namespace settings_dialog {

void ReadBackDialogParams(const catalogue::TParamTexts& ATexts, TCurrentOutputSettings& ASettings);

}  // namespace settings_dialog
