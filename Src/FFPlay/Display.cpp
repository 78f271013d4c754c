// The video surface and what is drawn on it: the picture at the head of the picture queue (fitted by
// the display aspect, with due subtitles blended in) or the audio display. Play thread only.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

namespace {

void FillRect(SDL_Surface* AScreen, int AX, int AY, int AW, int AH, Uint32 AColor) {
  if (AW <= 0 || AH <= 0) return;
  SDL_Rect rect{static_cast<Sint16>(AX), static_cast<Sint16>(AY), static_cast<Uint16>(AW), static_cast<Uint16>(AH)};
  sdl::SDL_FillRect(AScreen, &rect, AColor);
}

void RgbaToYuv(std::uint32_t ARgba, int& AY, int& AU, int& AV, int& AA) {
  int a = (ARgba >> 24) & 0xff, r = (ARgba >> 16) & 0xff, g = (ARgba >> 8) & 0xff, b = ARgba & 0xff;
  AY = std::clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16, 0, 255);
  AU = std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 0, 255);
  AV = std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 0, 255);
  AA = a;
}

}  // namespace

void TShownPicture::Planes(const std::uint8_t* AData[4], int ALinesize[4]) const {
  std::uint8_t* data[4];
  ff::av_image_fill_arrays(data, ALinesize, const_cast<std::uint8_t*>(Pixels.data()), AV_PIX_FMT_YUV420P, Width, Height, 1);
  for (int i = 0; i < 4; ++i) AData[i] = data[i];
}

namespace {

// Blends a palettised subtitle rectangle into a YUV420P picture. A rectangle reaching beyond the
// picture is moved inside; one larger than the picture is cut to it.
void BlendSubtitleRect(std::uint8_t* const AData[3], const int ALinesize[3], const AVSubtitleRect* ARect,
                       int AImageWidth, int AImageHeight) {
  if (ARect->type != SUBTITLE_BITMAP || ARect->data[0] == nullptr || ARect->data[1] == nullptr) return;
  int fitW = std::clamp(ARect->w, 0, AImageWidth), fitH = std::clamp(ARect->h, 0, AImageHeight);
  int fitX = std::clamp(ARect->x, 0, AImageWidth - fitW), fitY = std::clamp(ARect->y, 0, AImageHeight - fitH);
  const auto* palette = reinterpret_cast<const std::uint32_t*>(ARect->data[1]);
  for (int y = 0; y < fitH; ++y) {
    for (int x = 0; x < fitW; ++x) {
      int Y, U, V, A;
      RgbaToYuv(palette[ARect->data[0][y * ARect->linesize[0] + x]], Y, U, V, A);
      std::uint8_t& luma = AData[0][(fitY + y) * ALinesize[0] + fitX + x];
      luma = static_cast<std::uint8_t>((luma * (255 - A) + Y * A) / 255);
      // Each chroma sample is blended once, by the top-left covered pixel of its 2 x 2 block.
      int px = fitX + x, py = fitY + y;
      if ((px % 2 == 0 || x == 0) && (py % 2 == 0 || y == 0)) {
        std::uint8_t& cb = AData[1][(py / 2) * ALinesize[1] + px / 2];
        std::uint8_t& cr = AData[2][(py / 2) * ALinesize[2] + px / 2];
        cb = static_cast<std::uint8_t>((cb * (255 - A) + U * A) / 255);
        cr = static_cast<std::uint8_t>((cr * (255 - A) + V * A) / 255);
      }
    }
  }
}

// Copies the slot's overlay (subtitles blended in) into the state's shown picture.
void KeepShownPicture(TVideoState* is, TQueuedPicture& vp) {
  TShownPicture& shown = is->shown;
  std::lock_guard<std::mutex> guard(shown.Lock);
  const int w = vp.Width, h = vp.Height;
  const int size = ff::av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1);
  if (size <= 0) return;
  shown.Pixels.resize(static_cast<std::size_t>(size));
  shown.Width = w;
  shown.Height = h;
  shown.PTS = vp.PTS;
  std::uint8_t* dst[4];
  int dstLinesize[4];
  ff::av_image_fill_arrays(dst, dstLinesize, shown.Pixels.data(), AV_PIX_FMT_YUV420P, w, h, 1);
  sdl::SDL_LockYUVOverlay(vp.Overlay);
  const std::uint8_t* src[4] = {vp.Overlay->pixels[0], vp.Overlay->pixels[2], vp.Overlay->pixels[1], nullptr};
  const int srcLinesize[4] = {vp.Overlay->pitches[0], vp.Overlay->pitches[2], vp.Overlay->pitches[1], 0};
  ff::av_image_copy(dst, dstLinesize, src, srcLinesize, AV_PIX_FMT_YUV420P, w, h);
  sdl::SDL_UnlockYUVOverlay(vp.Overlay);
}

