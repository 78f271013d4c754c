#include "Src/UnicodeProtocol/UnicodeProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/LocaleCharset.h"

namespace {

constexpr std::size_t kPrefixLength = sizeof(kUnicodeNamePrefix) - 1;  // 13
constexpr int kIOBufferSize = 32768;

// The opaque of our AVIOContexts.
struct TUnicodeFile {
  int Handle = -1;
};

// The callbacks give FFmpeg the system's own reason of a failed call, AVERROR(errno) taken right after
// it: a full disk, a quota, a file too large or an I/O error reaches the user's message as such (a bare
// -1 would read as EPERM, "Operation not permitted").

int UnicodeRead(void* AOpaque, std::uint8_t* ABuffer, int ASize) {
  int handle = static_cast<TUnicodeFile*>(AOpaque)->Handle;
  ssize_t count;
  do count = ::read(handle, ABuffer, static_cast<std::size_t>(ASize));
  while (count < 0 && errno == EINTR);
  if (count < 0) return AVERROR(errno);
  if (count == 0) return AVERROR_EOF;
  return static_cast<int>(count);
}

// Writes all ASize bytes: a short write goes on with the rest until everything is written or a call
// fails (the next call after a short write on a full disk reports ENOSPC).
int UnicodeWrite(void* AOpaque, std::uint8_t* ABuffer, int ASize) {
  int handle = static_cast<TUnicodeFile*>(AOpaque)->Handle;
  int done = 0;
  while (done < ASize) {
    ssize_t count = ::write(handle, ABuffer + done, static_cast<std::size_t>(ASize - done));
    if (count < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    // A regular file never takes nothing without a reason; stop rather than try for ever.
    if (count == 0) return AVERROR(EIO);
    done += static_cast<int>(count);
  }
  return done;
}

std::int64_t UnicodeSeek(void* AOpaque, std::int64_t APosition, int AWhence) {
  int handle = static_cast<TUnicodeFile*>(AOpaque)->Handle;
  AWhence &= ~AVSEEK_FORCE;
  if (AWhence == AVSEEK_SIZE) {
    struct stat status;
    if (::fstat(handle, &status) != 0) return AVERROR(errno);
    return static_cast<std::int64_t>(status.st_size);
  }
  if (AWhence != SEEK_SET && AWhence != SEEK_CUR && AWhence != SEEK_END) return AVERROR(EINVAL);
  off_t position = ::lseek(handle, static_cast<off_t>(APosition), AWhence);
  return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
}

using TIOOpen = decltype(AVFormatContext::io_open);
using TIOClose2 = decltype(AVFormatContext::io_close2);

// FFmpeg's own io_open/io_close2 (the ones every new format context starts with), taken from the
// first context the hooks are installed on.
std::atomic<TIOOpen> gDefaultIOOpen{nullptr};
std::atomic<TIOClose2> gDefaultIOClose2{nullptr};

// The format context's way of opening further files (a muxer's second pass, an image sequence,
// segments, playlists): unicode names through our I/O, anything else FFmpeg's way.
int UnicodeIOOpen(AVFormatContext* AContext, AVIOContext** APB, const char* AUrl, int AFlags,
                  AVDictionary** AOptions) {
  if (AUrl != nullptr && IsUnicodeName(AUrl)) {
    int error = 0;
    *APB = OpenUnicodeIO(DecodeUnicodeName(AUrl), AFlags, error);
    return *APB != nullptr ? 0 : error;
  }
  TIOOpen fallback = gDefaultIOOpen.load();
  if (fallback == nullptr) return AVERROR(ENOSYS);
  return fallback(AContext, APB, AUrl, AFlags, AOptions);
}

int UnicodeIOClose2(AVFormatContext* AContext, AVIOContext* APB) {
  if (IsUnicodeIO(APB)) return CloseUnicodeIO(&APB);
  TIOClose2 fallback = gDefaultIOClose2.load();
  if (fallback == nullptr) return ff::avio_close(APB);
  return fallback(AContext, APB);
}

// Makes the further files a format context opens by unicode name go through our I/O too.
void InstallUnicodeIOHooks(AVFormatContext* AContext) {
  if (AContext->io_open != &UnicodeIOOpen) {
    TIOOpen expected = nullptr;
    gDefaultIOOpen.compare_exchange_strong(expected, AContext->io_open);
    AContext->io_open = &UnicodeIOOpen;
  }
  if (AContext->io_close2 != &UnicodeIOClose2) {
    TIOClose2 expected = nullptr;
    gDefaultIOClose2.compare_exchange_strong(expected, AContext->io_close2);
    AContext->io_close2 = &UnicodeIOClose2;
  }
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------------

bool NeedUnicodeName(const std::string& AFileName) {
  std::size_t colon = AFileName.find(':');
  if (colon != std::string::npos) {
    std::string word = ":" + AFileName.substr(0, colon) + ":";
    if (std::strstr(kKnownProtocolPrefixes, word.c_str()) != nullptr) return false;
  }
  std::string local, back;
  if (!platform::Utf8ToLocale(AFileName, local) || !platform::LocaleToUtf8(local, back)) return true;
  return back != AFileName;
}

bool IsUnicodeName(const std::string& AName) {
  return AName.size() > kPrefixLength && AName.compare(0, kPrefixLength, kUnicodeNamePrefix) == 0;
}

std::string EncodeUnicodeName(const std::string& AFileName) { return kUnicodeNamePrefix + AFileName; }

std::string DecodeUnicodeName(const std::string& AName) {
  std::string name = AName;
  for (int i = 0; i < 2; ++i) {
    std::size_t colon = name.find(':');
    if (colon != std::string::npos) name.erase(0, colon + 1);
  }
  return name;
}

std::string FFmpegFileName(const std::string& AFileName) {
  return NeedUnicodeName(AFileName) ? EncodeUnicodeName(AFileName) : AFileName;
}

std::string FileNameFromFFmpeg(const char* AName) {
  if (AName == nullptr) return std::string();
  return IsUnicodeName(AName) ? DecodeUnicodeName(AName) : std::string(AName);
}

std::string LocalFileName(const std::string& AFileName) {
  static constexpr char kFileProtocol[] = "file:";
  constexpr std::size_t length = sizeof(kFileProtocol) - 1;
  if (AFileName.compare(0, length, kFileProtocol) != 0 || NeedUnicodeName(AFileName)) return AFileName;
  return AFileName.substr(length);
}

// ---- file I/O -------------------------------------------------------------------------------------

int OpenUnicodeFile(const std::string& AFileName, int AFlags) {
  int mode;
  if ((AFlags & AVIO_FLAG_READ_WRITE) == AVIO_FLAG_READ_WRITE)
    mode = O_RDWR | O_CREAT | O_TRUNC;
  else if (AFlags & AVIO_FLAG_WRITE)
    mode = O_WRONLY | O_CREAT | O_TRUNC;
  else
    mode = O_RDONLY;
  int handle;
  do handle = ::open(AFileName.c_str(), mode | O_CLOEXEC, 0666);
  while (handle < 0 && errno == EINTR);
  return handle;
}

namespace {

// An AVIOContext on an open file descriptor, which it owns from here on (closed on failure).
AVIOContext* FileIO(int AHandle, bool AWriting, int& AError) {
  AError = 0;
  if (AHandle < 0) {
    AError = AVERROR(errno);
    return nullptr;
  }
  auto* file = new TUnicodeFile{AHandle};
  auto* buffer = static_cast<unsigned char*>(ff::av_malloc(kIOBufferSize));
  AVIOContext* context =
      buffer == nullptr ? nullptr
                        : ff::avio_alloc_context(buffer, kIOBufferSize, AWriting ? 1 : 0, file, &UnicodeRead,
                                                 AWriting ? &UnicodeWrite : nullptr, &UnicodeSeek);
  if (context == nullptr) {
    ff::av_free(buffer);
    ::close(AHandle);
    delete file;
    AError = AVERROR(ENOMEM);
  }
  return context;
}

}  // namespace

AVIOContext* OpenUnicodeIO(const std::string& AFileName, int AFlags, int& AError) {
  return FileIO(OpenUnicodeFile(AFileName, AFlags), (AFlags & AVIO_FLAG_WRITE) != 0, AError);
}

AVIOContext* OpenNewFileIO(const std::string& AFileName, int& AError) {
  int handle;
  do handle = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (handle < 0 && errno == EINTR);
  return FileIO(handle, true, AError);
}

bool IsUnicodeIO(const AVIOContext* AContext) { return AContext != nullptr && AContext->seek == &UnicodeSeek; }

int CloseUnicodeIO(AVIOContext** AContext) {
  if (AContext == nullptr || *AContext == nullptr) return 0;
  AVIOContext* context = *AContext;
  *AContext = nullptr;
  if (context->write_flag) ff::avio_flush(context);
  int result = context->error < 0 ? context->error : 0;
  auto* file = static_cast<TUnicodeFile*>(context->opaque);
  if (::close(file->Handle) != 0 && result == 0) result = AVERROR(errno);
  delete file;
  ff::av_freep(&context->buffer);
  ff::avio_context_free(&context);
  return result;
}

// ---- openers --------------------------------------------------------------------------------------

int OpenInputWithUnicodeName(AVFormatContext** ACtx, const std::string& AFileName, const AVInputFormat* AFormat,
                             AVDictionary** AOptions) {
  std::string name = FFmpegFileName(AFileName);
  if (!IsUnicodeName(name)) return ff::avformat_open_input(ACtx, name.c_str(), AFormat, AOptions);

  int error = 0;
  AVIOContext* io = OpenUnicodeIO(DecodeUnicodeName(name), AVIO_FLAG_READ, error);
  if (io != nullptr && *ACtx == nullptr) {
    *ACtx = ff::avformat_alloc_context();
    if (*ACtx == nullptr) error = AVERROR(ENOMEM);
  }
  if (error < 0) {
    CloseUnicodeIO(&io);
    if (*ACtx != nullptr) {
      ff::avformat_free_context(*ACtx);
      *ACtx = nullptr;
    }
    return error;
  }
  (*ACtx)->pb = io;
  (*ACtx)->flags |= AVFMT_FLAG_CUSTOM_IO;
  InstallUnicodeIOHooks(*ACtx);
  int result = ff::avformat_open_input(ACtx, name.c_str(), AFormat, AOptions);
  // A failed open frees the format context but leaves a caller's I/O to the caller.
  if (result < 0) CloseUnicodeIO(&io);
  return result;
}

void CloseInput(AVFormatContext** ACtx) {
  if (ACtx == nullptr || *ACtx == nullptr) return;
  AVIOContext* io = (*ACtx)->pb;
  bool ours = IsUnicodeIO(io);
  ff::avformat_close_input(ACtx);
  if (ours) CloseUnicodeIO(&io);
}

int OpenOutputIO(AVFormatContext* AOC, const std::string& AFileName, int AFlags, AVDictionary** AOptions) {
  if (AOC == nullptr) return AVERROR(EINVAL);
  std::string name = FFmpegFileName(AFileName);
  bool unicode = IsUnicodeName(name);
  if (unicode || (AOC->url != nullptr && IsUnicodeName(AOC->url))) InstallUnicodeIOHooks(AOC);
  if (AOC->oformat != nullptr && (AOC->oformat->flags & AVFMT_NOFILE)) return 0;
  if (!unicode) return ff::avio_open2(&AOC->pb, name.c_str(), AFlags, &AOC->interrupt_callback, AOptions);
  int error = 0;
  AVIOContext* io = OpenUnicodeIO(DecodeUnicodeName(name), AFlags, error);
  if (io == nullptr) return error;
  AOC->pb = io;
  AOC->flags |= AVFMT_FLAG_CUSTOM_IO;
  return 0;
}

int OpenNewOutputIO(AVFormatContext* AOC, const std::string& AFileName) {
  if (AOC == nullptr) return AVERROR(EINVAL);
  if (NeedUnicodeName(AFileName) || (AOC->url != nullptr && IsUnicodeName(AOC->url))) InstallUnicodeIOHooks(AOC);
  if (AOC->oformat != nullptr && (AOC->oformat->flags & AVFMT_NOFILE)) return 0;
  int error = 0;
  AVIOContext* io = OpenNewFileIO(LocalFileName(AFileName), error);
  if (io == nullptr) return error;
  AOC->pb = io;
  AOC->flags |= AVFMT_FLAG_CUSTOM_IO;
  return 0;
}

int CloseOutputIO(AVFormatContext* AOC) {
  if (AOC == nullptr || AOC->pb == nullptr) return 0;
  if (IsUnicodeIO(AOC->pb)) return CloseUnicodeIO(&AOC->pb);
  return ff::avio_closep(&AOC->pb);
}
