// The picture buffers handed to FFmpeg's scaler: laid out as FFmpeg lays out its own pictures, so that
// the scaler's block-wise reads and writes past a row's last pixel stay inside them. Checked with guard
// pages: pictures laid out so that their buffers end right where an inaccessible page begins, converted
// between the formats the program converts, at sizes where the scaler goes past exactly sized pictures.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Src/FFUtils.h"
#include "Src/PaddedPicture.h"
#include "tests/support/TestSupport.h"

namespace {

class PaddedPictureTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
};

// A picture of PaddedPictureLayout's layout whose buffer ends at an inaccessible page: a read or write
// past the buffer ends the test program.
class TGuardedPicture {
public:
  TGuardedPicture(AVPixelFormat AFormat, int AWidth, int AHeight) {
    if (!PaddedPictureLayout(AFormat, AWidth, AHeight, FLayout)) return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (FLayout.Size + page - 1) / page * page;
    FMapped = bytes + page;
    void* base = ::mmap(nullptr, FMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    FBase = static_cast<std::uint8_t*>(base);
    if (::mprotect(FBase + bytes, page, PROT_NONE) != 0) return;
    std::uint8_t* start = FBase + bytes - FLayout.Size;
    std::memset(start, 0x5a, FLayout.Size);
    for (int i = 0; i < 4; ++i) {
      Data[i] = FLayout.HasPlane[i] ? start + FLayout.Offset[i] : nullptr;
      Linesize[i] = FLayout.Linesize[i];
    }
  }
  ~TGuardedPicture() {
    if (FBase != nullptr) ::munmap(FBase, FMapped);
  }
  TGuardedPicture(const TGuardedPicture&) = delete;
  TGuardedPicture& operator=(const TGuardedPicture&) = delete;

  bool Ready() const { return Data[0] != nullptr; }

  std::uint8_t* Data[4] = {};
  int Linesize[4] = {};

private:
  TPaddedLayout FLayout;
  std::uint8_t* FBase = nullptr;
  std::size_t FMapped = 0;
};

struct TConversionCase {
  AVPixelFormat From;
  AVPixelFormat To;
};

// What the program converts: decoded and player pictures to bitmaps, bitmaps back (frame hooks), a
// PNG cover's RGB and a palette picture to bitmaps.
const TConversionCase kConversions[] = {{AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P},
                                        {AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_RGBA, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_PAL8, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_YUV422P, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_YUV444P, AV_PIX_FMT_BGR24},
                                        {AV_PIX_FMT_NV12, AV_PIX_FMT_BGR24}};

// Sizes where the scaler goes past exactly sized pictures (426 and 600 wide), odd ones, the smallest
// and 4K.
const std::pair<int, int> kSizes[] = {{426, 240}, {600, 600}, {175, 97}, {17, 3}, {1, 1}, {2, 2}, {3840, 2160}};

// Pictures laid out as the helper lays them out take the scaler's reads and writes, whatever the size:
// a block past the buffer would hit a guard page.
TEST_F(PaddedPictureTest, TheScalerStaysInsideTheLayout) {
  for (const TConversionCase& c : kConversions) {
    for (const auto& [width, height] : kSizes) {
      SCOPED_TRACE(std::string(ff::av_get_pix_fmt_name(c.From)) + " -> " + ff::av_get_pix_fmt_name(c.To) + " at " +
                   std::to_string(width) + "x" + std::to_string(height));
      TGuardedPicture source(c.From, width, height);
      TGuardedPicture target(c.To, width, height);
      ASSERT_TRUE(source.Ready());
      ASSERT_TRUE(target.Ready());
      SwsContext* scaler = ff::sws_getContext(width, height, c.From, width, height, c.To, SWS_BICUBIC, nullptr,
                                              nullptr, nullptr);
      ASSERT_NE(scaler, nullptr);
      EXPECT_EQ(ff::sws_scale(scaler, source.Data, source.Linesize, 0, height, target.Data, target.Linesize), height);
      ff::sws_freeContext(scaler);
    }
  }
}

// The helper's layout is FFmpeg's own for its pictures (av_frame_get_buffer at the same alignment):
// the same line sizes, plane offsets and buffer size.
TEST_F(PaddedPictureTest, LayoutIsFFmpegsOwn) {
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGBA, AV_PIX_FMT_PAL8,
                                   AV_PIX_FMT_NV12,    AV_PIX_FMT_GRAY8, AV_PIX_FMT_YUV420P10LE};
  for (AVPixelFormat format : formats) {
    for (const auto& [width, height] : kSizes) {
      SCOPED_TRACE(std::string(ff::av_get_pix_fmt_name(format)) + " at " + std::to_string(width) + "x" +
                   std::to_string(height));
      TPaddedLayout layout;
      ASSERT_TRUE(PaddedPictureLayout(format, width, height, layout));
      AVFrame* frame = ff::av_frame_alloc();
      frame->format = format;
      frame->width = width;
      frame->height = height;
      ASSERT_GE(ff::av_frame_get_buffer(frame, kPictureAlign), 0);
      EXPECT_EQ(layout.Size, frame->buf[0]->size);
      EXPECT_EQ(layout.Size % kPictureAlign, 0u);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.HasPlane[i], frame->data[i] != nullptr) << "plane " << i;
        if (frame->data[i] == nullptr) continue;
        EXPECT_EQ(layout.Linesize[i], frame->linesize[i]) << "plane " << i;
        EXPECT_EQ(layout.Offset[i], static_cast<std::size_t>(frame->data[i] - frame->buf[0]->data)) << "plane " << i;
      }
      ff::av_frame_free(&frame);
    }
  }
}

