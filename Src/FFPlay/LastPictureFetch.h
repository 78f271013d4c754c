// The last picture of a file's pictures, fetched for a seek to a place at or past their end.
//
// No picture lies at such a place: the pictures' last one stands for it, while the sound plays from the
// place. The playback's own reading seeks the sound alone to the place and queues no picture; the last
// picture is fetched meanwhile by a reader of its own, on a thread of its own: a second opening of the
// input, sought on the pictures' stream to their last key frame before the place (further back, a step
// at a time, where that search lands on no key frame), whose pictures are decoded as they are read, up
// to their end, keeping only the latest in showing order. However the pictures lie in the file (their
// last stretch written late, at the file's end; a stretch larger than the read-ahead; an hour of sound
// between them and the place), the sound is not held up by them, and nothing of theirs is read by the
// playback.
//
// The picture found is handed to the video thread through the player state's fetched_picture (for the
// seek that asked for it), and the end of the pictures' packets is queued behind it in the video queue:
// the video thread, its decoder giving nothing more, shows the fetched picture for the place. Where no
// picture could be had (the input cannot be opened a second time, nothing decodes), the end comes alone
// and the seek ends without a picture.
#pragma once

#include <atomic>
#include <thread>

#include "Src/FFPlay/PlayerState.h"

class TLastPictureFetch {
public:
  TLastPictureFetch() = default;
  TLastPictureFetch(const TLastPictureFetch&) = delete;
  TLastPictureFetch& operator=(const TLastPictureFetch&) = delete;
  ~TLastPictureFetch() { Stop(); }

  // Read thread: fetches the last picture for the seek ASeek (seek_serial) to APlace (seconds on the
  // input's time line), after the video queue was flushed for that seek. A fetch still running is
  // stopped first. The state must outlive the fetch: stop it before the video stream closes.
  void Start(TVideoState* is, double APlace, unsigned ASeek);
  // Read thread: stops a fetch still running and waits for its thread (its reading gives up at once).
  void Stop();

private:
  std::thread FThread;
  std::atomic<bool> FAbort{false};
};

// Video thread: moves the picture fetched for the current seek (seek_serial) into AFrame, with its time
// (video stream time base) in APts; false when none is there.
bool TakeFetchedPicture(TVideoState* is, AVFrame* AFrame, std::int64_t& APts);

// Read thread: drops a fetched picture nobody took (the playback ends).
void DropFetchedPicture(TVideoState* is);
