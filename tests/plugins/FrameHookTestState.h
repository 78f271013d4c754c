/* State kept by the test frame hook (frame_hook_test.c); the tests read it through the entry's ctx. */
#ifndef FRAME_HOOK_TEST_STATE_H
#define FRAME_HOOK_TEST_STATE_H

#include <stdint.h>

typedef struct FrameHookTestPicture {
  uint8_t* data[4];
  int linesize[4];
} FrameHookTestPicture;

typedef struct FrameHookTestState {
  int argc;
  int high;
  int argv_terminated;   /* argv[argc] was NULL */
  char words[8][256];    /* the first eight words */
  char cwd[1024];        /* the current folder while Configure ran */
  int add;               /* added to every byte of the first plane (argv[1], default 1) */
  int processed;         /* Process calls */
  int last_call;         /* value of the library-wide call counter at the last Process */
  int64_t last_pts;
  int last_width, last_height, last_pix_fmt;
} FrameHookTestState;

#endif
