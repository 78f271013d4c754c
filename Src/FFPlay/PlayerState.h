// The player state of one open file, the packet queues and the engine routines that work on them.
//
// TVideoState is created by TCustomPlayer::OpenPlayerState and freed by ClosePlayerState (or by the
// failed open) after every engine thread of the file has ended. Fields that more than one thread reads
// are atomics; the packet queues are guarded by their own SDL mutex, the picture queue by pictq_mutex
// and the subtitle queue by subpq_mutex. The comment beside each field names the thread that writes it.
//
// Display calls: an SDL call that may reach the X server (making, freeing or showing an overlay, a
// video mode, an update of the surface, taking the window system's events in) can be the one that meets
// the display's loss, and the thread that meets it stops there for good (platform/DisplayLoss.h) with
// whatever locks it holds. So no engine thread makes such a call while it holds a lock that the host's
// thread takes with a plain wait (pictq_mutex, shown.Lock, FStateLock): the host's commands (the
// capture, pause, step) never wait for good on a thread stopped at the loss. The play thread holds
// FDataLock across its drawing, which the host takes only in waits that serve the main thread's queue.
#pragma once

#include <SDL.h>

#include <atomic>
#include <complex>
#include <limits>
#include <map>
#include <mutex>
#include <vector>
#include <cstdint>

#include "Src/FFPlay/FFPlay.h"
#include "Src/FFmpegLoader/FFmpegApi.h"
#include "Src/SourceChoice.h"
#include "Src/TimeLine.h"

// ---- packet queue ---------------------------------------------------------------------------------

struct TAVPacketList {
  AVPacket pkt;  // owns its data (reference counted) unless it is the flush packet
  TAVPacketList* next;
};

// One producer (the read thread) and one consumer (a decoder thread or the audio callback).
struct TPacketQueue {
  TAVPacketList* first_pkt = nullptr;  // all fields under mutex
  TAVPacketList* last_pkt = nullptr;
  int nb_packets = 0;
  int size = 0;                        // payload bytes plus 72 per entry
  int abort_request = 0;
  SDL_mutex* mutex = nullptr;
  SDL_cond* cond = nullptr;

  // Unlocked snapshots for the read loop's limits.
  int Size();
  int Count();
  bool Aborted();
};

void PacketQueueInit(TPacketQueue& q);
void PacketQueueFlush(TPacketQueue& q);
void PacketQueueEnd(TPacketQueue& q);
// Takes over the packet (its data now belongs to the queue; *pkt is left blank). 0 queued, -1 not.
int PacketQueuePut(TPacketQueue& q, AVPacket* pkt, const AVPacket* flushpkt);
void PacketQueueAbort(TPacketQueue& q);
// 1 a packet was taken (the caller owns it), 0 empty and not blocking, -1 aborted.
int PacketQueueGet(TPacketQueue& q, AVPacket* pkt, bool block);

// ---- picture and subtitle queues ------------------------------------------------------------------

// One slot of the picture queue. Its picture may be read by others (the refresh, a redraw, the
// capture) only while it is queued, that is counted in pictq_size: until then the slot belongs to the
// video thread, which has its overlay made (all zeros at first) and fills it.
struct TQueuedPicture {
  std::atomic<double> PTS{0};   // seconds, on the input's continuous time line (TimeLine.h)
  // Seconds, on the same time line: where the playback stands when the picture is put up, its clock and
  // the schedule of the pictures after it. The picture's time, but for the first picture of a seek whose
  // place lies within it where the pictures follow no other clock (a slide, sought into its middle): the
  // seek's place (QueuePicture).
  std::atomic<double> Place{0};
  std::int64_t BytePos = -1;
  SDL_Overlay* Overlay = nullptr;  // YV12, created and freed on the play thread
  int Width = 0, Height = 0;    // even
  // The size of the picture waiting for a new overlay (the filters' output may change from one picture
  // to the next): set by the video thread before it asks for the overlay, read by AllocPicture; both
  // under pictq_mutex.
  int WantedWidth = 0, WantedHeight = 0;
  int PixFmt = AV_PIX_FMT_YUV420P;
  AVRational SampleAspect{0, 1};
  std::atomic<int> Allocated{0};
  std::atomic<double> TargetTime{0};  // wall clock, seconds
  bool QueuedLate = false;            // the picture reached the queue after its time
  // It was timed on the clock the pictures follow, well ahead of it (see ComputeTargetTime): it is due
  // when that clock reaches it, TargetTime being the wall clock's estimate of when that will be.
  bool DueOnClock = false;
  // It was decoded for a pause's sake (the first picture of a paused open or of a paused seek), so that
  // the pause does not hold it back (see pause_drain_until).
  bool ForPause = false;
};

