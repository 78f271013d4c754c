// Encoders that the preset tables name by the names of the older libraries.
//
// The transcoder looks an encoder up by the name it was given first; only when that fails does it try
// the name's current spelling from this table. An encoder that exists under no name (for instance
// "msmpeg4v1") still fails with the usual unknown-encoder message.
//
// Constant data; any thread.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

// The current name of an encoder that was renamed ("libfaac" -> "aac", "libamr_nb" ->
// "libopencore_amrnb"), or nullptr when AName is not a renamed encoder.
const char* RenamedEncoder(const char* AName);

// avcodec_find_encoder_by_name of AName, else of its current name; nullptr when neither exists.
// Needs avcodec bound.
const AVCodec* FindEncoderByNameOrAlias(const char* AName);
