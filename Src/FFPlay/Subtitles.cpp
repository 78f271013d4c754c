// The subtitle thread: decodes the subtitle queue's packets into the subtitle picture ring, from
// which the refresh expires them and the display blends their bitmap rectangles.
#include <chrono>
#include <thread>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

void FreeSubtitleEntry(TSubPicture& ASub) { ff::avsubtitle_free(&ASub.sub); }

void ConvertSubtitlePalette(AVSubtitle& ASub) {
  for (unsigned i = 0; i < ASub.num_rects; ++i) {
    AVSubtitleRect* rect = ASub.rects[i];
    if (rect == nullptr || rect->data[1] == nullptr) continue;
    auto* palette = reinterpret_cast<std::uint32_t*>(rect->data[1]);
    for (int c = 0; c < rect->nb_colors; ++c) {
      const std::uint32_t argb = palette[c];
      const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
      // Arithmetic shifts: a negative sum goes down, as its floor division by 1024.
      const int y = (263 * r + 517 * g + 101 * b + 16896) >> 10;
      const int u = ((-152 * r - 298 * g + 450 * b + 511) >> 10) + 128;
      const int v = ((450 * r - 377 * g - 74 * b + 511) >> 10) + 128;
      palette[c] = (argb & 0xff000000u) | static_cast<std::uint32_t>(y << 16 | u << 8 | v);
    }
  }
}

int SubtitleThread(void* AArg) {
  auto* is = static_cast<TVideoState*>(AArg);
  TCustomPlayer* player = is->Owner;
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return 0;
  // Set by a flush (a seek) until the next packet is decoded: a seek while paused brings the subtitle
  // of its new position, also when the video thread has already finished the seek.
  bool afterFlush = false;
  for (;;) {
    while (is->paused && !is->subtitleq.Aborted() && !is->seek_paused && !afterFlush)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ff::av_packet_unref(pkt);
    if (PacketQueueGet(is->subtitleq, pkt, true) < 0) break;
    if (pkt->data == player->Fflush_pkt.data) {
      *pkt = AVPacket{};  // the flush packet owns nothing
      ff::avcodec_flush_buffers(is->subtitle_ctx);
      afterFlush = true;
      continue;
    }
    afterFlush = false;
    sdl::SDL_mutexP(is->subpq_mutex);
    while (is->subpq_size >= SUBPICTURE_QUEUE_SIZE && !is->subtitleq.Aborted())
      sdl::SDL_CondWait(is->subpq_cond, is->subpq_mutex);
    bool aborted = is->subtitleq.Aborted();
    TSubPicture& sp = is->subpq[is->subpq_windex];
    sdl::SDL_mutexV(is->subpq_mutex);
    if (aborted) break;

    int got = 0;
    AVSubtitle sub{};
    int ret = ff::avcodec_decode_subtitle2(is->subtitle_ctx, &sub, &got, pkt);
    if (ret < 0 || !got) continue;
    if (sub.format != 0) {
      // Only bitmap subtitles are drawn: text ones are not queued.
      ff::avsubtitle_free(&sub);
      continue;
    }
    ConvertSubtitlePalette(sub);
    double pts = 0;
    if (pkt->pts != AV_NOPTS_VALUE) pts = static_cast<double>(pkt->pts) * av_q2d(is->subtitle_st.load()->time_base);
    sdl::SDL_mutexP(is->subpq_mutex);
    sp.sub = sub;
    sp.pts = pts;
    is->subpq_windex = (is->subpq_windex + 1) % SUBPICTURE_QUEUE_SIZE;
    is->subpq_size++;
    sdl::SDL_mutexV(is->subpq_mutex);
  }
  ff::av_packet_free(&pkt);
  return 0;
}

// Frees every subtitle still queued (the state is about to be freed).
void ClearSubtitleQueue(TVideoState* is) {
  for (TSubPicture& sp : is->subpq) FreeSubtitleEntry(sp);
  is->subpq_size = 0;
}
