// The subtitle thread: decodes the subtitle queue's packets into the subtitle picture ring, from
// which the refresh expires them and the display blends their bitmap rectangles.
#include <chrono>
#include <thread>

#include "Src/FFPlay/PlayerState.h"
#include "Src/FFmpegLoader/SdlApi.h"

void FreeSubtitleEntry(TSubPicture& ASub) { ff::avsubtitle_free(&ASub.sub); }

int SubtitleThread(void* AArg) {
  auto* is = static_cast<TVideoState*>(AArg);
  TCustomPlayer* player = is->Owner;
  AVPacket* pkt = ff::av_packet_alloc();
  if (pkt == nullptr) return 0;
  for (;;) {
    while (is->paused && !is->subtitleq.Aborted()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ff::av_packet_unref(pkt);
    if (PacketQueueGet(is->subtitleq, pkt, true) < 0) break;
    if (pkt->data == player->Fflush_pkt.data) {
      *pkt = AVPacket{};  // the flush packet owns nothing
      ff::avcodec_flush_buffers(is->subtitle_ctx);
      continue;
    }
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
