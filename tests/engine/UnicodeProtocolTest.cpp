#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Src/FFUtils.h"
#include "Src/UnicodeProtocol/UnicodeProtocol.h"
#include "platform/LocaleCharset.h"
#include "tests/support/TestSupport.h"

using testing_support::TempDir;

namespace {

// Switches the process locale for the test's duration; Active() is false when the system lacks it.
class LocaleScope {
public:
  explicit LocaleScope(const char* ALocale) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    FSaved = current != nullptr ? current : "C";
    FActive = std::setlocale(LC_ALL, ALocale) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, FSaved.c_str()); }
  bool Active() const { return FActive; }

private:
  std::string FSaved;
  bool FActive;
};

int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A RIFF/WAVE file of mono 16-bit PCM at 8000 Hz holding ASamples samples of a sine, written with plain
// file writes.
void WriteWav(const std::string& AFileName, int ASamples) {
  auto u32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(std::filesystem::path(AFileName), std::ios::binary);
  std::uint32_t dataSize = static_cast<std::uint32_t>(ASamples) * 2;
  out.write("RIFF", 4);
  u32(out, 36 + dataSize);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);     // PCM
  u16(out, 1);     // mono
  u32(out, 8000);  // sample rate
  u32(out, 16000); // bytes per second
  u16(out, 2);     // block align
  u16(out, 16);    // bits per sample
  out.write("data", 4);
  u32(out, dataSize);
  for (int i = 0; i < ASamples; ++i)
    u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
}

// Bytes of every packet of the input (after opening it through OpenInputWithUnicodeName).
std::int64_t ReadAllPacketBytes(AVFormatContext* ACtx) {
  std::int64_t total = 0;
  AVPacket* packet = ff::av_packet_alloc();
  while (ff::av_read_frame(ACtx, packet) >= 0) {
    total += packet->size;
    ff::av_packet_unref(packet);
  }
  ff::av_packet_free(&packet);
  return total;
}

// A folder path of at least ALength bytes made of Chinese folder names (each under the 255-byte limit
// of one name), created on disk.
std::filesystem::path DeepChineseFolder(const std::filesystem::path& ABase, std::size_t ALength) {
  std::filesystem::path path = ABase;
  std::string component;
  for (int i = 0; i < 60; ++i) component += "视";  // 180 bytes
  while (path.string().size() < ALength) path /= component;
  std::filesystem::create_directories(path);
  return path;
}

class UnicodeProtocolWithLibraries : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

}  // namespace