// The picture on screen: RefreshVideo copies each picture it shows from its queue slot into this
// overlay, due subtitles are blended into it, and redraws and the capture use it, so that both show
// what is on screen even after the slot has been released and refilled. The play thread creates,
// fills and frees the overlay (under FDataLock); the one other thread that changes it is the host's,
// which frees it in Stop's forced close of a playback whose play thread does not close it (also under
// FDataLock, so never while the play thread uses it); the capture reads it. The fields are written
// under Lock, and read under it by any thread but the play thread, which reads them without it (under
// FDataLock, which keeps the forced close away). The overlay
// is made, freed and shown outside Lock (display calls, see above): Lock covers changing the fields
// and the pixels only.
struct TShownPicture {
  std::mutex Lock;
  SDL_Overlay* Overlay = nullptr;  // YV12; nil until a picture was shown
  int Width = 0, Height = 0;
  double PTS = 0;                  // seconds, on the input's continuous time line (TimeLine.h)
  AVRational SampleAspect{0, 1};
  // The player's wall clock (WallClock) when this picture was put on the screen; 0 before the first.
  double ShownAt = 0;
  // The player's own record of what it showed when, for whoever judges the timing of the pictures: the
  // last kShownLogSize pictures put on the screen, oldest first.
  struct TShownEntry {
    double PTS;    // seconds: the picture's time stamp, as the file has it
    double At;     // WallClock
    // The clock the pictures follow (GetMasterClock) at that moment, seconds, on the picture's stretch
    // of the time line (so that the two compare across a jump of the time stamps).
    double Clock;
  };
  static constexpr std::size_t kShownLogSize = 512;
  std::vector<TShownEntry> Log;
};

// Where a stream's last queued packet lies: its decoding time (else its presentation time; stream time
// base) and byte position (-1 unknown).
struct TQueuedMark {
  std::int64_t Time = AV_NOPTS_VALUE;
  std::int64_t Pos = -1;
};

struct TSubPicture {
  double pts = 0;
  AVSubtitle sub{};
};

// Seconds: a clock difference (or a picture's time) this large or larger is no sync's to correct.
constexpr double kNoSyncThreshold = 10.0;
// Seconds: the longest a picture is taken to last, and to follow the picture before it. Pictures far
// apart (a slide show) are each shown for their time, however long: no jump of the time stamps comes
// between two pictures, the time line closes it (TimeLine.h). Longer is no picture's time but a broken
// time stamp.
constexpr double kLongestPicture = 3600.0;
// Seconds after a pause began within which the pictures queued before it still come up.
constexpr double kPauseDrain = 0.25;
// Seconds: pictures that last this long or longer are each a share of the file (a slide): they are never
// skipped, and the one after is timed on the clock the pictures follow alone.
constexpr double kLongPicture = 0.2;
// Seconds: the usual offset of a stream's first packet from the input's start (an encoder's priming,
// streams of a recording that start a little apart); a stream that starts within it starts at the start.
constexpr double kStreamStartSlack = 0.5;
constexpr int VIDEO_PICTURE_QUEUE_SIZE = 2;
constexpr int SUBPICTURE_QUEUE_SIZE = 4;
constexpr int SAMPLE_ARRAY_SIZE = 2 * 65536;
constexpr int AUDIO_BUF_SIZE = 288000;

