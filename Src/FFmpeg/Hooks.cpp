// The hooks on pictures: before the output paths, every decoded video picture may be deinterlaced and
// handed to the custom hook or the frame hook libraries; after encoding, the post hooks show some of
// the encoded pictures (live preview window, preview-bitmap event), at most one per PreviewInterval.
#include <chrono>
#include <cstring>
#include <exception>

#include "Src/FFmpeg/Deinterlace.h"
#include "Src/FFmpeg/FFmpeg.h"
#include "Src/FFmpegLogger/FFmpegLogger.h"
#include "Src/Previewer/Previewer.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"

// ---- pre-processing -----------------------------------------------------------------------------------

namespace {

// Makes AFrame a writable picture of the format and size: its buffer is kept when it has that
// geometry and nobody else holds it, else a new one is allocated. False when there is no buffer.
bool PrepareWorkPicture(AVFrame*& AFrame, int AFormat, int AWidth, int AHeight) {
  if (AFrame == nullptr) {
    AFrame = ff::av_frame_alloc();
    if (AFrame == nullptr) return false;
  }
  if (AFrame->buf[0] != nullptr && AFrame->format == AFormat && AFrame->width == AWidth && AFrame->height == AHeight)
    return ff::av_frame_make_writable(AFrame) >= 0;
  ff::av_frame_unref(AFrame);
  AFrame->format = AFormat;
  AFrame->width = AWidth;
  AFrame->height = AHeight;
  if (ff::av_frame_get_buffer(AFrame, 0) < 0) {
    ff::av_frame_unref(AFrame);
    return false;
  }
  return true;
}

}  // namespace

void TCustomFFmpeg::PreProcessVideoFrame(TAVInputStream* ist, AVFrame* picture) {
  // 1.
  ++FHookFrameNumber;
  const std::int64_t pts = ist->pts;
  const bool customHook = FOnCustomHook && !FCustomHookStopped;
  if (!Fdo_deinterlace && !customHook && !Fusing_vhook) return;

  // 2. the private copy; the picture's own geometry (the decoder's context may already describe the
  // next size while it drains pictures of the old one)
  const int format = picture->format;
  const int width = picture->width;
  const int height = picture->height;
  if (width <= 0 || height <= 0 || !PrepareWorkPicture(FHookFrame, format, width, height)) {
    DefaultLogger()->Log(this, llError, "hook buf malloc error.");
    return;
  }
  bool copied = false;
  if (Fdo_deinterlace) {
    if (DeinterlacePicture(FHookFrame->data, FHookFrame->linesize, picture->data, picture->linesize, format, width,
                           height) == 0)
      copied = true;
    else
      // The hooks still work on a copy: the decoder's picture may be a reference of later pictures.
      DefaultLogger()->Log(this, llError, "Deinterlacing failed.");
  }
  if (!copied && ff::av_frame_copy(FHookFrame, picture) < 0) {
    DefaultLogger()->Log(this, llError, "hook buf malloc error.");
    return;
  }

  // 3. the custom hook before the frame hook libraries
  if (customHook) {
    RunCustomHook(FHookFrame, pts);
  } else if (Fusing_vhook) {
    TFrameHookPicture hooked{};
    for (int i = 0; i < 4; ++i) {
      hooked.data[i] = FHookFrame->data[i];
      hooked.linesize[i] = FHookFrame->linesize[i];
    }
    FrameHookProcess(FFirstHook, &hooked, format, width, height, pts);
  }

  // 4. the private picture takes the decoder's place, by reference, with the decoded picture's
  // properties (times, aspect, interlacing flags)
  AVFrame* replacement = ff::av_frame_alloc();
  if (replacement == nullptr || ff::av_frame_ref(replacement, FHookFrame) < 0 ||
      ff::av_frame_copy_props(replacement, picture) < 0) {
    ff::av_frame_free(&replacement);
    DefaultLogger()->Log(this, llError, "hook buf malloc error.");
    return;
  }
  ff::av_frame_unref(picture);
  ff::av_frame_move_ref(picture, replacement);
  ff::av_frame_free(&replacement);
}

