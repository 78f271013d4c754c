/* A stand-in for libswresample that exports every name the loader binds, but reports a major version
 * the engine was not built for. Tests point the loader at it to see the library refused. */
#include "../../Src/FFmpegLoader/FFmpegExports.h"

#define FAKE_STUB(name) \
  void name(void);      \
  void name(void) {}

/* Every listed function as an empty stub, except the version query, renamed out of the way here. */
#define swresample_version swresample_version_stub
FF_SWRESAMPLE_EXPORTS(FAKE_STUB)
#undef swresample_version

/* Major 99, minor 0, micro 0 in FFmpeg's AV_VERSION_INT layout. */
unsigned swresample_version(void);
unsigned swresample_version(void) { return 99u << 16; }