struct TVideoState {
  std::uint8_t audio_buf1[AUDIO_BUF_SIZE]{};  // audio callback
  SDL_Thread* parse_tid = nullptr;
  SDL_Thread* video_tid = nullptr;
  SDL_Thread* refresh_tid = nullptr;
  SDL_Thread* subtitle_tid = nullptr;
  const AVInputFormat* iformat = nullptr;
  int no_background = 0;
  std::atomic<int> abort_request{0};   // ReleasePlayerState
  std::atomic<int> paused{0};          // control operations
  std::atomic<double> paused_at{0};    // control operations, under pictq_mutex: WallClock when the last pause began
  // WallClock up to which the pictures queued before a pause still come up as they fall due (the queue
  // drains; later ones wait for the play): a pause's start plus kPauseDrain, a step's picture's showing
  // (nothing more comes up). Set by the control operations and the refresh, under pictq_mutex.
  std::atomic<double> pause_drain_until{0};
  int last_paused = 0;                 // read thread
  std::atomic<int> seek_req{0};
  int seek_flags = 0;
  std::int64_t seek_pos = 0;
  bool seek_from_read_pos = false;     // seek_pos is a byte distance from the read position
  TSeekCount seek_count = TSeekCount::TimeStamp;  // how seek_pos is counted across a join (StreamSeek)
  std::int64_t seek_rel = 0;
  std::atomic<int> read_pause_return{0};
  AVFormatContext* ic = nullptr;       // read thread
  std::atomic<int> audio_stream{-1};
  // Held while the sound device is opened or closed together with audio_stream (the stream open and
  // close, on the read thread), and by any other thread around its use of SDL's audio lock
  // (SDL_LockAudio), which must not meet a device being closed (AnchorAudioClock, PutSoundAtPlace). Taken before SDL's
  // audio lock.
  std::mutex audio_device_lock;
  Tav_sync_type av_sync_type = AV_SYNC_AUDIO_MASTER;
  double external_clock = 0;
  std::int64_t external_clock_time = 0;
  std::atomic<double> audio_clock{0};  // audio callback
  // Read thread: where the reading is on the time line, stream by stream, and the jumps it met. Every
  // packet is queued with its times on the input's continuous time line (its time stamps less its
  // stretch's shift), so that the clocks, the pictures and the sound compare across a jump as they do
  // within a stretch; only what the player tells outside (the position, the picture's time) is said in
  // the file's own time stamps again (StampOfTime).
  TTimeLine time_line;
  // A copy of the time line's stretches since the last seek (or the open) for the other threads, which
  // turn a time on the continuous time line back into the file's time stamps. Written by the read
  // thread, under stretches_lock.
  std::mutex stretches_lock;
  std::vector<TTimeLine::TStretch> stretches;
  // How far the sound and the moving pictures have been read since the last seek (or the open): from
  // the earliest time of their packets queued to the latest end of them, seconds on the continuous time
  // line (NaN none). Written by the read thread, read by a relative seek and the position's report
  // (PlayedPosition).
  std::atomic<double> read_from{std::numeric_limits<double>::quiet_NaN()};
  std::atomic<double> read_to{std::numeric_limits<double>::quiet_NaN()};
  bool audio_clock_known = false;      // audio callback: audio_clock came from a packet's time since the last flush
  // After a seek the sound that lies before the new position is not played (the demuxer lands on sound
  // that starts before the pictures, which would hold the pictures back until it has played): seconds on
  // the input's time line, NaN none. Set by the read thread with each time seek, raised by the video
  // thread to the first picture after it, read by the audio callback.
  std::atomic<double> audio_skip_until{std::numeric_limits<double>::quiet_NaN()};
  // The last seek's place lies at or past the pictures' end, as the input tells their span or as the
  // reading for the seek met the input's end first: the pictures' last one stands for it. Set by the
  // read thread with each seek, under pictq_mutex together with seek_serial; read by the video thread.
  std::atomic<bool> seek_past_pictures{false};
  // The playback runs from the input's start: after an open without a start time of its own, and after
  // a seek to the start (the panel's rewind at the end), until the next seek. A seek to the start then
  // plays as the open does: the sound before the first picture (an encoder's priming, sound that starts
  // a little before the pictures) plays, rather than the sound starting with the picture; and where the
  // pictures follow no other clock, a first picture a little after the start stands for the start (see
  // QueuePicture). Set by the read thread at the open, before anything is read, and with each seek,
  // under pictq_mutex together with seek_serial; read by the video thread.
  std::atomic<bool> plays_from_the_start{false};
  // Counts the seeks carried out (read thread, under pictq_mutex, as it marks the seek done): whoever
  // decided something for one seek writes it out only while no newer seek has come (PutSoundAtPlace).
  std::atomic<unsigned> seek_serial{0};
  // Where the last seek landed the pictures (the time of the first video packet read after it; NaN
  // until then, and without pictures). Set by the read thread, read by the audio callback.
  std::atomic<double> seek_video_landing{std::numeric_limits<double>::quiet_NaN()};
  // The sound waits for the pictures: after the open and after each seek of a file with sound and
  // pictures, until the first picture of the new place is queued, the audio callback plays silence and
  // the sound's clock holds, so that the sound does not run ahead of pictures that are slow to come;
  // for no longer than up to this time on the player's wall clock (0: no wait). One state for every
  // thread, read only through SoundWaitsForPicture and changed only through MakeSoundWaitForPicture
  // and EndSoundWait (Audio.cpp): begun by the read thread for a place; ended by the video thread when
  // the place's picture is queued or no picture is to come, by the read thread when the read-ahead is
  // full with no picture in it, and by the first reader that finds its time run out. The read and the
  // video thread change it under pictq_mutex, together with the seek it belongs to.
  std::atomic<double> sound_waits_until{0};
  // The place the playback starts from (the open's start, a seek's place) while no sound of it has been
  // decoded yet: sound that begins later than that (a file whose sound starts after its pictures, a
  // seek to before the sound's start) is preceded by silence during which the sound's clock runs on
  // from the place, so that the pictures and the position run from the place at the sound's pace. The
  // audio callback plays silence until the clock reaches audio_silence_until (NaN: no such gap). Set
  // under the audio lock by the read thread (AnchorAudioClock), used and cleared by the audio callback.
  bool audio_clock_anchored = false;
  double audio_silence_until = std::numeric_limits<double>::quiet_NaN();
  // Audio callback: seconds of sound left out before a seek's place that the present callback may
  // still drop (each callback drops a bounded share, see Audio.cpp), and whether packets were dropped
  // without being decoded since the decoder last took one.
  double audio_skip_budget = 0;
  bool audio_skipped_unread = false;
  // The read thread met the end of the input (no seek since): sound whose queue ran empty is over.
  // Pictures still to come are then shown on a sound's clock that runs on through silence.
  std::atomic<int> input_ended{0};
  // The read thread's read-ahead is full and holds no sound: none can come before the pictures drain it
  // (sound that starts long after the pictures), so a sound's clock that has not met the sound of its
  // place yet runs on through silence meanwhile. Set by the read thread, read by the audio callback.
  std::atomic<bool> sound_held_up{false};
  // Where the sound stream ends on the input's time line, as far as the input tells (seconds; NaN
  // unknown). Set by the stream open on the read thread, read by it.
  double audio_span_end = std::numeric_limits<double>::quiet_NaN();
  // Read thread: how far the sound has been read since the last seek (or the open): the end of the
  // latest sound packet read, no earlier than the place the playback started from (seconds on the
  // continuous time line; NaN: not known, after a seek by bytes).
  double sound_read_to = std::numeric_limits<double>::quiet_NaN();
  // Read thread: the place of the last seek where it lies at or past the sound's end as the input tells
  // it (audio_span_end), else NaN. A demuxer that seeks each stream to the place by itself (MP4) lands
  // the sound on its last packet, seconds or minutes before the place: sound that ends at or before this
  // place is not queued (nothing of it would be heard), so that the sound's clock stands at the place
  // and runs on from there through silence, not from the sound's end.
  double sound_gone_before = std::numeric_limits<double>::quiet_NaN();
  // Read thread: the last packet queued of the pictures' and the subtitles' streams since the last
  // seek, by stream; and, while the input is read again for a new sound track from the place the
  // playback is at, those of them still to be passed over: packets up to the mark were queued before.
  std::map<int, TQueuedMark> queued_marks;
  std::map<int, TQueuedMark> reread_marks;
  // The reading has passed the sound's end at the place it plays from, and no sound was queued since:
  // a packet of another stream lies past the sound's end as the input tells it (audio_span_end) and past
  // sound_read_to, or more than the streams interleave (kNoSyncThreshold) past sound_read_to, or the
  // read-ahead is full with no sound while the pictures wait for the sound's clock (ReadLoop). The
  // sound, once its queue runs empty, is then over here, though the input has not ended (the read-ahead
  // full of pictures): its clock runs on through silence for the pictures. Set and cleared by the read
  // thread (cleared by a seek and by each sound packet queued), read by the audio callback.
  std::atomic<bool> read_past_sound_end{false};
  // Read thread: the end of the video's packets is queued (at the input's end, or once the reading has
  // passed the pictures' end with the read-ahead full), not again until a seek or another video packet.
  bool video_end_queued = false;
  // Read thread: the last packet read lies well past the pictures' end (see QueuePacket), and no video
  // packet came since; cleared by a seek.
  bool read_past_pictures_end = false;
  // Read thread: the pictures of the last seek come from a fetch of their last picture (the seek's place
  // lies past their end; see LastPictureFetch.h): the reading queues no video packet, nor their end,
  // until the next seek. Set by each seek.
  bool pictures_fetched = false;
  // The last picture a fetch found for a seek past the pictures' end, for the video thread to show once
  // the end of the pictures' packets comes (the fetch queues it behind the picture): the picture
  // (owned; its data empty when none), its time in the video stream's time base, and the seek it is for
  // (seek_serial). Under fetched_lock: written by the fetch's thread, taken by the video thread.
  std::mutex fetched_lock;
  AVFrame* fetched_picture = nullptr;
  std::int64_t fetched_pts = AV_NOPTS_VALUE;
  unsigned fetched_for_seek = 0;
  double audio_diff_cum = 0;
  double audio_diff_avg_coef = 0;
  double audio_diff_threshold = 0;
  int audio_diff_avg_count = 0;
  std::atomic<AVStream*> audio_st{nullptr};
  AVCodecContext* audio_ctx = nullptr;
  TPacketQueue audioq;
  int audio_hw_buf_size = 0;
  std::atomic<int> audio_channels{0};  // channels of the device (interleaved S16)
  std::atomic<int> audio_freq{0};
  std::uint8_t* audio_buf = nullptr;
  std::atomic<unsigned> audio_buf_size{0};
  std::atomic<int> audio_buf_index{0};
  std::atomic<bool> audio_buf_silent{false};  // audio callback: audio_buf holds silence, no sound of the clock's
  // The audio clock as it stood when audio_clock, audio_buf_size, audio_buf_index and audio_buf_silent
  // last agreed (PublishAudioClock): the callback changes them one after another, so a reading of them
  // on another thread could take a frame's end as reached while the frame has not been played. Written
  // by the audio callback (and by the seek and the stream open under the audio lock); GetAudioClock.
  std::atomic<double> audio_clock_published{0};
  AVPacket* audio_pkt = nullptr;       // current audio packet (sent to the decoder)
  AVFrame* audio_frame = nullptr;
  SwrContext* swr_ctx = nullptr;
  int swr_src_fmt = -1, swr_src_rate = 0, swr_src_channels = 0;
  std::atomic<int> show_audio{0};
  // The newest decoded sound for the audio display: written by the audio callback, read by the play
  // thread's display; both under sample_lock (which the display holds while it draws: the host's
  // thread never takes it).
  std::mutex sample_lock;
  std::int16_t sample_array[SAMPLE_ARRAY_SIZE]{};
  int sample_array_index = 0;
  int last_i_start = 0;
  int rdft_bits = 0;                   // play thread: transform size of the spectrum display
  std::vector<std::complex<double>> rdft_data;  // play thread: 2 blocks of 2^rdft_bits
  int xpos = 0;
  std::atomic<int> subtitle_stream{-1};
  std::atomic<int> subtitle_stream_changed{0};
  std::atomic<AVStream*> subtitle_st{nullptr};
  AVCodecContext* subtitle_ctx = nullptr;
  TPacketQueue subtitleq;
  TSubPicture subpq[SUBPICTURE_QUEUE_SIZE];
  int subpq_size = 0, subpq_rindex = 0, subpq_windex = 0;  // under subpq_mutex
  SDL_mutex* subpq_mutex = nullptr;
  SDL_cond* subpq_cond = nullptr;
  // Play thread: the clock the pictures follow as the refresh last saw it move, and the WallClock then,
  // for a picture timed ahead on that clock (HeadIsDue, PictureQueue.cpp).
  double followed_clock_seen = std::numeric_limits<double>::quiet_NaN();
  double followed_clock_moved_at = 0;
  std::atomic<double> frame_timer{0};
  // WallClock when the pictures' schedule last started again (a flush), under pictq_mutex: a play
  // after a pause moves the schedule on by the time paused since the later of the pause and this.
  double frame_timer_started = 0;
  double frame_last_pts = 0;
  double frame_last_delay = 0;
  // Video thread: while the pictures after a flush catch up on their clock, the least lateness among
  // them (seconds after their time; +infinity until the first one is judged); NaN once they have caught
  // up or fall behind (PictureQueue.cpp).
  double frame_catch_up_from = std::numeric_limits<double>::quiet_NaN();
  std::atomic<double> video_clock{0};
  std::atomic<int> video_stream{-1};
  std::atomic<AVStream*> video_st{nullptr};
  // The video stream is one still picture (a cover: an attached picture, or a track found to hold one
  // picture when the input was opened, see one_pictures). The read thread queues it itself
  // (StillPicturePacket), followed by the end of its packets, at the start and after each seek, stamped
  // with the place; it is never skipped nor left out, and the sound never waits for it. Set by the
  // stream open.
  std::atomic<bool> video_is_still{false};
  // The one packet of each video track found to hold one picture when the input was opened (its
  // demuxer may give it out only at the input's end). Read thread, at the open; read-only after.
  TOnePicturePackets one_pictures;
  // Where the video stream's pictures lie on the input's time line, as far as the input tells (seconds;
  // NaN unknown): the sound does not wait for a picture at a place outside them. Set by the stream open
  // on the read thread before it starts the video thread, which reads them; read-only after.
  double video_span_start = std::numeric_limits<double>::quiet_NaN();
  double video_span_end = std::numeric_limits<double>::quiet_NaN();
  // The video thread has ended (its filter graph could not be built, or the playback closes): no
  // picture is to come.
  std::atomic<bool> video_decoding_stopped{false};
  AVCodecContext* video_ctx = nullptr;
  TPacketQueue videoq;
  // A picture queued since the last flush has been shown (the video clock is of the new place): set by
  // the refresh, cleared by the video thread with the flush.
  std::atomic<bool> shown_since_flush{false};
  std::atomic<double> video_current_pts{0};
  std::atomic<double> video_current_pts_drift{0};
  std::atomic<std::int64_t> video_current_pos{-1};
  TQueuedPicture pictq[VIDEO_PICTURE_QUEUE_SIZE];
  TShownPicture shown;                 // the picture on screen (see TShownPicture)
  int pictq_size = 0, pictq_rindex = 0, pictq_windex = 0;  // under pictq_mutex
  // Video thread, under pictq_mutex: the time of the newest picture handed to the queue (set as
  // QueuePicture takes it, so a picture on its way to a slot counts, and to its place as it is queued;
  // NaN after a flush), and whether the decoder has given its last picture (end of input, no seek and
  // no packet since).
  double pictq_last_pts = std::numeric_limits<double>::quiet_NaN();
  bool video_pictures_ended = false;
  // Steps asked for (StepToNextFrame) whose pictures are not shown yet, under pictq_mutex: the refresh
  // shows the head of the queue at once for each, and while none is queued the video thread decodes
  // the next picture, paused as it is. Counted up by the host's thread, down by the refresh as it shows
  // a step's picture; 0 after a flush, a pause and a play.
  int step_req = 0;
  SDL_mutex* pictq_mutex = nullptr;
  SDL_cond* pictq_cond = nullptr;
  std::string filename;
  int width = 0, height = 0, xleft = 0, ytop = 0;  // play thread
  // Play thread: the surface's whole area is to be drawn at the next display (an expose or resize:
  // the window may hold anyone's pixels), and where the last picture went.
  bool redraw_whole = true;
  SDL_Rect picture_rect{0, 0, 0, 0};
  std::int64_t faulty_pts = 0, faulty_dts = 0;
  std::int64_t last_dts_for_fault_detection = 0, last_pts_for_fault_detection = 0;
  // Video filter graph (video thread); the output size is copied for the play thread.
  AVFilterGraph* graph = nullptr;
  AVFilterContext* in_video_filter = nullptr;
  AVFilterContext* out_video_filter = nullptr;
  std::atomic<int> out_width{0}, out_height{0}, out_format{AV_PIX_FMT_YUV420P};
  std::atomic<double> skip_frames{1};  // video thread and refresh
  double skip_frames_index = 0;
  // Video thread: whether getting the decoded pictures alone (waiting for their packets and decoding
  // them, averaged over the last pictures) keeps up with the pictures' rate; frame skipping helps only
  // then. Read by the picture queue's timing and the refresh.
  std::atomic<bool> decoding_keeps_up{true};
  // Video thread: it waits out a pause, with no picture on its way to the queue. The player itself
  // never reads it: it tells a test that a pause has settled.
  std::atomic<bool> video_thread_paused{false};
  std::atomic<int> refresh{0};
  TCustomPlayer* Owner = nullptr;
  // Read thread: why the sound stream chosen at the open did not play (empty when it did, or none was
  // chosen), and whether that was the sound device's refusal.
  std::string audio_open_failure;
  bool audio_device_failed = false;
  std::atomic<int> Opened{0};
  // Set by Open once the file-open event has run (its handler reads the file's programs and tags,
  // which reading a transport stream changes): the read thread starts reading only then.
  std::atomic<int> ReadAllowed{0};
  std::int64_t StartTime = 0;
  // Microseconds: the play's length (see PlayLength); -1 unknown. Set by the read thread at the open,
  // grown by the position's report (UpdatePosition); read through PlayLength only.
  std::atomic<std::int64_t> Duration{-1};
  // Duration grew past the length the input lists (GrowPlayLength); it then grows on to the input's end.
  std::atomic<bool> DurationGrown{false};
  // The opening judged the input's stamps damaged and its length by what its packets hold
  // (TInputLength::StampsDamaged): the position counts the play's own time, not the stamps of the
  // stretches apart (a stream stamped hours from the others, a clock that stepped back). Set by the read
  // thread at the open, before any position is told.
  std::atomic<bool> PositionByPlayTime{false};
  std::atomic<std::int64_t> AudioDuration{-1};
  int IsImage2 = 0;
  int IsDevice = 0;
  std::atomic<int> ErrorEOF{0};
  std::atomic<int> EventEOF{0};
  std::atomic<int> ReachEOF{0};
  std::atomic<int> Reading{0};
  // A file opened paused: 1 until its first picture is queued (the video thread takes that one while
  // paused), 2 once it is (or none can come) and the pause is to be reported, 0 when reported or not
  // opened paused. Set by Open, the video thread; reported and cleared by the play thread.
  std::atomic<int> open_paused{0};
  std::atomic<int> seek_paused{0};
  std::atomic<int> seek_done{0};
  std::atomic<int> seek_flushed{0};
  // A stream switch asked by the host, carried out by the read thread (the queues' only producer):
  // 0 none, 1 asked (switch_type, switch_index set before), 2 done (switch_result holds the outcome).
  std::atomic<int> switch_req{0};
  int switch_type = 0, switch_index = -1;
  std::atomic<bool> switch_result{false};
  std::uint8_t audio_buf2[AUDIO_BUF_SIZE]{};
};

