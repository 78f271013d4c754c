// The search for the pictures' key frame at or before a place, shared by the playback's reading (a
// seek's landing) and the fetch of the last picture (LastPictureFetch.h), each on its own input.
//
// Inputs searched by their time stamps (transport and program streams: no index of key frames) land a
// seek on any picture, and a decoder such as H.264 shows nothing before the next key frame, which may
// come only after the file's end. From where the input landed, the reading looks for the key frame (the
// caller's scan); where it meets none, the input is sought a step further back (1, 2, 4... s before the
// place) and read again, down to the input's start, which for such inputs is byte 0 (a search by time
// lands after the first pictures, whose decoding time lies before the start time). Where a search by
// the pictures' own time stamps finds no place (pictures far apart), the sound's are searched.
#pragma once

#include <cstdint>
#include <functional>

#include "Src/FFmpegLoader/FFmpegApi.h"

// Moved: the scan learned that the place lies elsewhere than it was searched for (before a join of
// recordings it read across); the caller searches for it there.
enum class TKeyScan { Found, NotFound, Failed, Moved };

struct TKeyFrameSearch {
  AVFormatContext* Input = nullptr;
  int Sound = -1;                  // the sound's stream, searched where the pictures' finds no place; -1 none
  std::int64_t Target = 0;         // the place, AV_TIME_BASE units on the input's time line
  bool Landed = false;             // the input stands where the caller's own seek landed it: scan there first
  std::function<bool()> Aborted;   // the search gives up at once when it returns true (may be empty)
};

// Scans from where the input stands (AScan) and steps back until the scan finds the key frame, fails,
// moves the place, or has read from the input's start. NotFound when no key frame was met (or the input could not be
// sought).
TKeyScan SearchKeyFrameBefore(const TKeyFrameSearch& ASearch, const std::function<TKeyScan()>& AScan);

// Seeks AInput to ATarget (AV_TIME_BASE units) or before it, by the default stream, else by stream
// ASound (-1: none); the input's start of an input searched by time stamps is byte 0. A negative
// FFmpeg error when it cannot.
int SeekAtOrBefore(AVFormatContext* AInput, int ASound, std::int64_t ATarget);
