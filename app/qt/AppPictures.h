// The pictures the program draws itself (splash, empty-list picture, tool bar, batch and player
// buttons, category and format pictures), registered with the Qt binding under the keys of
// app_pictures (app/MainForm.h), and the output settings dialog's category pictures.
// Threads: main thread, after the QApplication and the host exist (the pictures use the host's font).
#pragma once

namespace app_qt {

void RegisterAppPictures();

}  // namespace app_qt