// ---- engine routines (one file each) --------------------------------------------------------------

// Read thread (ReadThread.cpp).
int DecodeThread(void* AArg);
// The demuxer options of the player's inputs (the picture size and format a raw input is read with);
// nullptr for none. The caller frees them (av_dict_free). Any thread.
AVDictionary* PlayerDemuxerOptions(const TCustomPlayer* APlayer);
extern std::atomic<TVideoState*> CurrentVideoState;

// Stream components (StreamComponents.cpp). 0 / -1.
int StreamComponentOpen(TVideoState* is, int AStreamIndex);
// The decoder of st with the player's decoding settings, opened (under AVCodecLock); nullptr (logged)
// when there is none or it does not open. A sound stream of more than two channels is asked for two
// where the decoder can mix them down; ADownmixed then tells the caller that the decoder gives stereo.
// Any thread; the caller owns the context and frees it with CloseStreamDecoder.
AVCodecContext* OpenStreamDecoder(TVideoState* is, const AVStream* st, bool& ADownmixed);
void CloseStreamDecoder(AVCodecContext*& ACtx);
void StreamComponentClose(TVideoState* is, int AStreamIndex);
bool SwitchStream(TVideoState* is, int AType, int AIndex);
// The packet of the still picture that stream AStream stands for (see video_is_still); nullptr when it
// is none.
const AVPacket* StillPicturePacket(const TVideoState* is, int AStream);

