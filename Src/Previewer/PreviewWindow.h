// The window the live preview paints into, as the engine sees it.
//
// The engine has no user interface of its own: the program registers a factory at start (the Qt one
// lives in gui/qt), and tests register fakes. Without a registered factory no preview window is ever
// made and previews cost nothing but the picture conversion.
//
// Threads: every method of a window, its creation and its destruction run on the main thread. The
// factory itself is stored under a lock, so SetPreviewWindowFactory and HasPreviewWindowFactory may be
// called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Bitmap.h"

class IPreviewWindow {
public:
  // Frees the window (main thread). The close callback is never called afterwards.
  virtual ~IPreviewWindow() = default;
  // Makes the window visible: a plain stay-on-top tool window without owner, only a close button,
  // centred on the screen, its client area AClientWidth x AClientHeight. Called once, on the first
  // picture; later pictures never resize it.
  virtual void Show(int AClientWidth, int AClientHeight) = 0;
  virtual void SetCaption(const std::string& AText) = 0;
  // Draws ABitmap with its top-left corner at the client area's top-left corner. ABitmap is valid only
  // during the call: a window that repaints later keeps its own copy.
  virtual void Paint(const TBitmap& ABitmap) = 0;
};

// Makes a window (not yet shown). AOnClose is called on the main thread when the user closes the
// window; the window then hides. May return nullptr when no window can be made.
using TPreviewWindowFactory = std::function<std::unique_ptr<IPreviewWindow>(std::function<void()> AOnClose)>;

// Installs (or, with an empty function, removes) the factory. Windows made before keep living.
void SetPreviewWindowFactory(TPreviewWindowFactory AFactory);
bool HasPreviewWindowFactory();
// A window from the registered factory; nullptr without one. Main thread.
std::unique_ptr<IPreviewWindow> NewPreviewWindow(std::function<void()> AOnClose);
