/*
 * Passes each picture to the main thread through member fields, makes the window there when
 * needed, and lets the window's close callback set the flag that stops later painting.
 */
#include "Src/Previewer/Previewer.h"

#include "Src/FFUtils.h"
#include "platform/MainThread.h"

TPreviewer::~TPreviewer() {
  if (FHasForm) platform::CallInMainThread([this] { FreeForm(); });
}

bool TPreviewer::PaintFrame(const TBitmap* ABitmap, int AFrameNumber, std::int64_t APTS) {
  if (!FClosed && HasPreviewWindowFactory()) {
    FBitmap = ABitmap;
    FFrameNumber = AFrameNumber;
    FPTS = APTS;
    platform::CallInMainThread([this] { DoPaintFrame(); });
    FBitmap = nullptr;
  }
  // Read again after the call, since the window may have been closed while it ran.
  return !FClosed;
}

void TPreviewer::DoPaintFrame() {
  if (FClosed) return;
  if (!FForm) {
    if (FBitmap == nullptr) return;
    CreateForm();
    if (!FForm) return;
  }
  FForm->SetCaption(FormatDuration(FPTS));
  if (FBitmap != nullptr) FForm->Paint(*FBitmap);
}

void TPreviewer::CreateForm() {
  FForm = NewPreviewWindow([this] { FormCloseQuery(); });
  // FHasForm stays false here, so the next picture tries again.
  if (!FForm) return;
  FHasForm = true;
  FForm->Show(FBitmap->Width(), FBitmap->Height());
}

void TPreviewer::FreeForm() {
  FForm.reset();
  FHasForm = false;
}

void TPreviewer::FormCloseQuery() { FClosed = true; }