// Clocks (Clocks.cpp), seconds.
// The audio clock for any thread: as published by the last PublishAudioClock.
double GetAudioClock(TVideoState* is);
// The audio clock from the callback's own fields (audio_clock less the decoded bytes still waiting at
// audio_buf): exact on the audio thread and under the audio lock, not elsewhere.
double AudioClockOfBuffer(TVideoState* is);
// Makes AudioClockOfBuffer the reading of GetAudioClock. Called whenever the callback's fields agree
// again: by the audio callback after each piece it hands to the device, and by whoever sets them under
// the audio lock.
void PublishAudioClock(TVideoState* is);
// Whether ATime (seconds) lies no further back than where the last seek landed the pictures (its first
// video packet, seek_video_landing), give or take the streams' interleaving. Any thread.
bool FromSeekLanding(const TVideoState* is, double ATime);
// Whether sound at ATime (seconds) lies in the stretch left out before the last seek's place: from
// where the seek landed up to the place (audio_skip_until), within the no-sync threshold of the place
// or after where the seek landed the pictures. Audio callback, or under the audio lock.
bool LeftOutBeforeSeekPlace(TVideoState* is, double ATime);
double GetVideoClock(TVideoState* is);
double GetExternalClock(TVideoState* is);
double GetMasterClock(TVideoState* is);
// Whether a time ATime (seconds) that lies ALead seconds ahead of the clock that is to reach it is a
// place of the file's, to be waited for on that clock: a lead within the no-sync threshold or, where the
// input's length is known, a time within the input (sound or pictures that start long after the
// other); a time further off is no place of the file's but a time stamp that does not match. Any thread.
bool AheadWithinTheFile(const TVideoState* is, double ATime, double ALead);
// Whether the master clock is another than the pictures' own (the sound's, or the external clock), so
// that the pictures are synchronised with it. Any thread.
bool PicturesFollowOtherClock(const TVideoState* is);
// The playing position of a file with video: the video clock, which runs on with the wall clock from
// the picture on screen, held at the time of the next picture to be shown (NextPictureTime) until that
// picture is shown, so that showing it never takes the position back. Any thread.
double GetVideoPosition(TVideoState* is);
// Seconds on a monotonic clock (the player's wall clock). Any thread.
double WallClock();
int RefreshThread(void* AArg);
int SyncAudioSamples(TVideoState* is, std::int16_t* ASamples, int ASize);

