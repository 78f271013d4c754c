// Storage of the bound function pointers and the per-library binding tables.
#include "Src/FFmpegLoader/FFmpegApi.h"

#include "Src/FFmpegLoader/CrtApi.h"
#include "Src/FFmpegLoader/ExportTable.h"
#include "Src/FFmpegLoader/SdlApi.h"

// Expands each export list twice: first into null pointers of each function's own type, then into
// rows pairing the function's name with its pointer's address. The loader fetches a library's rows
// through ExportTableOf, writes the resolved addresses through Target and sets them back to null
// on unbinding. Since both expansions share one list, pointer and row cannot drift apart.
#define FF_DEFINE_EXPORT(name) decltype(&::name) name = nullptr;
namespace ff {
FF_AVUTIL_EXPORTS(FF_DEFINE_EXPORT)
FF_AVCODEC_EXPORTS(FF_DEFINE_EXPORT)
FF_AVFORMAT_EXPORTS(FF_DEFINE_EXPORT)
FF_AVFILTER_EXPORTS(FF_DEFINE_EXPORT)
FF_SWSCALE_EXPORTS(FF_DEFINE_EXPORT)
FF_SWRESAMPLE_EXPORTS(FF_DEFINE_EXPORT)
}  // namespace ff
namespace crt {
FF_CRT_EXPORTS(FF_DEFINE_EXPORT)
}
namespace sdl {
FF_SDL_EXPORTS(FF_DEFINE_EXPORT)
}
#undef FF_DEFINE_EXPORT

// FF_TABLE_ROW(ff, av_packet_alloc) gives {"av_packet_alloc", address of ff::av_packet_alloc}. The
// cast lets one loop fill pointers of differing types, which relies on function pointers and void*
// sharing size and representation.
#define FF_TABLE_ROW(ns, name) ExportSlot{#name, reinterpret_cast<void**>(&ns::name)},
// The lists pass only a name, so each namespace needs its own one-argument wrapper.
#define FF_ROW_FF(name) FF_TABLE_ROW(ff, name)
#define FF_ROW_CRT(name) FF_TABLE_ROW(crt, name)
#define FF_ROW_SDL(name) FF_TABLE_ROW(sdl, name)

namespace {
const ExportSlot kAvUtil[] = {FF_AVUTIL_EXPORTS(FF_ROW_FF)};
const ExportSlot kAvCodec[] = {FF_AVCODEC_EXPORTS(FF_ROW_FF)};
const ExportSlot kAvFormat[] = {FF_AVFORMAT_EXPORTS(FF_ROW_FF)};
const ExportSlot kAvFilter[] = {FF_AVFILTER_EXPORTS(FF_ROW_FF)};
const ExportSlot kSwScale[] = {FF_SWSCALE_EXPORTS(FF_ROW_FF)};
const ExportSlot kSwResample[] = {FF_SWRESAMPLE_EXPORTS(FF_ROW_FF)};
const ExportSlot kCrt[] = {FF_CRT_EXPORTS(FF_ROW_CRT)};
const ExportSlot kSdl[] = {FF_SDL_EXPORTS(FF_ROW_SDL)};
// libavdevice is never loaded (it pulls in SDL 2); its table is empty.
}  // namespace

ExportTable ExportTableOf(TLibrary ALibrary) {
  switch (ALibrary) {
    case avCodec: return {kAvCodec, std::size(kAvCodec)};
    // With a count of 0 the binding loops never touch the null Slots.
    case avDevice: return {nullptr, 0};
    case avFilter: return {kAvFilter, std::size(kAvFilter)};
    case avFormat: return {kAvFormat, std::size(kAvFormat)};
    case avUtil: return {kAvUtil, std::size(kAvUtil)};
    case swScale: return {kSwScale, std::size(kSwScale)};
    case swResample: return {kSwResample, std::size(kSwResample)};
    case myUtil: return {kCrt, std::size(kCrt)};
    case lbSDL: return {kSdl, std::size(kSdl)};
  }
  // Reached only by a value outside the enumerators.
  return {nullptr, 0};
}
