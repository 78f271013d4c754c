/* A frame hook for the tests: adds a number to every byte of the first plane and records its calls. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "FrameHookTestState.h"

/* Keeps a record of what the host passes in: Configure allocates the state and hands it out
   through ctxp, Process updates it, and Release frees it, so it must be read before Release. The
   two counters belong to the whole library and outlive every state. */
static int g_calls;
static int g_releases;

int Configure(void** ctxp, int argc, char* argv[], int high) {
  if (argc > 1 && strcmp(argv[1], "fail") == 0) return 1;
  FrameHookTestState* state = (FrameHookTestState*)calloc(1, sizeof *state);
  if (state == NULL) return 1;
  state->argc = argc;
  state->high = high;
  state->argv_terminated = argv[argc] == NULL;
  /* calloc has zeroed the array and at most 255 bytes are copied, so a longer word is cut but
     still ends in a zero byte. */
  for (int i = 0; i < argc && i < 8; ++i) strncpy(state->words[i], argv[i], sizeof state->words[i] - 1);
  if (getcwd(state->cwd, sizeof state->cwd) == NULL) state->cwd[0] = 0;
  state->add = argc > 1 ? atoi(argv[1]) : 1;
  *ctxp = state;
  return 0;
}

void Process(void* ctx, FrameHookTestPicture* picture, int pix_fmt, int width, int height, int64_t pts) {
  FrameHookTestState* state = (FrameHookTestState*)ctx;
  /* Touches width bytes per row and leaves the rest of linesize alone; sums wrap, so 250 plus 10
     gives 4. */
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->data[0][y * picture->linesize[0] + x] += (uint8_t)state->add;
  state->processed++;
  /* The numbers run across all states, so comparing two of them shows which hook ran later. */
  state->last_call = ++g_calls;
  state->last_pts = pts;
  state->last_width = width;
  state->last_height = height;
  state->last_pix_fmt = pix_fmt;
}

void Release(void* ctx) {
  g_releases++;
  free(ctx);
}

int TestHookReleaseCount(void) { return g_releases; }
