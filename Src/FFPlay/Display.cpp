// The video surface and what is drawn on it: the picture at the head of the picture queue (fitted by
// the display aspect, with due subtitles blended in) or the audio display. Play thread only.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {

void FillRect(SDL_Surface* AScreen, int AX, int AY, int AW, int AH, Uint32 AColor) {
  if (AW <= 0 || AH <= 0) return;
  SDL_Rect rect{static_cast<Sint16>(AX), static_cast<Sint16>(AY), static_cast<Uint16>(AW), static_cast<Uint16>(AH)};
  sdl::SDL_FillRect(AScreen, &rect, AColor);
}

// Fills the surface outside APicture with AColor and brings those strips to the screen.
void FillAround(SDL_Surface* AScreen, const SDL_Rect& APicture, Uint32 AColor) {
  const int sw = AScreen->w, sh = AScreen->h;
  const int x0 = std::clamp<int>(APicture.x, 0, sw), y0 = std::clamp<int>(APicture.y, 0, sh);
  const int x1 = std::clamp<int>(APicture.x + APicture.w, x0, sw), y1 = std::clamp<int>(APicture.y + APicture.h, y0, sh);
  const SDL_Rect strips[4] = {
      {0, 0, static_cast<Uint16>(sw), static_cast<Uint16>(y0)},                                      // above
      {0, static_cast<Sint16>(y1), static_cast<Uint16>(sw), static_cast<Uint16>(sh - y1)},           // below
      {0, static_cast<Sint16>(y0), static_cast<Uint16>(x0), static_cast<Uint16>(y1 - y0)},           // left
      {static_cast<Sint16>(x1), static_cast<Sint16>(y0), static_cast<Uint16>(sw - x1), static_cast<Uint16>(y1 - y0)}};
  SDL_Rect filled[4];
  int n = 0;
  for (const SDL_Rect& strip : strips) {
    if (strip.w == 0 || strip.h == 0) continue;
    filled[n] = strip;
    sdl::SDL_FillRect(AScreen, &filled[n], AColor);
    ++n;
  }
  if (n > 0) sdl::SDL_UpdateRects(AScreen, n, filled);
}

// Black on the surface around AKept (an empty rectangle: the whole surface), which becomes the place of
// the last picture; the whole redraw is done.
void BlackenAround(TVideoState* is, const SDL_Rect& AKept) {
  SDL_Surface* screen = is->Owner->Fscreen;
  FillAround(screen, AKept, sdl::SDL_MapRGB(screen->format, 0, 0, 0));
  is->picture_rect = AKept;
  is->redraw_whole = false;
}

}  // namespace

void BlendSubtitleRect(std::uint8_t* const AData[3], const int ALinesize[3], const AVSubtitleRect* ARect,
                       int AImageWidth, int AImageHeight) {
  if (ARect->type != SUBTITLE_BITMAP || ARect->data[0] == nullptr || ARect->data[1] == nullptr) return;
  const int fitW = std::clamp(ARect->w, 0, AImageWidth), fitH = std::clamp(ARect->h, 0, AImageHeight);
  const int fitX = std::clamp(ARect->x, 0, AImageWidth - fitW), fitY = std::clamp(ARect->y, 0, AImageHeight - fitH);
  const auto* palette = reinterpret_cast<const std::uint32_t*>(ARect->data[1]);
  const int colours = std::max(ARect->nb_colors, 0);
  auto entry = [&](int AX, int AY) -> std::uint32_t {  // AX, AY inside the rectangle
    const int index = ARect->data[0][AY * ARect->linesize[0] + AX];
    return index < colours ? palette[index] : 0;  // an index past the palette is transparent
  };
  // Luma, pixel by pixel.
  for (int y = 0; y < fitH; ++y) {
    std::uint8_t* row = AData[0] + static_cast<std::ptrdiff_t>(fitY + y) * ALinesize[0] + fitX;
    for (int x = 0; x < fitW; ++x) {
      const std::uint32_t yuva = entry(x, y);
      const int a = static_cast<int>(yuva >> 24), luma = static_cast<int>((yuva >> 16) & 0xff);
      row[x] = static_cast<std::uint8_t>((row[x] * (255 - a) + luma * a) / 255);
    }
  }
  // Chroma, once per 2 x 2 block with the n covered pixels of the block: alpha sum / 4, so that one
  // opaque pixel moves the sample a quarter of the way and four take their average colour.
  if (fitW == 0 || fitH == 0) return;
  for (int cy = fitY / 2; cy <= (fitY + fitH - 1) / 2; ++cy) {
    const int y0 = std::max(2 * cy, fitY), y1 = std::min(2 * cy + 2, fitY + fitH);
    for (int cx = fitX / 2; cx <= (fitX + fitW - 1) / 2; ++cx) {
      const int x0 = std::max(2 * cx, fitX), x1 = std::min(2 * cx + 2, fitX + fitW);
      int n = 0, alphas = 0, sumU = 0, sumV = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t yuva = entry(x - fitX, y - fitY);
          ++n;
          alphas += static_cast<int>(yuva >> 24);
          sumU += static_cast<int>((yuva >> 8) & 0xff);
          sumV += static_cast<int>(yuva & 0xff);
        }
      const int a = alphas >> 2;
      std::uint8_t& u = AData[1][static_cast<std::ptrdiff_t>(cy) * ALinesize[1] + cx];
      std::uint8_t& v = AData[2][static_cast<std::ptrdiff_t>(cy) * ALinesize[2] + cx];
      u = static_cast<std::uint8_t>((n * u * (255 - a) + a * sumU) / (255 * n));
      v = static_cast<std::uint8_t>((n * v * (255 - a) + a * sumV) / (255 * n));
    }
  }
}