// The play's time and the file's (PlayTime.cpp): the one place where a time of the play (seconds on
// the input's continuous time line, TimeLine.h, which the clocks, the pictures and the seeks' places
// run on) and a time of the file (its time stamps, and the position: microseconds from its start) are
// turned into each other, by the stretches of the time line read since the last seek (stretches), and
// where the play's length is kept. Any thread; they take stretches_lock.
//
// The time stamp, as the file has it, of the time ATime: the same time within the first stretch since
// the last seek.
double StampOfTime(TVideoState* is, double ATime);
// The position of the time ATime, 0 or more: its time stamp as the file has it, or, in a stretch that
// begins before the input's start by its time stamps (a join back below the first recording's start),
// its time on the continuous time line, which goes on from the recording before it. Not bounded by the
// length (PlayedPosition is).
std::int64_t PositionOfClock(TVideoState* is, double ATime);
// The time stamp (AV_TIME_BASE units) a seek to the time ATime searches for: StampOfTime, and the
// input's start for a time before it.
std::int64_t SeekStampOfTime(TVideoState* is, double ATime);
// Microseconds: the play's length, as the input lists it, grown to what was played past it (a header
// whose length falls short: a VBR MP3 without a Xing header); -1 unknown.
std::int64_t PlayLength(const TVideoState* is);
// The play reached the position APosition (microseconds from the input's start): a known length short
// of it grows to it.
void GrowPlayLength(TVideoState* is, std::int64_t APosition);
// The position to tell for a clock at APosition (PositionOfClock): past the length, as far as the
// reading has found the input to go on (read_to: a clock that runs on with the wall clock after the
// last picture stops there), the length growing to it; else APosition.
std::int64_t PlayedPosition(TVideoState* is, std::int64_t APosition);
// The play reached the input's end: where a length that grew with the play (PlayLength) ends, at the end
// of what was read, the length grown to it; -1 where the length the input lists held.
std::int64_t GrownPlayEnd(TVideoState* is);