TEST(UnicodeProtocol, NeedUnicodeNameUnderTheCLocale) {
  LocaleScope locale("C");
  ASSERT_TRUE(locale.Active());
  struct Case {
    const char* Name;
    bool Need;
  } cases[] = {
      {"/home/user/clip.avi", false},
      {"", false},
      {"/home/user/视频.avi", true},
      {"/home/user/café.mp3", true},
      {"C:/视频.avi", true},             // a drive-like word is tested by the round trip
      {"C:/video.avi", false},
      {"http://例子.com/a.flv", false},  // a protocol URL is never converted
      {"HTTP://例子.com/a.flv", true},   // the protocol words are compared case-sensitively
      {"udp://224.0.0.1:1234", false},
      {"rtp:视频", false},
      {"unicode:utf8:/视频.avi", false},
      {"file:视频.avi", true},           // "file" is no protocol word here
      {"ht:视频.avi", true},             // nor is a part of one
      {":视频.avi", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NeedUnicodeName(c.Name), c.Need) << c.Name;
}

TEST(UnicodeProtocol, NeedUnicodeNameUnderAUtf8Locale) {
  LocaleScope locale("C.UTF-8");
  if (!locale.Active()) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(platform::LocaleCharset(), "UTF-8");
  EXPECT_FALSE(NeedUnicodeName("/home/user/视频.avi"));
  EXPECT_FALSE(NeedUnicodeName("HTTP://例子.com/a.flv"));
  EXPECT_TRUE(NeedUnicodeName("/home/user/\xff\xfe.avi"));  // bytes that are no UTF-8
  EXPECT_EQ(FFmpegFileName("/home/user/视频.avi"), "/home/user/视频.avi");
}

TEST(UnicodeProtocol, NamesAndTheirUnicodeForm) {
  LocaleScope locale("C");
  EXPECT_FALSE(IsUnicodeName("unicode:utf8:"));  // 13 bytes are not enough
  EXPECT_TRUE(IsUnicodeName("unicode:utf8:x"));
  EXPECT_FALSE(IsUnicodeName("Unicode:utf8:x"));
  EXPECT_EQ(EncodeUnicodeName("/a/视频.avi"), "unicode:utf8:/a/视频.avi");
  // Only the first two words go: colons inside the name stay.
  EXPECT_EQ(DecodeUnicodeName("unicode:utf8:/a:b/视频.avi"), "/a:b/视频.avi");

  EXPECT_EQ(FFmpegFileName("/a/video.avi"), "/a/video.avi");
  EXPECT_EQ(FFmpegFileName("/a/视频.avi"), "unicode:utf8:/a/视频.avi");
  EXPECT_EQ(FileNameFromFFmpeg("unicode:utf8:/a/视频.avi"), "/a/视频.avi");
  EXPECT_EQ(FileNameFromFFmpeg("/a/video.avi"), "/a/video.avi");
  EXPECT_EQ(FileNameFromFFmpeg(nullptr), "");

  // Long names are neither cut nor refused.
  std::string longName = "/";
  while (longName.size() < 3000) longName += "视频/";
  std::string ffmpegName = FFmpegFileName(longName);
  EXPECT_EQ(ffmpegName.size(), 13 + longName.size());
  EXPECT_EQ(FileNameFromFFmpeg(ffmpegName.c_str()), longName);
}

// A file with a Chinese name under the C locale opens through our I/O and reads completely; the
// context's url gives back the name; closing frees the file.
TEST_F(UnicodeProtocolWithLibraries, ReadsAFileByUnicodeName) {
  LocaleScope locale("C");
  TempDir dir("unicode");
  std::string fileName = dir.File("测试 音频.wav");
  WriteWav(fileName, 8000);
  int descriptors = OpenDescriptorCount();

  AVFormatContext* ctx = nullptr;
  ASSERT_EQ(OpenInputWithUnicodeName(&ctx, fileName, nullptr, nullptr), 0);
  EXPECT_TRUE(IsUnicodeIO(ctx->pb));
  EXPECT_EQ(std::string(ctx->url), "unicode:utf8:" + fileName);
  EXPECT_EQ(FileNameFromFFmpeg(ctx->url), fileName);
  EXPECT_STREQ(ctx->iformat->name, "wav");
  ASSERT_GE(ff::avformat_find_stream_info(ctx, nullptr), 0);
  ASSERT_EQ(ctx->nb_streams, 1u);
  EXPECT_EQ(ctx->streams[0]->codecpar->sample_rate, 8000);
  EXPECT_EQ(ff::avio_size(ctx->pb), 44 + 16000);  // the size query
  EXPECT_EQ(ReadAllPacketBytes(ctx), 16000);
  // Seeking back and reading again.
  ASSERT_GE(ff::av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BACKWARD), 0);
  EXPECT_EQ(ReadAllPacketBytes(ctx), 16000);
  CloseInput(&ctx);
  EXPECT_EQ(ctx, nullptr);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// A name of more than 3000 bytes opens and reads.
TEST_F(UnicodeProtocolWithLibraries, ReadsAFileWithAVeryLongName) {
  LocaleScope locale("C");
  TempDir dir("unicode");
  std::filesystem::path folder = DeepChineseFolder(dir.Path(), 3000);
  std::string fileName = (folder / "音频.wav").string();
  ASSERT_GT(fileName.size(), 3000u);
  WriteWav(fileName, 4000);
  AVFormatContext* ctx = nullptr;
  ASSERT_EQ(OpenInputWithUnicodeName(&ctx, fileName, nullptr, nullptr), 0);
  EXPECT_EQ(FileNameFromFFmpeg(ctx->url), fileName);
  EXPECT_EQ(ReadAllPacketBytes(ctx), 8000);
  CloseInput(&ctx);
}

TEST_F(UnicodeProtocolWithLibraries, MissingFilesGiveNoSuchFile) {
  LocaleScope locale("C");
  TempDir dir("unicode");
  for (const std::string& name : {dir.File("不存在.wav"), dir.File("missing.wav")}) {
    AVFormatContext* ctx = nullptr;
    int result = OpenInputWithUnicodeName(&ctx, name, nullptr, nullptr);
    EXPECT_EQ(result, AVERROR(ENOENT)) << name;
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(FormatAVError(name, result), name + ": No such file or directory");
  }
  // A context the caller allocated is freed on failure, as avformat_open_input does.
  AVFormatContext* ctx = ff::avformat_alloc_context();
  EXPECT_EQ(OpenInputWithUnicodeName(&ctx, dir.File("不存在.wav"), nullptr, nullptr), AVERROR(ENOENT));
  EXPECT_EQ(ctx, nullptr);
  // An existing file that is no media: the open fails and our I/O is released.
  std::ofstream(std::filesystem::path(dir.File("坏.wav"))) << "not a wave file at all";
  int descriptors = OpenDescriptorCount();
  ctx = nullptr;
  EXPECT_LT(OpenInputWithUnicodeName(&ctx, dir.File("坏.wav"), ff::av_find_input_format("wav"), nullptr), 0);
  EXPECT_EQ(ctx, nullptr);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// Writing through a muxer replaces an existing file; the muxer's seek back to finish the header works.
TEST_F(UnicodeProtocolWithLibraries, WritesThroughAMuxerAndTruncates) {
  LocaleScope locale("C");
  TempDir dir("unicode");
  for (const std::string& fileName : {dir.File("输出.wav"), dir.File("output.wav")}) {
    std::ofstream(std::filesystem::path(fileName), std::ios::binary) << std::string(100000, 'x');
    AVFormatContext* oc = nullptr;
    ASSERT_GE(ff::avformat_alloc_output_context2(&oc, nullptr, "wav", FFmpegFileName(fileName).c_str()), 0);
    AVStream* stream = ff::avformat_new_stream(oc, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = 8000;
    ff::av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 2;
    ASSERT_EQ(OpenOutputIO(oc, fileName, AVIO_FLAG_WRITE), 0);
    EXPECT_EQ(IsUnicodeIO(oc->pb), NeedUnicodeName(fileName)) << fileName;
    ASSERT_GE(ff::avformat_write_header(oc, nullptr), 0);
    for (int i = 0; i < 4; ++i) {
      AVPacket* packet = ff::av_packet_alloc();
      ASSERT_GE(ff::av_new_packet(packet, 2000), 0);
      std::memset(packet->data, i, 2000);
      packet->stream_index = 0;
      packet->pts = packet->dts = i * 1000;
      packet->duration = 1000;
      ff::av_packet_rescale_ts(packet, AVRational{1, 8000}, stream->time_base);
      ASSERT_GE(ff::av_write_frame(oc, packet), 0);
      ff::av_packet_free(&packet);
    }
    ASSERT_GE(ff::av_write_trailer(oc), 0);
    EXPECT_EQ(CloseOutputIO(oc), 0);
    EXPECT_EQ(oc->pb, nullptr);
    ff::avformat_free_context(oc);

    std::string bytes;
    ASSERT_EQ(ReadFileToBuffer(fileName, bytes), 0);
    ASSERT_GT(bytes.size(), 8000u);
    EXPECT_LT(bytes.size(), 8200u) << "the old content was not truncated";
    std::uint32_t riffSize = 0;
    std::memcpy(&riffSize, bytes.data() + 4, 4);
    EXPECT_EQ(riffSize, bytes.size() - 8) << "the header was not finished by seeking back";
    EXPECT_EQ(bytes.substr(bytes.size() - 2000), std::string(2000, '\3'));
  }
}

TEST_F(UnicodeProtocolWithLibraries, OpenFlagsCreateAndTruncate) {
  TempDir dir("unicode");
  std::string fileName = dir.File("文件.bin");
  errno = 0;
  EXPECT_EQ(OpenUnicodeFile(fileName, AVIO_FLAG_READ), -1);
  EXPECT_EQ(errno, ENOENT);
  int error = 0;
  EXPECT_EQ(OpenUnicodeIO(fileName, AVIO_FLAG_READ, error), nullptr);
  EXPECT_EQ(error, AVERROR(ENOENT));

  struct Case {
    int Flags;
    int Access;
  } cases[] = {{AVIO_FLAG_WRITE, O_WRONLY}, {AVIO_FLAG_READ_WRITE, O_RDWR}};
  for (const Case& c : cases) {
    std::ofstream(std::filesystem::path(fileName), std::ios::binary) << "old content";
    int handle = OpenUnicodeFile(fileName, c.Flags);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(::fcntl(handle, F_GETFL) & O_ACCMODE, c.Access);
    EXPECT_EQ(std::filesystem::file_size(fileName), 0u);
    ::close(handle);
  }

  // Written through the I/O context and read back through another one.
  AVIOContext* io = OpenUnicodeIO(fileName, AVIO_FLAG_WRITE, error);
  ASSERT_NE(io, nullptr);
  ff::avio_write(io, reinterpret_cast<const unsigned char*>("abcdef"), 6);
  EXPECT_EQ(CloseUnicodeIO(&io), 0);
  EXPECT_EQ(io, nullptr);
  io = OpenUnicodeIO(fileName, AVIO_FLAG_READ, error);
  ASSERT_NE(io, nullptr);
  unsigned char text[8] = {};
  EXPECT_EQ(ff::avio_read(io, text, 8), 6);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "abcdef");
  EXPECT_EQ(ff::avio_read(io, text, 8), AVERROR_EOF);
  EXPECT_EQ(CloseUnicodeIO(&io), 0);
}

// The size query and seeks work with 64-bit positions (a sparse file of 5 GiB).
TEST_F(UnicodeProtocolWithLibraries, SizeQueryOfAFileAboveFourGigabytes) {
  TempDir dir("unicode");
  std::string fileName = dir.File("大文件.bin");
  const std::int64_t size = 5LL << 30;
  {
    int handle = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::ftruncate(handle, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(handle, "end", 3, static_cast<off_t>(size - 3)), 3);
    ::close(handle);
  }
  int error = 0;
  AVIOContext* io = OpenUnicodeIO(fileName, AVIO_FLAG_READ, error);
  ASSERT_NE(io, nullptr);
  // The callbacks themselves: the size query leaves the position alone; the end of the file is
  // AVERROR_EOF.
  EXPECT_EQ(io->seek(io->opaque, 0, AVSEEK_SIZE), size);
  EXPECT_EQ(io->seek(io->opaque, 0, AVSEEK_SIZE | AVSEEK_FORCE), size);
  EXPECT_EQ(io->seek(io->opaque, 0, SEEK_CUR), 0);
  EXPECT_EQ(io->seek(io->opaque, 0, SEEK_END), size);
  unsigned char byte = 0;
  EXPECT_EQ(io->read_packet(io->opaque, &byte, 1), AVERROR_EOF);
  EXPECT_EQ(io->seek(io->opaque, -1, SEEK_SET), AVERROR(EINVAL));  // the system's reason
  EXPECT_EQ(io->seek(io->opaque, 0, SEEK_SET), 0);
  EXPECT_EQ(ff::avio_size(io), size);
  EXPECT_EQ(ff::avio_seek(io, size - 3, SEEK_SET), size - 3);
  unsigned char text[4] = {};
  EXPECT_EQ(ff::avio_read(io, text, 3), 3);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "end");
  EXPECT_EQ(CloseUnicodeIO(&io), 0);
}

namespace {

// An output of AFormat with one stream, opened through OpenOutputIO by AFileName.
AVFormatContext* OpenTestOutput(const char* AFormat, const std::string& AFileName, AVCodecID ACodec) {
  AVFormatContext* oc = nullptr;
  if (ff::avformat_alloc_output_context2(&oc, nullptr, AFormat, FFmpegFileName(AFileName).c_str()) < 0) return nullptr;
  AVStream* stream = ff::avformat_new_stream(oc, nullptr);
  AVCodecParameters* par = stream->codecpar;
  par->codec_id = ACodec;
  if (ACodec == AV_CODEC_ID_PCM_S16LE) {
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->sample_rate = 8000;
    ff::av_channel_layout_default(&par->ch_layout, 1);
    par->bits_per_coded_sample = 16;
    par->block_align = 2;
    stream->time_base = AVRational{1, 8000};
  } else {
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = 16;
    par->height = 16;
    stream->time_base = AVRational{1, 25};
  }
  EXPECT_EQ(OpenOutputIO(oc, AFileName, AVIO_FLAG_WRITE), 0);
  return oc;
}

void WriteTestPackets(AVFormatContext* AOC, int ACount, int ASize, std::int64_t ADuration) {
  for (int i = 0; i < ACount; ++i) {
    AVPacket* packet = ff::av_packet_alloc();
    ASSERT_GE(ff::av_new_packet(packet, ASize), 0);
    std::memset(packet->data, 'a' + i, static_cast<std::size_t>(ASize));
    packet->stream_index = 0;
    packet->pts = packet->dts = i * ADuration;
    packet->duration = ADuration;
    packet->flags |= AV_PKT_FLAG_KEY;
    ASSERT_GE(ff::av_write_frame(AOC, packet), 0);
    ff::av_packet_free(&packet);
  }
}

}  // namespace

// Files a muxer opens by itself under a unicode name: the second pass of "faststart" re-opens the
// output for reading, an image sequence opens one file per picture.
TEST_F(UnicodeProtocolWithLibraries, MuxersOpenFurtherFilesByUnicodeName) {
  LocaleScope locale("C");
  TempDir dir("unicode");

  std::string movie = dir.File("快速.mov");
  AVFormatContext* oc = OpenTestOutput("mov", movie, AV_CODEC_ID_PCM_S16LE);
  ASSERT_NE(oc, nullptr);
  AVDictionary* options = nullptr;
  ff::av_dict_set(&options, "movflags", "+faststart", 0);
  ASSERT_GE(ff::avformat_write_header(oc, &options), 0);
  ff::av_dict_free(&options);
  WriteTestPackets(oc, 4, 1000, 500);
  ASSERT_GE(ff::av_write_trailer(oc), 0);
  EXPECT_EQ(CloseOutputIO(oc), 0);
  ff::avformat_free_context(oc);
  std::string bytes;
  ASSERT_EQ(ReadFileToBuffer(movie, bytes), 0);
  ASSERT_NE(bytes.find("moov"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index was not moved to the front";

  std::string pattern = dir.File("帧%02d.png");
  oc = OpenTestOutput("image2", pattern, AV_CODEC_ID_PNG);
  ASSERT_NE(oc, nullptr);
  EXPECT_EQ(oc->pb, nullptr);  // the image muxer opens its files itself
  ASSERT_GE(ff::avformat_write_header(oc, nullptr), 0);
  WriteTestPackets(oc, 3, 100, 1);
  ASSERT_GE(ff::av_write_trailer(oc), 0);
  EXPECT_EQ(CloseOutputIO(oc), 0);
  ff::avformat_free_context(oc);
  for (const char* name : {"帧01.png", "帧02.png", "帧03.png"}) {
    ASSERT_EQ(ReadFileToBuffer(dir.File(name), bytes), 0) << name;
    EXPECT_EQ(bytes.size(), 100u);
  }
}

// ---- the system's reasons ---------------------------------------------------------------------------

// Past the file-size limit (set in a child process only, with SIGXFSZ ignored so that the write fails
// instead of ending the process): the write that crosses the limit is short and goes on with the rest,
// so the file holds exactly the limit, and the next call's reason, "File too large", reaches the context
// and its close (a bare failure would read as "Operation not permitted").
TEST_F(UnicodeProtocolWithLibraries, AWritePastTheFileSizeLimitIsFileTooLarge) {
  TempDir dir("unicode");
  const std::string fileName = dir.File("大文件.bin");
  constexpr rlim_t kLimit = 100000;
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    int codes[2] = {1, 1};  // the context's error after the writes, the close's result
    const rlimit limit{kLimit, kLimit};
    int error = 0;
    AVIOContext* io = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? OpenUnicodeIO(fileName, AVIO_FLAG_WRITE, error) : nullptr;
    if (io != nullptr) {
      const std::string block(70000, 'x');
      for (int i = 0; i < 2; ++i) ff::avio_write(io, reinterpret_cast<const unsigned char*>(block.data()), 70000);
      ff::avio_flush(io);
      codes[0] = io->error;
      codes[1] = CloseUnicodeIO(&io);
    }
    const bool sent = ::write(channel[1], codes, sizeof codes) == static_cast<ssize_t>(sizeof codes);
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  int codes[2] = {0, 0};
  const ssize_t got = ::read(channel[0], codes, sizeof codes);
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof codes));
  EXPECT_EQ(codes[0], AVERROR(EFBIG));
  EXPECT_EQ(FormatAVError(fileName, codes[0]), fileName + ": File too large");
  EXPECT_EQ(codes[1], AVERROR(EFBIG));
  EXPECT_EQ(std::filesystem::file_size(fileName), kLimit);
}

// A read and a seek that the system refuses, through FFmpeg's own calls on our context: reading a
// folder gives "Is a directory", seeking in a named pipe "Illegal seek".
TEST_F(UnicodeProtocolWithLibraries, AFailedReadOrSeekGivesTheSystemsReason) {
  TempDir dir("unicode");
  const std::string folder = dir.File("文件夹");
  std::filesystem::create_directory(folder);
  int error = 0;
  AVIOContext* io = OpenUnicodeIO(folder, AVIO_FLAG_READ, error);
  ASSERT_NE(io, nullptr) << error;
  unsigned char buffer[100];
  const int read = ff::avio_read(io, buffer, sizeof buffer);
  EXPECT_EQ(read, AVERROR(EISDIR));
  EXPECT_EQ(FormatAVError(folder, read), folder + ": Is a directory");
  CloseUnicodeIO(&io);

  // Opened for reading and writing, a pipe opens at once (no writer to wait for).
  const std::string pipe = dir.File("管道");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  io = OpenUnicodeIO(pipe, AVIO_FLAG_READ_WRITE, error);
  ASSERT_NE(io, nullptr) << error;
  const std::int64_t seek = ff::avio_seek(io, 1000, SEEK_SET);
  EXPECT_EQ(seek, AVERROR(ESPIPE));
  EXPECT_EQ(FormatAVError(pipe, static_cast<int>(seek)), pipe + ": Illegal seek");
  CloseUnicodeIO(&io);
}