namespace {

// Blends the due subtitle (the head of the subtitle queue) into the overlay of a picture at APTS.
void BlendDueSubtitle(TVideoState* is, SDL_Overlay* AOverlay, double APTS) {
  if (is->subtitle_st == nullptr) return;
  sdl::SDL_mutexP(is->subpq_mutex);
  if (is->subpq_size > 0) {
    TSubPicture& sp = is->subpq[is->subpq_rindex];
    if (APTS >= sp.pts + sp.sub.start_display_time / 1000.0) {
      sdl::SDL_LockYUVOverlay(AOverlay);
      std::uint8_t* data[3] = {AOverlay->pixels[0], AOverlay->pixels[2], AOverlay->pixels[1]};
      int linesize[3] = {AOverlay->pitches[0], AOverlay->pitches[2], AOverlay->pitches[1]};
      for (unsigned i = 0; i < sp.sub.num_rects; ++i)
        BlendSubtitleRect(data, linesize, sp.sub.rects[i], AOverlay->w, AOverlay->h);
      sdl::SDL_UnlockYUVOverlay(AOverlay);
    }
  }
  sdl::SDL_mutexV(is->subpq_mutex);
}

// Display aspect ratio of a picture: the surface's own (AspectRatio < 0), AspectRatio (> 0), or the
// picture's shape with its sample aspect ratio.
double DisplayAspect(TVideoState* is, int AWidth, int AHeight, AVRational ASampleAspect) {
  const float wanted = is->Owner->AspectRatio();
  if (wanted < 0 && is->width != 0 && is->height != 0) return static_cast<double>(is->width) / is->height;
  if (wanted > 0) return wanted;
  double sar = ASampleAspect.num != 0 && ASampleAspect.den != 0 ? av_q2d(ASampleAspect) : 1;
  if (!(sar > 0) || !std::isfinite(sar)) sar = 1;
  return AHeight > 0 ? sar * AWidth / AHeight : 1;
}

// Shows the picture on screen (or, before the first one, the queued head of the picture queue), fitted
// by the display aspect.
void DisplayPicture(TVideoState* is) {
  // The head slot holds a picture only while it is queued (see TQueuedPicture). Only this thread
  // releases the head, so a head seen queued stays so during this call.
  sdl::SDL_mutexP(is->pictq_mutex);
  const bool headQueued = is->pictq_size > 0;
  sdl::SDL_mutexV(is->pictq_mutex);
  // Only this thread changes the shown picture, but for Stop's forced close on the host's thread,
  // which frees it under FDataLock, held here: so this thread reads it without the lock, and the
  // overlay stays while it draws. The lock is held for the subtitle's blending only, never across the
  // drawing (a display call; see the header).
  TShownPicture& shown = is->shown;
  SDL_Overlay* overlay = shown.Overlay;
  int width = shown.Width, height = shown.Height;
  double pts = shown.PTS;
  AVRational sar = shown.SampleAspect;
  if (overlay == nullptr && headQueued) {
    TQueuedPicture& vp = is->pictq[is->pictq_rindex];
    overlay = vp.Overlay;
    width = vp.Width, height = vp.Height, pts = vp.PTS, sar = vp.SampleAspect;
  }
  if (overlay == nullptr) {
    if (is->redraw_whole) BlackenAround(is, SDL_Rect{0, 0, 0, 0});  // no picture yet: all black
    return;
  }
  {
    std::lock_guard<std::mutex> guard(shown.Lock);
    BlendDueSubtitle(is, overlay, pts);
  }
  const double aspect = DisplayAspect(is, width, height, sar);
  // In double, limited to the surface before any conversion to int: any aspect gives a valid rectangle.
  int h = is->height;
  int w = is->width;
  if (aspect > 0 && std::isfinite(aspect)) {
    double fitted = h * aspect;
    if (fitted <= is->width) {
      w = static_cast<int>(RoundEven(fitted)) & ~1;
    } else {
      w = is->width;
      h = static_cast<int>(RoundEven(std::min<double>(w / aspect, is->height))) & ~1;
    }
  }
  int x = (is->width - w) / 2, y = (is->height - h) / 2;
  SDL_Rect rect{static_cast<Sint16>(is->xleft + x), static_cast<Sint16>(is->ytop + y), static_cast<Uint16>(std::max(w, 0)),
                static_cast<Uint16>(std::max(h, 0))};
  sdl::SDL_DisplayYUVOverlay(overlay, &rect);
  // Black around the picture: on a whole redraw (the window may hold anything there) and when the
  // picture moved or changed its shape (the old one's edges would stay).
  const SDL_Rect& last = is->picture_rect;
  if (is->redraw_whole || rect.x != last.x || rect.y != last.y || rect.w != last.w || rect.h != last.h)
    BlackenAround(is, rect);
}

// In-place radix-2 transform of a block whose size is a power of two (no scaling).
void Transform(std::complex<double>* AData, int ASize) {
  for (int i = 1, j = 0; i < ASize; ++i) {
    int bit = ASize >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(AData[i], AData[j]);
  }
  for (int len = 2; len <= ASize; len <<= 1) {
    double angle = -2 * M_PI / len;
    std::complex<double> step(std::cos(angle), std::sin(angle));
    for (int i = 0; i < ASize; i += len) {
      std::complex<double> w(1, 0);
      for (int k = 0; k < len / 2; ++k) {
        std::complex<double> u = AData[i + k], v = AData[i + k + len / 2] * w;
        AData[i + k] = u + v;
        AData[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// One new column of the scrolling spectrum at xpos: bin y of the windowed recent samples at row
// height - y, red from the first channel, green from the second (the first again for mono).
void DisplaySpectrum(TVideoState* is, SDL_Surface* AScreen, int AStart, int AChannels, int ABits) {
  const int bins = 1 << (ABits - 1);
  const int shown = std::min(AChannels, 2);
  if (ABits != is->rdft_bits) {
    is->rdft_data.assign(4 * bins, {});
    is->rdft_bits = ABits;
  }
  for (int ch = 0; ch < shown; ++ch) {
    std::complex<double>* block = is->rdft_data.data() + 2 * bins * ch;
    int i = (AStart + ch) % SAMPLE_ARRAY_SIZE;
    for (int x = 0; x < 2 * bins; ++x) {
      double w = static_cast<double>(x - bins) / bins;
      block[x] = std::complex<double>(is->sample_array[i] * (1.0 - w * w), 0);
      i = (i + AChannels) % SAMPLE_ARRAY_SIZE;
    }
    Transform(block, 2 * bins);
  }
  auto level = [bins](const std::complex<double>& AValue) {
    return static_cast<int>(std::min<std::int64_t>(RoundEven(std::sqrt(std::abs(AValue) / std::sqrt(bins))), 255));
  };
  for (int y = 0; y < is->height; ++y) {
    int a = level(is->rdft_data[y]);
    int b = shown == 2 ? level(is->rdft_data[2 * bins + y]) : a;
    Uint32 colour = sdl::SDL_MapRGB(AScreen->format, a, b, (a + b) / 2);
    FillRect(AScreen, is->xpos, is->height - y, 1, 1, colour);
  }
  sdl::SDL_UpdateRect(AScreen, is->xpos, is->ytop, 1, is->height);
  if (++is->xpos >= is->width) is->xpos = is->xleft;
}

void DisplayAudio(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  SDL_Surface* screen = player->Fscreen;
  int channels = std::max(is->audio_channels.load(), 1);
  int bits = 1;
  while ((1 << bits) < 2 * is->height) ++bits;
  const int bins = 1 << (bits - 1);
  std::lock_guard<std::mutex> samples(is->sample_lock);  // the audio callback writes them
  int start;
  if (!is->paused) {
    int span = is->show_audio == 1 ? is->width : 2 * bins;
    int delay = (static_cast<int>(is->audio_buf_size) - is->audio_buf_index) / (2 * channels);
    std::int64_t callbackTime = player->Faudio_callback_time;
    if (callbackTime != 0)
      delay -= static_cast<int>((ff::av_gettime() - callbackTime) * static_cast<std::int64_t>(is->audio_freq) / 1000000);
    delay += 2 * span;
    if (delay < span) delay = span;
    start = (is->sample_array_index - delay * channels) % SAMPLE_ARRAY_SIZE;
    if (start < 0) start += SAMPLE_ARRAY_SIZE;
    if (is->show_audio == 1) {
      // A steady picture: start at the strongest rise that crosses zero within the last 1000 samples.
      int best = INT_MIN, found = start;
      for (int i = 0; i < 1000; i += channels) {
        int idx = (SAMPLE_ARRAY_SIZE + start - i) % SAMPLE_ARRAY_SIZE;
        int a = is->sample_array[idx];
        int b = is->sample_array[(idx + 4 * channels) % SAMPLE_ARRAY_SIZE];
        int c = is->sample_array[(idx + 5 * channels) % SAMPLE_ARRAY_SIZE];
        int d = is->sample_array[(idx + 9 * channels) % SAMPLE_ARRAY_SIZE];
        int rise = a - d;
        if (rise > best && (b ^ c) < 0) {
          best = rise;
          found = idx;
        }
      }
      start = found;
    }
    is->last_i_start = start;
  } else {
    start = is->last_i_start;
  }
  if (is->show_audio != 1) {
    DisplaySpectrum(is, screen, start, channels, bits);
    return;
  }
  Uint32 black = sdl::SDL_MapRGB(screen->format, 0, 0, 0);
  Uint32 white = sdl::SDL_MapRGB(screen->format, 255, 255, 255);
  FillRect(screen, is->xleft, is->ytop, is->width, is->height, black);
  {
    int h = is->height / channels;
    int h2 = (h * 9) / 20;
    for (int ch = 0; ch < channels; ++ch) {
      int i = (start + ch) % SAMPLE_ARRAY_SIZE;
      int y1 = is->ytop + ch * h + h / 2;
      for (int x = 0; x < is->width; ++x) {
        int y = (is->sample_array[i] * h2) >> 15;
        if (y < 0)
          FillRect(screen, is->xleft + x, y1 + y, 1, -y, white);
        else
          FillRect(screen, is->xleft + x, y1, 1, y, white);
        i = (i + channels) % SAMPLE_ARRAY_SIZE;
      }
    }
    for (int ch = 1; ch < channels; ++ch) FillRect(screen, is->xleft, is->ytop + ch * h, is->width, 1, white);
  }
  sdl::SDL_UpdateRect(screen, is->xleft, is->ytop, is->width, is->height);
}

}  // namespace

void ShowQueuedPicture(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  TQueuedPicture& vp = is->pictq[is->pictq_rindex];
  TShownPicture& shown = is->shown;
  if (vp.Overlay == nullptr || player->Fscreen == nullptr) return;
  // An overlay of the new size is made before the lock and the old one freed after it (display calls;
  // see the header). Only this thread changes the shown picture (Stop's forced close frees it on the
  // host's thread under FDataLock, held here), so it reads it without the lock.
  const bool resized = shown.Overlay != nullptr && (shown.Width != vp.Width || shown.Height != vp.Height);
  SDL_Overlay* made = nullptr;
  if (shown.Overlay == nullptr || resized)
    made = sdl::SDL_CreateYUVOverlay(vp.Width, vp.Height, SDL_YV12_OVERLAY, player->Fscreen);
  SDL_Overlay* replaced = nullptr;
  {
    std::lock_guard<std::mutex> guard(shown.Lock);
    if (shown.Overlay == nullptr || resized) {
      replaced = shown.Overlay;
      shown.Overlay = made;
    }
    if (shown.Overlay == nullptr) {
      shown.Width = shown.Height = 0;
    } else {
      shown.Width = vp.Width;
      shown.Height = vp.Height;
      shown.PTS = vp.PTS;
      shown.SampleAspect = vp.SampleAspect;
      shown.ShownAt = WallClock();
      if (shown.Log.size() >= TShownPicture::kShownLogSize) shown.Log.erase(shown.Log.begin());
      // In the file's own time stamps, the clock on the picture's stretch of the time line.
      const double stamp = StampOfTime(is, shown.PTS);
      shown.Log.push_back({stamp, shown.ShownAt, GetMasterClock(is) + (stamp - shown.PTS)});
      sdl::SDL_LockYUVOverlay(vp.Overlay);
      sdl::SDL_LockYUVOverlay(shown.Overlay);
      for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? vp.Height : vp.Height / 2;
        const int bytes = std::min<int>(vp.Overlay->pitches[plane], shown.Overlay->pitches[plane]);
        for (int r = 0; r < rows; ++r)
          std::memcpy(shown.Overlay->pixels[plane] + static_cast<std::ptrdiff_t>(r) * shown.Overlay->pitches[plane],
                      vp.Overlay->pixels[plane] + static_cast<std::ptrdiff_t>(r) * vp.Overlay->pitches[plane], bytes);
      }
      sdl::SDL_UnlockYUVOverlay(shown.Overlay);
      sdl::SDL_UnlockYUVOverlay(vp.Overlay);
    }
  }
  if (replaced != nullptr) sdl::SDL_FreeYUVOverlay(replaced);
}

void FreeShownPicture(TVideoState* is) {
  SDL_Overlay* overlay;
  {
    std::lock_guard<std::mutex> guard(is->shown.Lock);
    overlay = is->shown.Overlay;
    is->shown.Overlay = nullptr;
    is->shown.Width = is->shown.Height = 0;
  }
  if (overlay != nullptr) sdl::SDL_FreeYUVOverlay(overlay);  // outside the lock: a display call
}

int OpenVideoSurface(TVideoState* is, bool AForce) {
  TCustomPlayer* player = is->Owner;
  int w, h;
  // The filters' size, once the video thread has set both sides (the width first).
  const int outWidth = is->out_width, outHeight = is->out_height;
  if (player->is_full_screen && player->Ffs_screen_width > 0) {
    w = player->Ffs_screen_width;
    h = player->Ffs_screen_height;
  } else if (!player->is_full_screen && player->ScreenWidth > 0) {
    w = player->ScreenWidth;
    h = player->ScreenHeight;
  } else if (outWidth > 0 && outHeight > 0) {
    w = outWidth & ~1;
    h = outHeight & ~1;
  } else {
    w = 640;
    h = 480;
  }
  SDL_Surface* screen = player->Fscreen;
  if (!AForce && screen != nullptr && screen->w == is->width && screen->w == w && screen->h == is->height &&
      screen->h == h)
    return 0;
  Uint32 flags = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWACCEL | (player->is_full_screen ? SDL_FULLSCREEN : SDL_RESIZABLE);
  // 32 bits per pixel: a display depth such as the dummy driver's 8 bits cannot hold overlays.
  player->Fscreen = sdl::SDL_SetVideoMode(w, h, 32, flags);
  if (player->Fscreen == nullptr) {
    player->LogError("SDL: could not set video mode.", false);
    return -1;
  }
  if (player->ScreenHandle() == 0) sdl::SDL_WM_SetCaption("FFPlayer", "FFPlayer");
  is->width = player->Fscreen->w;
  is->height = player->Fscreen->h;
  is->redraw_whole = true;  // a new surface
  return 0;
}

void DisplayVideo(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  if (player->Fscreen == nullptr) OpenVideoSurface(is, false);
  if (player->Fscreen == nullptr) return;
  if (is->audio_st != nullptr && is->show_audio != 0) {
    // The audio display draws its own area only (the spectrum a column at a time).
    if (is->redraw_whole) BlackenAround(is, SDL_Rect{0, 0, 0, 0});
    DisplayAudio(is);
  } else if (is->video_st != nullptr) {
    DisplayPicture(is);
  }
}

void RedrawWholeSurface(TVideoState* is) {
  is->redraw_whole = true;
  if (is->paused == 1) RefreshVideo(is, false);  // a picture queued meanwhile (a paused seek) is shown
  // Nothing drawn yet (the paused refresh waits for a picture's time): the picture on screen again.
  if (is->redraw_whole) DisplayVideo(is);
}
