// Current frame capture (host thread) and the frame hook (video thread).
#include <cstdio>
#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

TBitmap* TCustomPlayer::CurrentFrame() {
  std::int64_t pts;
  return CurrentFrame(pts);
}

TBitmap* TCustomPlayer::CurrentFrame(std::int64_t& APTS) {
  if (!FRGBContext) {
    FRGBContext = std::make_unique<TRGBConvertContext>();
    ResetRGBConvertContext(*FRGBContext);
  }
  if (!FRGBContext->Bitmap) FRGBContext->Bitmap = std::make_unique<TBitmap>();
  TBitmap* bitmap = FRGBContext->Bitmap.get();
  std::lock_guard<std::recursive_mutex> guard(FStateLock);
  TVideoState* is = FVideoState;
  if (is == nullptr || is->video_st == nullptr || is->video_ctx == nullptr) {
    bitmap->SetSize(0, 0);
    APTS = -1;
    return bitmap;
  }
  // Until a picture is there, black of the size the filters give (pictures stored turned are shown
  // upright), or of the decoder's before the graph is built.
  // The video thread sets the filters' width before their height: a reading between the two takes the
  // decoder's size, not a width without a height.
  int width = is->out_width, height = is->out_height;
  if (width <= 0 || height <= 0) {
    width = is->video_ctx->width;
    height = is->video_ctx->height;
  }
  bitmap->SetSize(width, height);
  bitmap->Fill(ColorRGB(0, 0, 0));
  {
    // The picture on screen, once one was shown: its queue slot may already hold the next one.
    std::lock_guard<std::mutex> shownGuard(is->shown.Lock);
    if (SDL_Overlay* overlay = is->shown.Overlay) {
      APTS = PositionOfClock(is, is->shown.PTS);
      sdl::SDL_LockYUVOverlay(overlay);
      const std::uint8_t* data[4] = {overlay->pixels[0], overlay->pixels[2], overlay->pixels[1], nullptr};
      int linesize[4] = {overlay->pitches[0], overlay->pitches[2], overlay->pitches[1], 0};
      bool ok =
          UnpaddedPictureToBitmap(*FRGBContext, data, linesize, AV_PIX_FMT_YUV420P, is->shown.Width, is->shown.Height);
      sdl::SDL_UnlockYUVOverlay(overlay);
      bitmap = FRGBContext->Bitmap.get();
      if (!ok) bitmap->SetSize(0, 0);
      return bitmap;
    }
  }
  // Nothing shown yet: the picture at the head of the queue, black while none is queued (before that
  // the slot is the video thread's, its overlay just made or half written; see TQueuedPicture). Read
  // under pictq_mutex: while the head is queued and the mutex held, neither the video thread nor
  // AllocPicture touches it.
  sdl::SDL_mutexP(is->pictq_mutex);
  TQueuedPicture& vp = is->pictq[is->pictq_rindex];
  APTS = PositionOfClock(is, vp.PTS);
  if (is->pictq_size > 0 && vp.Overlay != nullptr) {
    sdl::SDL_LockYUVOverlay(vp.Overlay);
    const std::uint8_t* data[4] = {vp.Overlay->pixels[0], vp.Overlay->pixels[2], vp.Overlay->pixels[1], nullptr};
    int linesize[4] = {vp.Overlay->pitches[0], vp.Overlay->pitches[2], vp.Overlay->pitches[1], 0};
    bool ok = UnpaddedPictureToBitmap(*FRGBContext, data, linesize, AV_PIX_FMT_YUV420P, vp.Width, vp.Height);
    bitmap = FRGBContext->Bitmap.get();
    if (!ok) bitmap->SetSize(0, 0);
    sdl::SDL_UnlockYUVOverlay(vp.Overlay);
  }
  sdl::SDL_mutexV(is->pictq_mutex);
  return bitmap;
}

bool TCustomPlayer::DoHook(const AVFrame* /*AFrame*/, std::uint8_t* const AData[4], const int ALinesize[4],
                           int AWidth, int AHeight, double APTS) {
  if (!Hook || !OnHook) return false;
  if (!FHookContext) {
    FHookContext = std::make_unique<TRGBConvertContext>();
    ResetRGBConvertContext(*FHookContext);
  }
  TRGBConvertContext& ctx = *FHookContext;
  // The overlay's planes have no room for the scaler's blocks: both ways go through a padded copy.
  const std::uint8_t* src[4] = {AData[0], AData[1], AData[2], nullptr};
  if (!UnpaddedPictureToBitmap(ctx, src, ALinesize, AV_PIX_FMT_YUV420P, AWidth, AHeight)) {
    DefaultLogger()->Log(this, llError, "Cannot initialize the toRGB conversion context");
    return false;
  }
  TVideoState* is = FVideoState;
  std::int64_t pts = is != nullptr ? PositionOfClock(is, APTS) : PositionOfTime(APTS, 0);
  // Whatever the handler does, nothing may escape into the video thread: a handler that fails or leaves
  // the bitmap at another size leaves the picture as decoded.
  try {
    OnHook(this, ctx.Bitmap.get(), pts);
  } catch (const std::exception& e) {
    DefaultLogger()->Log(this, llError, std::string("Error occurs OnHook: ") + e.what());
    return false;
  } catch (...) {
    DefaultLogger()->Log(this, llError, "Error occurs OnHook: unknown exception");
    return false;
  }
  if (ctx.Bitmap->Width() != AWidth || ctx.Bitmap->Height() != AHeight) {
    char text[160];
    std::snprintf(text, sizeof text, "Error occurs OnHook: the bitmap was resized from %dx%d to %dx%d", AWidth,
                  AHeight, ctx.Bitmap->Width(), ctx.Bitmap->Height());
    DefaultLogger()->Log(this, llError, text);
    return false;
  }
  TPaddedPicture& yuv = ctx.SourcePicture;
  if (!BitmapToPicture(ctx, yuv.Data(), yuv.Linesize(), AV_PIX_FMT_YUV420P, AWidth, AHeight)) {
    DefaultLogger()->Log(this, llError, "Cannot initialize the fromRGB conversion context");
    return false;
  }
  yuv.CopyTo(AData, ALinesize);
  return true;
}
