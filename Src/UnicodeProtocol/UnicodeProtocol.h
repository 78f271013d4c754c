// File names for FFmpeg, and FFmpeg file access by "unicode:" names.
//
// A file name reaches FFmpeg only through the routines here. A name the process locale's character set
// can hold, and a URL of one of FFmpeg's network protocols, goes to FFmpeg unchanged. Any other name
// goes as "unicode:utf8:" + the name, and is opened by our own file I/O (a custom AVIOContext) instead
// of FFmpeg's file protocol. File names on Linux are the bytes of our UTF-8 strings, so the I/O opens
// the name's own bytes; the locale only decides which form a name takes.
//
// Openers never look at the form themselves:
//   input:  OpenInputWithUnicodeName(&ctx, name, fmt, &opts) ... CloseInput(&ctx);
//   output: OpenOutputIO(oc, name, AVIO_FLAG_WRITE) ... av_write_trailer ... CloseOutputIO(oc);
// Give avformat_alloc_output_context2 the name as FFmpegFileName(name). Files a format context opens by
// itself (a muxer's second pass, the files of an image sequence, segments) are opened through our I/O
// too when their names are unicode names: the openers install the context's io_open/io_close2.
// A name coming back from FFmpeg (a context's url) becomes ours again with FileNameFromFFmpeg.
//
// Threads: every routine may be called from any thread; each I/O context is used by the thread that
// uses its format context.
#pragma once

#include <string>

#include "Src/FFmpegLoader/FFmpegApi.h"

// The 13 bytes that begin a unicode name.
inline constexpr char kUnicodeNamePrefix[] = "unicode:utf8:";

// The names before the first colon that mark a URL of an FFmpeg protocol (compared case-sensitively).
inline constexpr char kKnownProtocolPrefixes[] = ":unicode:stream:gopher:http:pipe:rtp:tcp:udp:";

// False for a name whose part before its first colon is a known protocol word; otherwise true when the
// name does not survive the round trip into the locale's character set and back.
bool NeedUnicodeName(const std::string& AFileName);

// True when AName is at least 14 bytes long and begins with "unicode:utf8:".
bool IsUnicodeName(const std::string& AName);

// "unicode:utf8:" + AFileName.
std::string EncodeUnicodeName(const std::string& AFileName);

// AName without the text up to and including its first colon, twice ("unicode:" and "utf8:").
std::string DecodeUnicodeName(const std::string& AName);

// The text to give FFmpeg for AFileName: the unicode name when NeedUnicodeName, else AFileName as it
// is. The result is the caller's own (any length).
std::string FFmpegFileName(const std::string& AFileName);

// A name from FFmpeg (a format context's url) as our file name: decoded when it is a unicode name,
// else as it is. nullptr gives an empty text.
std::string FileNameFromFFmpeg(const char* AName);

// The path of the local file that AFileName (our form of a name) opens: for a "file:" URL the text after
// "file:", which is what FFmpeg's file protocol opens; any other name as it is. A name that goes to
// FFmpeg in the unicode form is opened by our own I/O as it stands, "file:" included.
std::string LocalFileName(const std::string& AFileName);

// ---- file I/O by name ---------------------------------------------------------------------------

// Opens AFileName (the plain name, not the unicode form) with FFmpeg's AVIO flags: AVIO_FLAG_READ_WRITE
// reads and writes, AVIO_FLAG_WRITE writes (both create the file or truncate an existing one), else
// reads an existing file. Returns the file descriptor, or -1 with errno set.
int OpenUnicodeFile(const std::string& AFileName, int AFlags);

// An AVIOContext on AFileName (the plain name) opened with OpenUnicodeFile (AFlags as there); seekable,
// with AVSEEK_SIZE giving the file's 64-bit size. Reads return AVERROR_EOF at the end of the file; a
// write writes all its bytes (a short write goes on with the rest). A failed read, write or seek gives
// the system's reason, AVERROR(errno) (AVERROR(ENOSPC) for a full disk, AVERROR(EFBIG) past the file-size
// limit), which the context keeps as its error. nullptr on failure with AError = AVERROR(errno)
// (AVERROR(ENOENT) for a missing file). Free it with CloseUnicodeIO only.
AVIOContext* OpenUnicodeIO(const std::string& AFileName, int AFlags, int& AError);

// As OpenUnicodeIO for writing, but the file is only ever made new: created in one step that fails
// with AVERROR(EEXIST) when a file, folder or link (dangling or not) of that name exists already
// (O_CREAT | O_EXCL), so no existing file is ever opened, let alone truncated.
AVIOContext* OpenNewFileIO(const std::string& AFileName, int& AError);

// True when AContext was made by OpenUnicodeIO or OpenNewFileIO.
bool IsUnicodeIO(const AVIOContext* AContext);

// Flushes what was written, closes the file and frees the context; *AContext becomes nullptr.
// Returns 0, the context's write error, or AVERROR(errno) of a failed close.
int CloseUnicodeIO(AVIOContext** AContext);

// ---- openers ------------------------------------------------------------------------------------

// avformat_open_input for AFileName in either form: ordinary names through FFmpeg, unicode names
// through OpenUnicodeIO (then ctx->url holds the unicode name, and the context's io_open/io_close2
// are replaced by ours, which open unicode names by our I/O and pass any other to FFmpeg's own). *ACtx may be nullptr or a context the
// caller allocated; on failure it is freed and set to nullptr, as avformat_open_input does. Returns
// avformat_open_input's result (or the open error of the file). Close the input with CloseInput.
int OpenInputWithUnicodeName(AVFormatContext** ACtx, const std::string& AFileName, const AVInputFormat* AFormat,
                             AVDictionary** AOptions);

// avformat_close_input, and frees our I/O when the input was opened through it. *ACtx becomes nullptr.
void CloseInput(AVFormatContext** ACtx);

// Opens the output file of AOC (whose muxer is set) as AOC->pb: avio_open2 for ordinary names (with
// AOptions as I/O options and AOC's interrupt callback), OpenUnicodeIO for unicode names. Nothing is
// opened for a muxer that needs no file (AVFMT_NOFILE). When AFileName or AOC->url is a unicode name,
// AOC's io_open/io_close2 are replaced as for an input, so the files the muxer opens itself by that name
// work too. AFlags: AVIO_FLAG_WRITE (or _READ_WRITE).
// Returns 0 or a negative FFmpeg error code. Close it with CloseOutputIO.
int OpenOutputIO(AVFormatContext* AOC, const std::string& AFileName, int AFlags, AVDictionary** AOptions = nullptr);

// As OpenOutputIO, but the file (the local file AFileName names, see LocalFileName) is created as a new
// file by OpenNewFileIO, whatever form the name takes: AVERROR(EEXIST) when the name is taken.
int OpenNewOutputIO(AVFormatContext* AOC, const std::string& AFileName);

// Closes AOC->pb the way it was opened and sets it to nullptr; returns 0 or the close's error.
int CloseOutputIO(AVFormatContext* AOC);