// Video (VideoThread.cpp).
int VideoThread(void* AArg);

// Picture queue (PictureQueue.cpp).
int QueuePicture(TVideoState* is, AVFrame* AFrame, double APTS, std::int64_t APos);
void AllocPicture(TVideoState* is);
// Whether the player plays on its own: not paused (a pause, a paused open, a paused seek), not on a
// step. Frame skipping applies only then. Any thread.
bool PlaysOn(const TVideoState* is);
// Moves the pictures' schedule on by ASeconds: the frame timer and the due times of the pictures
// queued, which are timed on it. Under pictq_mutex.
void MoveScheduleOnLocked(TVideoState* is, double ASeconds);
// The wall-clock time at which the picture at APTS (its place, TQueuedPicture::Place) is due: the frame
// timer moved on by the picture's delay (synchronised with the master clock). ALate: the picture
// reached the queue after its time, on the clock the pictures follow. While playing, frame skipping
// follows how late the pictures come (see PictureQueue.cpp). Without another clock to follow (no sound) the frame timer keeps the
// lateness while playing, so the refresh catches up, up to the no-sync threshold; otherwise, and for
// the first picture after a flush and a picture queued while paused or on a step, a late picture is
// due now, the moment it is queued. Video thread, under pictq_mutex.
// ADueOnClock: the picture was timed ahead on the clock the pictures follow (TQueuedPicture::DueOnClock).
double ComputeTargetTime(TVideoState* is, double APTS, bool& ALate, bool& ADueOnClock);
// The time of the next picture to be shown (its place, TQueuedPicture::Place): the head of the queue;
// with the queue empty the picture the video thread is putting into it or, with none on its way, the
// last one it gave (the one on screen); +infinity when no further picture is to come (the decoder gave
// its last one) or none has been given since the last flush. Any thread; takes pictq_mutex.
double NextPictureTime(TVideoState* is);
// Shows the head of the picture queue once it is due (AAdvance: and releases it; without, a redraw
// while paused). Pictures queued before a seek are dropped; otherwise a late head is dropped only when
// a newer picture is queued behind it, so the last picture queued since the seek is always shown. Play
// thread, under FDataLock.
void RefreshVideo(TVideoState* is, bool AAdvance);
// Whether the file's pictures are over on the screen: the decoder gave its last picture, the queue is
// empty, and the last picture has been shown for its time (the clock the pictures follow has passed
// its end: the sound's, else the video clock). Any thread; takes pictq_mutex.
bool PicturesShownToTheEnd(TVideoState* is);