void DisplayPicture(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  TQueuedPicture& vp = is->pictq[is->pictq_rindex];
  if (vp.Overlay == nullptr) return;
  float aspect;
  float wanted = player->AspectRatio();
  if (wanted < 0 && is->width != 0 && is->height != 0) {
    aspect = static_cast<float>(is->width) / static_cast<float>(is->height);
  } else if (wanted > 0) {
    aspect = wanted;
  } else {
    float sar = vp.SampleAspect.num != 0 && vp.SampleAspect.den != 0 ? static_cast<float>(av_q2d(vp.SampleAspect)) : 1;
    if (sar <= 0) sar = 1;
    aspect = vp.Height > 0 ? sar * vp.Width / vp.Height : 1;
  }
  if (is->subtitle_st != nullptr) {
    sdl::SDL_mutexP(is->subpq_mutex);
    if (is->subpq_size > 0) {
      TSubPicture& sp = is->subpq[is->subpq_rindex];
      if (vp.PTS >= sp.pts + sp.sub.start_display_time / 1000.0) {
        sdl::SDL_LockYUVOverlay(vp.Overlay);
        std::uint8_t* data[3] = {vp.Overlay->pixels[0], vp.Overlay->pixels[2], vp.Overlay->pixels[1]};
        int linesize[3] = {vp.Overlay->pitches[0], vp.Overlay->pitches[2], vp.Overlay->pitches[1]};
        for (unsigned i = 0; i < sp.sub.num_rects; ++i)
          BlendSubtitleRect(data, linesize, sp.sub.rects[i], vp.Overlay->w, vp.Overlay->h);
        sdl::SDL_UnlockYUVOverlay(vp.Overlay);
      }
    }
    sdl::SDL_mutexV(is->subpq_mutex);
  }
  KeepShownPicture(is, vp);
  int h = is->height;
  int w = static_cast<int>(RoundEven(h * aspect)) & ~1;
  if (w > is->width) {
    w = is->width;
    h = static_cast<int>(RoundEven(w / aspect)) & ~1;
  }
  int x = (is->width - w) / 2, y = (is->height - h) / 2;
  SDL_Rect rect{static_cast<Sint16>(is->xleft + x), static_cast<Sint16>(is->ytop + y), static_cast<Uint16>(std::max(w, 0)),
                static_cast<Uint16>(std::max(h, 0))};
  sdl::SDL_DisplayYUVOverlay(vp.Overlay, &rect);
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

int OpenVideoSurface(TVideoState* is, bool AForce) {
  TCustomPlayer* player = is->Owner;
  int w, h;
  if (player->is_full_screen && player->Ffs_screen_width > 0) {
    w = player->Ffs_screen_width;
    h = player->Ffs_screen_height;
  } else if (!player->is_full_screen && player->ScreenWidth > 0) {
    w = player->ScreenWidth;
    h = player->ScreenHeight;
  } else if (is->out_width > 0) {
    w = is->out_width & ~1;
    h = is->out_height & ~1;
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
  return 0;
}

void DisplayVideo(TVideoState* is) {
  TCustomPlayer* player = is->Owner;
  if (player->Fscreen == nullptr) OpenVideoSurface(is, false);
  if (player->Fscreen == nullptr) return;
  if (is->audio_st != nullptr && is->show_audio != 0)
    DisplayAudio(is);
  else if (is->video_st != nullptr)
    DisplayPicture(is);
}