void TCustomFFmpeg::RunCustomHook(AVFrame* APicture, std::int64_t APts) {
  const int format = APicture->format;
  const int width = APicture->width;
  const int height = APicture->height;
  bool stop = false;
  // 1.
  if (!PictureToBitmap(FHookContext, APicture->data, APicture->linesize, format, width, height)) {
    DefaultLogger()->Log(this, llError, "Cannot initialize the toRGB conversion context");
    stop = true;
  } else {
    // 2.
    TBitmap& bitmap = *FHookContext.Bitmap;
    bool update = true;
    bool stopHook = false;
    try {
      FOnCustomHook(this, &bitmap, FHookFrameNumber, APts, update, stopHook);
    } catch (const Exception& e) {
      DefaultLogger()->Log(this, llError, "Error occurs OnCustomHook: " + e.Message());
      update = false;
    } catch (const std::exception& e) {
      DefaultLogger()->Log(this, llError, std::string("Error occurs OnCustomHook: ") + e.what());
      update = false;
    } catch (...) {
      DefaultLogger()->Log(this, llError, "Error occurs OnCustomHook: Unknown exception");
      update = false;
    }
    stop = stopHook;
    // 3., 4. what the handler drew back into the picture: straight into it when it has the bitmap's
    // format, else through the converted picture and the way back. Only the picture's own pixels of
    // each row are copied (bitmap rows and picture strides are padded differently). A picture the
    // handler did not update is not touched, so it does not pass through a lossy round trip.
    if (update && bitmap.Width() == width && bitmap.Height() == height &&
        !BitmapToPicture(FHookContext, APicture->data, APicture->linesize, format, width, height)) {
      DefaultLogger()->Log(this, llError, "Cannot initialize the fromRGB conversion context");
      stop = true;
    }
  }
  // 5. neither the custom hook nor the frame hook libraries run again in this run
  if (stop) {
    FCustomHookStopped = true;
    Fusing_vhook = false;
  }
}

// ---- post hooks ---------------------------------------------------------------------------------------

std::int64_t TCustomFFmpeg::PostHookClock() const { return ff::av_gettime(); }

void TCustomFFmpeg::RunPostHooks(AVCodecContext* enc, const AVFrame* picture) {
  if (enc == nullptr || picture == nullptr || !FHasPostHooks.load()) return;
  TPostHookLockGuard lock;
  // 1.
  TPostHooks hooks = FPostHooks;
  const int format = picture->format >= 0 ? picture->format : enc->pix_fmt;
  const int width = picture->width > 0 ? picture->width : enc->width;
  const int height = picture->height > 0 ? picture->height : enc->height;
  const std::int64_t pts =
      picture->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ff::av_rescale_q(picture->pts, enc->time_base, AV_TIME_BASE_Q);
  TPostHookContext& post = FPostContext;
  if (hooks.Contains(phBitmap) && FOnPreviewBitmap) {
    // 2.
    post.preview_cur_time = PostHookClock();
    if (post.preview_cur_time - post.preview_last_time > PreviewInterval) {
      if (PictureToBitmap(post.Context, picture->data, picture->linesize, format, width, height)) {
        FOnPreviewBitmap(this, post.Context.Bitmap.get(), FHookFrameNumber, pts);
      } else {
        DefaultLogger()->Log(this, llError, "Cannot initialize the toRGB conversion context");
        hooks = hooks.Without(phBitmap);
      }
      post.preview_last_time = post.preview_cur_time;
    }
  } else if (hooks.Contains(phPreview)) {
    // 3.
    post.preview_cur_time = PostHookClock();
    if (post.preview_cur_time - post.preview_last_time > PreviewInterval) {
      bool ok = false;
      if (PictureToBitmap(post.Context, picture->data, picture->linesize, format, width, height)) {
        if (!post.Previewer) post.Previewer = std::make_shared<TPreviewer>();
        ok = post.Previewer->PaintFrame(post.Context.Bitmap.get(), FHookFrameNumber, pts);
      } else {
        DefaultLogger()->Log(this, llError, "Cannot initialize the toRGB conversion context");
      }
      post.preview_last_time = post.preview_cur_time;
      if (!ok) hooks = hooks.Without(phPreview);
    }
  }
  // 4.
  UpdatePostHooks(hooks);
}