TEST_F(PaddedPictureTest, RefusesWhatHasNoLayout) {
  TPaddedLayout layout;
  EXPECT_FALSE(PaddedPictureLayout(AV_PIX_FMT_YUV420P, 0, 10, layout));
  EXPECT_FALSE(PaddedPictureLayout(AV_PIX_FMT_YUV420P, 10, -1, layout));
  EXPECT_FALSE(PaddedPictureLayout(AV_PIX_FMT_NONE, 10, 10, layout));
  EXPECT_FALSE(PaddedPictureLayout(AV_PIX_FMT_VAAPI, 10, 10, layout));
  EXPECT_FALSE(PaddedPictureLayout(AV_PIX_FMT_RGBA, 40000, 40000, layout));  // past what int line sizes address
  TPaddedPicture picture;
  EXPECT_FALSE(picture.Prepare(AV_PIX_FMT_BGR24, 0, 0));
  EXPECT_TRUE(picture.Empty());
}

// The buffer follows the layout and is kept for pictures no larger; a larger one gets a new buffer.
TEST_F(PaddedPictureTest, PrepareLaysOutAndReusesTheBuffer) {
  TPaddedPicture picture;
  ASSERT_TRUE(picture.Prepare(AV_PIX_FMT_YUV420P, 426, 240));
  TPaddedLayout layout;
  ASSERT_TRUE(PaddedPictureLayout(AV_PIX_FMT_YUV420P, 426, 240, layout));
  EXPECT_EQ(picture.Capacity(), layout.Size);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(picture.Data()[i], picture.Buffer() + layout.Offset[i]) << i;
    EXPECT_EQ(picture.Linesize()[i], layout.Linesize[i]) << i;
  }
  EXPECT_EQ(picture.Data()[3], nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(picture.Buffer()) % kPictureAlign, 0u);
  const std::uint8_t* buffer = picture.Buffer();
  ASSERT_TRUE(picture.Prepare(AV_PIX_FMT_BGR24, 100, 50));
  EXPECT_EQ(picture.Buffer(), buffer);
  EXPECT_EQ(picture.Format(), AV_PIX_FMT_BGR24);
  EXPECT_EQ(picture.Data()[1], nullptr);
  ASSERT_TRUE(picture.Prepare(AV_PIX_FMT_BGR24, 1920, 1080));
  EXPECT_GE(picture.Capacity(), static_cast<std::size_t>(1920 * 3 * 1080));
  picture.Free();
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Buffer(), nullptr);
}

// CopyFrom and CopyTo move a picture's own pixels (a palette's colours too) between any layout and the
// padded one, and write nothing past a row's last pixel.
TEST_F(PaddedPictureTest, CopiesInAndOutExactly) {
  const int width = 5, height = 3;
  // PAL8: one byte per pixel in rows of 7 bytes, then the palette.
  std::vector<std::uint8_t> source(7 * height + 1024);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::uint8_t* sourceData[4] = {source.data(), source.data() + 7 * height, nullptr, nullptr};
  const int sourceLinesize[4] = {7, 4, 0, 0};
  TPaddedPicture picture;
  ASSERT_TRUE(picture.CopyFrom(sourceData, sourceLinesize, AV_PIX_FMT_PAL8, width, height));
  EXPECT_EQ(std::memcmp(picture.Data()[1], sourceData[1], 1024), 0);

  std::vector<std::uint8_t> target(6 * height + 1024, 0xEE);
  std::uint8_t* targetData[4] = {target.data(), target.data() + 6 * height, nullptr, nullptr};
  const int targetLinesize[4] = {6, 4, 0, 0};
  picture.CopyTo(targetData, targetLinesize);
  for (int row = 0; row < height; ++row) {
    EXPECT_EQ(std::memcmp(&target[row * 6], &source[row * 7], width), 0) << row;
    EXPECT_EQ(target[row * 6 + 5], 0xEE) << "written past row " << row;
  }
  EXPECT_EQ(std::memcmp(targetData[1], sourceData[1], 1024), 0);
}

}  // namespace
