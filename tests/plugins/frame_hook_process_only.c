/* A hook library with only the Process entry point: it counts the frames it sees. */
#include <stdint.h>

static int g_frames;

void Process(void* ctx, void* picture, int pix_fmt, int width, int height, int64_t pts) {
  (void)ctx; (void)picture; (void)pix_fmt; (void)width; (void)height; (void)pts;
  g_frames++;
}

int TestHookFrames(void) { return g_frames; }
