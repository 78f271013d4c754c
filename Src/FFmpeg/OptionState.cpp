// The transcoder's option state: every field's starting value.
#include <climits>

#include "Src/FFmpeg/FFmpeg.h"

// Only assigns and releases nothing itself: the codec tables are overwritten with null and the
// counts with 0, so whatever they refer to has to be released before this runs.
void TCustomFFmpeg::InitDefaults() {
  // file tables: counts and per-file values (the files themselves were closed by Cleanup)
  for (auto& row : Finput_files_ts_scale) row.fill(0.0);
  std::fill(Finput_files_ts_offset.begin(), Finput_files_ts_offset.end(), 0);
  std::fill(Finput_codecs.begin(), Finput_codecs.end(), nullptr);
  std::fill(Foutput_codecs.begin(), Foutput_codecs.end(), nullptr);
  Fnb_input_files = 0;
  Fnb_icodecs = 0;
  Fnb_output_files = 0;
  Fnb_ocodecs = 0;
  Fnb_stream_maps = 0;
  Fnb_meta_data_maps = 0;

  // video and picture
  Fstreamid_map.fill(0);
  // While this is empty, OpenOutputFile guesses the format from the output's file name.
  Flast_asked_format.clear();
  Fframe_width = 0;
  Fframe_height = 0;
  Fframe_aspect_ratio = 0.0f;
  Fframe_pix_fmt = AV_PIX_FMT_NONE;
  Faudio_sample_fmt = AV_SAMPLE_FMT_NONE;
  Fframe_topBand = 0;
  Fframe_bottomBand = 0;
  Fframe_leftBand = 0;
  Fframe_rightBand = 0;
  Fmax_frames.fill(INT_MAX);
  Fframe_rate = AVRational{0, 0};
  Fvideo_qscale = 0.0f;
  Fintra_matrix.clear();
  Finter_matrix.clear();
  Fvideo_rc_override_string.clear();
  Fvideo_disable = false;
  Fvideo_discard = 0;
  Fvideo_codec_name.clear();
  Fvideo_codec_tag = 0;
  Fvideo_language.clear();
  Fsame_quality = false;
  Fdo_deinterlace = false;
  Ftop_field_first = -1;
  Fme_threshold = 0;
  Fintra_dc_precision = 8;
  Floop_input = false;
  // OpenOutputFile passes this on to a muxer that has a "loop" option; for GIF, -1 means the
  // animation plays once.
  Floop_output = -1;
  Fqp_hist = false;
  Fvfilters.clear();
  FEnableFilter = false;
  Fintra_only = false;
  Fforce_fps = false;
  Fsws_flags = SWS_BICUBIC;
  Fpgmyuv_compatibility_hack = 0;
  Fvideo_channel = 0;
  Fvideo_standard.clear();
  Fvideo_global_header = 0;

  // audio and subtitles
  Faudio_sample_rate = 44100;
  Fchannel_layout = 0;
  Faudio_qscale = -99999.0f;
  Faudio_disable = false;
  Faudio_channels = 2;
  Faudio_channels_given = false;
  Faudio_codec_name.clear();
  Faudio_codec_tag = 0;
  Faudio_language.clear();
  // 256 is the unchanged volume, as for AudioVolume in TOutputOptions.
  Faudio_volume = 256;
  Faudio_sync_method = 0;
  Faudio_drift_threshold = 0.1f;
  Fsubtitle_disable = false;
  Fsubtitle_codec_name.clear();
  Fsubtitle_language.clear();
  Fsubtitle_codec_tag = 0;
  Faudio_stream_copy = 0;
  Fvideo_stream_copy = 0;
  Fsubtitle_stream_copy = 0;

  // muxing, timing and files (the pending metadata is left alone)
  Fmux_preload = 0.5f;
  Fmux_max_delay = 0.7f;
  Frecording_time = INT64_MAX;
  Fstart_time = 0;
  // With 0 here OpenOutputFile writes no creation_time of its own.
  Frecording_timestamp = 0;
  Finput_ts_offset = 0;
  Fdo_benchmark = 0;
  Fdo_hex_dump = false;
  Fdo_pkt_dump = false;
  Fdo_psnr = false;
  Fdo_pass = 0;
  Fpass_logfilename_prefix.clear();
  Fvideo_sync_method = -1;
  Fcopy_ts = false;
  Fopt_shortest = false;
  Fvstats_filename.clear();
  Fopt_programid = 0;
  Fcopy_initial_nonkeyframes = 0;
  Frate_emu = false;
  Fexit_on_error = false;
  Fusing_stdin = 0;
  Fusing_vhook = false;
  Fverbose = 1;
  Fthread_count = 1;
  Finput_sync = false;
  Flimit_filesize = 0;
  Fdts_delta_threshold = 10.0f;
  Fvideo_bitstream_filters.clear();
  Faudio_bitstream_filters.clear();
  Fsubtitle_bitstream_filters.clear();
  InitFFOptions(FOptions);

  // run-time state of the loop (its buffers are released by Cleanup, not here)
  Ftimer_start = 0;
  Fq_pressed = 0;
  Fvideo_size = 0;
  Faudio_size = 0;
  Fextra_size = 0;
  Fnb_frames_dup = 0;
  Fnb_frames_drop = 0;
  FShowDupOrDrop = false;
  Fbit_buffer_size = 262144;

  // run control and hooks
  FThread = nullptr;
  // -1 stands for an unknown total; OpenOutputFile stores the same value when the joined inputs'
  // durations add up to 0.
  FTotalOutputDuration = -1;
  FHookFrameNumber = 0;
  FCustomHookStopped = false;
  ResetRGBConvertContext(FHookContext);
  ResetPostHookContext(FPostContext);
  {
    // The hooks and their flag change under one lock, so a thread that takes the same lock can't
    // see the flag set with the hooks already emptied. The inner block ends the lock right after.
    TPostHookLockGuard lock;
    FPostHooks = TPostHooks();
    FHasPostHooks = false;
  }
  // ReleaseOutputFiles reads this flag to decide whether an output without a trailer is deleted,
  // so it may be cleared only after the previous run's outputs have been released.
  FFatalException = false;
}
