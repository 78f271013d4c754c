// Encoders whose library keeps process-wide tables that opening an encoder rewrites.
//
// libxvidcore's global initialisation (xvid_global XVID_GBL_INIT, run by every open of the libxvid
// encoder) first resets and then refills its VLC tables and function pointers, which every running
// libxvid encoder reads while it encodes. Two conversions at once would corrupt each other's video. So
// the open of such an encoder waits until no encoder of its kind is inside an encoding call, and
// encoding calls wait while an open runs. Encoding calls of different conversions still run at the
// same time as each other.
//
// Threads: any conversion thread. The guard's own mutex protects its counters; it never calls out while
// holding it. Lock order: AVCodecLock before the open guard (an opener may hold AVCodecLock while it
// waits; an encoding call never takes AVCodecLock).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace encoder_globals {

// True when opening AEncoder rewrites tables that other instances of it read (libxvid).
bool SharesGlobalTables(const AVCodec* AEncoder);

// Held around avcodec_open2 of such an encoder: waits until no encoding call of one runs, and keeps new
// ones out until destroyed. Does nothing for an encoder without shared tables.
class TOpenGuard {
public:
  explicit TOpenGuard(const AVCodec* AEncoder);
  ~TOpenGuard();
  TOpenGuard(const TOpenGuard&) = delete;
  TOpenGuard& operator=(const TOpenGuard&) = delete;

private:
  bool FActive;
};

// Held around avcodec_send_frame/avcodec_receive_packet of such an encoder: waits while an open runs
// (and while one waits, so that a stream of encoding calls cannot hold an open back for ever).
class TEncodeGuard {
public:
  explicit TEncodeGuard(const AVCodec* AEncoder);
  ~TEncodeGuard();
  TEncodeGuard(const TEncodeGuard&) = delete;
  TEncodeGuard& operator=(const TEncodeGuard&) = delete;

private:
  bool FActive;
};

}  // namespace encoder_globals
