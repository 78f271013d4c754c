// TPreviewer: the live preview of one conversion. It owns a preview window (PreviewWindow.h), made on
// the first picture and sized to it, shows each picture it is given with the picture's time in the
// caption, and notices when the user closes the window.
//
// Threads: PaintFrame and the destructor may be called from any thread; they hand all window work to
// the main thread through platform::CallInMainThread and wait for it (on the main thread it runs at
// once). A caller that is not the main thread must not hold a lock the main thread may wait for
// without serving its call queue (the transcoder's post-hook lock is taken that way, see
// TPostHookLockGuard). FForm is touched on the main thread only; FClosed only goes from false to true
// (set on the main thread, read anywhere); FBitmap, FFrameNumber and FPTS are written by the painting
// thread before the main-thread call and read during it, which the call's hand-over orders.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Src/Previewer/PreviewWindow.h"
#include "platform/Bitmap.h"

class TPreviewer {
public:
  // Makes no window yet.
  TPreviewer() = default;
  // Frees the window on the main thread (waiting for it) when one was made.
  ~TPreviewer();
  TPreviewer(const TPreviewer&) = delete;
  TPreviewer& operator=(const TPreviewer&) = delete;

  // Shows ABitmap (not kept: it must stay valid during the call only) with the caption of APTS
  // (microseconds, "HH:MM:SS.mmm" or "N/A" for AV_NOPTS_VALUE). The first call makes the window. Does
  // nothing once the user closed the window. Returns false when the window has been closed (also when
  // it is closed during this call), true otherwise, including when no preview window factory is
  // registered (nothing is shown then and the main thread is not involved).
  bool PaintFrame(const TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS);

  bool Closed() const { return FClosed; }
  int FrameNumber() const { return FFrameNumber; }  // of the last painted picture (kept, not shown)

private:
  void DoPaintFrame();  // main thread
  void CreateForm();    // main thread
  void FreeForm();      // main thread
  void FormCloseQuery();  // main thread: the user closes the window

  std::unique_ptr<IPreviewWindow> FForm;  // main thread only; nullptr until the first picture
  std::atomic<bool> FHasForm{false};      // FForm was made and not freed
  std::atomic<bool> FClosed{false};
  const TBitmap* FBitmap = nullptr;       // the picture being painted (not owned)
  std::atomic<int> FFrameNumber{0};
  std::int64_t FPTS = 0;
};
