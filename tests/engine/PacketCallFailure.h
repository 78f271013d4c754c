// A bound FFmpeg packet call (av_read_frame, av_interleaved_write_frame: int (AVFormatContext*,
// AVPacket*)) that goes to the library AFailAfter times and then answers every call with AError:
//     TPacketCallFailure<ff::av_read_frame> failure(20, AVERROR(EIO));
// Test only: the destructor puts the library's function back. One instance per call at a time; the
// replacement is process-wide, so every thread that calls it meets the failure.
#pragma once

#include <type_traits>

#include "Src/FFmpegLoader/FFmpegApi.h"

template <auto& ASlot>
class TPacketCallFailure {
public:
  TPacketCallFailure(int AFailAfter, int AError) {
    FOriginal = ASlot;
    FFailAfter = AFailAfter;
    FError = AError;
    FCount = 0;
    ASlot = &Call;
  }
  ~TPacketCallFailure() { ASlot = FOriginal; }
  TPacketCallFailure(const TPacketCallFailure&) = delete;
  TPacketCallFailure& operator=(const TPacketCallFailure&) = delete;

private:
  static int Call(AVFormatContext* AContext, AVPacket* APacket) {
    if (FCount >= FFailAfter) return FError;
    ++FCount;
    return FOriginal(AContext, APacket);
  }
  static inline std::remove_reference_t<decltype(ASlot)> FOriginal = nullptr;
  static inline int FFailAfter = 0;
  static inline int FError = 0;
  static inline int FCount = 0;
};