// Display (Display.cpp), play thread.
int OpenVideoSurface(TVideoState* is, bool AForce);
// Draws the picture on screen (with the due subtitle) or the audio display. Around the picture the
// surface is black: it is cleared there when the picture's place changes or redraw_whole is set.
void DisplayVideo(TVideoState* is);
// Draws the whole surface again (the expose and resize events): black around the current content.
void RedrawWholeSurface(TVideoState* is);
// The head of the picture queue becomes the picture on screen (copied into the shown overlay).
void ShowQueuedPicture(TVideoState* is);
// Frees the shown overlay (the close, before SDL goes down).
void FreeShownPicture(TVideoState* is);
// Blends a bitmap subtitle rectangle whose palette holds YUVA entries (alpha in bits 24-31, Y, U, V
// below) into a YUV420P picture (planes Y, U, V) of the given size. A rectangle reaching beyond the
// picture is moved inside; one larger than the picture is cut to it. Any thread.
void BlendSubtitleRect(std::uint8_t* const AData[3], const int ALinesize[3], const AVSubtitleRect* ARect,
                       int AImageWidth, int AImageHeight);

// Audio (Audio.cpp).
void SDLCALL SDLAudioCallback(void* AOpaque, Uint8* AStream, int ALen);
// With pictures and sound open, the sound waits for the first picture of the place APlace (seconds) the
// playback starts from (see sound_waits_until), when one can come: not for a still picture, not once
// the video thread has ended, not for a place outside the pictures' span. Read thread, under
// pictq_mutex.
void MakeSoundWaitForPicture(TVideoState* is, double APlace);
// Whether the sound waits for the first picture of its place (see sound_waits_until); a wait whose
// time has run out is ended here, for every reader alike. Any thread.
bool SoundWaitsForPicture(TVideoState* is);
// Ends the sound's wait for a picture. Read and video thread under pictq_mutex (see sound_waits_until).
void EndSoundWait(TVideoState* is);
// The sound's clock stands at APlace (seconds), the place the playback starts from, with nothing of the
// sound decoded (see audio_clock_anchored); the sound of the old place still waiting for the device is
// dropped. Read thread (the open); takes audio_device_lock and the audio lock.
void AnchorAudioClock(TVideoState* is, double APlace);
// The sound, and with it the position, stands at APlace (seconds), from where play goes on: the clock is
// anchored there and the sound before it is left out (audio_skip_until). For the place of the seek
// ASeek (seek_serial) or a picture decided for it (a paused seek's key frame, a step): nothing is
// changed once a newer seek has come. Read thread (a seek, right after counting it), video or play
// thread; takes audio_device_lock and the audio lock.
void PutSoundAtPlace(TVideoState* is, double APlace, unsigned ASeek);

// Subtitles (Subtitles.cpp).
int SubtitleThread(void* AArg);
// Converts every palette entry of the subtitle's bitmap rectangles from ARGB to AYUV (studio-range
// BT.601 in 10-bit fixed point), in place.
void ConvertSubtitlePalette(AVSubtitle& ASub);
void FreeSubtitleEntry(TSubPicture& ASub);
void ClearSubtitleQueue(TVideoState* is);

// The client size of the host window (an X11 window id) from the X server of $DISPLAY; false when it
// cannot be had. Any thread (HostWindow.cpp).
bool HostWindowClientSize(std::uintptr_t AWindow, int& AWidth, int& AHeight);

// Rounds to the nearest integer, halves to the even neighbour; a value past what 64 bits hold (a time
// from stamps near their limits) gives the nearest that they hold, NaN gives 0.
std::int64_t RoundEven(double AValue);
// The position (microseconds from the input's start AStart, microseconds) of the time ASeconds of the
// input's stamps: RoundEven of its microseconds less AStart, held within what 64 bits hold.
std::int64_t PositionOfTime(double ASeconds, std::int64_t AStart);
