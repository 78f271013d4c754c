// Damaged inputs must never take the process down: generated MKV, WebM and MP4 clips with bytes zeroed or
// flipped at seeded positions (and a zeroed codec header, which leaves the video without a known pixel
// format) are probed and then converted in one Start(4) batch. Every task ends, finished or with a
// message, and the process lives on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "Src/AVProbe/AVProbe.h"
#include "tests/engine/ConverterTestSupport.h"

using converter_tests::TEventLog;
using converter_tests::TTestConverter;
using converter_tests::TTestTask;
using testing_support::ClipSpec;
using testing_support::ServeMainThreadUntil;

namespace {

using Bytes = std::vector<char>;

Bytes ReadBytes(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& APath, const Bytes& ABytes) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
}

// Zeroes ALength bytes from AOffset (clipped to the data).
void Zero(Bytes& AData, std::size_t AOffset, std::size_t ALength) {
  if (AOffset >= AData.size()) return;
  std::fill(AData.begin() + static_cast<std::ptrdiff_t>(AOffset),
            AData.begin() + static_cast<std::ptrdiff_t>(std::min(AData.size(), AOffset + ALength)), 0);
}

// Zeroes 16 bytes right behind the first occurrence of AMarker: the codec set-up data of the video track
// (Matroska's CodecPrivate element id, MP4's avcC box). False when the marker is missing.
bool ZeroBehind(Bytes& AData, const std::string& AMarker) {
  auto at = std::search(AData.begin(), AData.end(), AMarker.begin(), AMarker.end());
  if (at == AData.end()) return false;
  Zero(AData, static_cast<std::size_t>(at - AData.begin()) + AMarker.size() + 2, 16);
  return true;
}

// One seeded mutation: a zeroed run in the header region, a zeroed run anywhere, or bytes flipped at
// random places.
Bytes Mutate(const Bytes& AData, unsigned ASeed) {
  Bytes data = AData;
  std::mt19937 random(ASeed);
  auto position = [&](std::size_t ALimit) {
    return std::uniform_int_distribution<std::size_t>(0, std::min(ALimit, data.size()) - 1)(random);
  };
  switch (ASeed % 3) {
    case 0: Zero(data, position(2048), 32); break;
    case 1: Zero(data, position(data.size()), 64); break;
    default:
      for (int i = 0; i < 24; ++i) data[position(data.size())] ^= static_cast<char>(1 + random() % 255);
  }
  return data;
}

class CorruptInput : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(testing_support::LoadLibrariesForTest(ConverterLibraries)); }
  testing_support::TempDir FDir{"corrupt_input"};
};

}  // namespace

TEST_F(CorruptInput, ProbeAndBatchSurviveMutatedFiles) {
  ClipSpec webm = testing_support::MkvClip();
  webm.Format = "webm";
  webm.Video.Codec = "libvpx";
  webm.Audio[0].Codec = "libvorbis";
  struct Source {
    const char* Name;
    ClipSpec Spec;
    std::string HeaderMarker;  // "" none
  };
  const Source sources[] = {{"clip.mkv", testing_support::MkvClip(), std::string("\x63\xA2", 2)},
                            {"clip.webm", webm, ""},
                            {"clip.mp4", testing_support::Mp4Clip(), "avcC"}};
  constexpr unsigned kSeedsPerSource = 6;

  std::vector<std::string> files;
  for (const Source& source : sources) {
    std::string clean = testing_support::MakeClipOrFail(FDir, source.Name, source.Spec);
    ASSERT_FALSE(clean.empty());
    const Bytes bytes = ReadBytes(clean);
    ASSERT_GT(bytes.size(), 2048u);
    if (!source.HeaderMarker.empty()) {
      Bytes data = bytes;
      ASSERT_TRUE(ZeroBehind(data, source.HeaderMarker)) << source.Name;
      files.push_back(FDir.File(std::string("header_") + source.Name));
      WriteBytes(files.back(), data);
    }
    for (unsigned seed = 1; seed <= kSeedsPerSource; ++seed) {
      files.push_back(FDir.File("seed" + std::to_string(seed) + "_" + source.Name));
      WriteBytes(files.back(), Mutate(bytes, seed * 7919u + static_cast<unsigned>(files.size())));
    }
  }

  // The probe reads each one and describes it (or refuses it) without harm.
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TAVProbe probe;
    if (probe.LoadFile(file)) {
      EXPECT_FALSE(probe.FileInfoText().empty());
    } else {
      EXPECT_FALSE(probe.LastErrMsg().empty());
    }
  }

  // The converter takes what it can open and runs them all at once.
  TEventLog log;
  TTestConverter converter;
  converter.ConfigureTask = [](TTestTask& ATask) { ATask.Polling = false; };
  log.Attach(converter);
  std::vector<std::string> added;
  for (const std::string& file : files) {
    const int index = converter.AddTask(file);
    if (index < 0) {
      EXPECT_FALSE(converter.LastErrMsg().empty()) << file;
      continue;
    }
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.AudioCodec = "mp2";
    const std::string output = FDir.File("out" + std::to_string(index) + ".avi");
    if (!converter.SetOutputFile(index, output, &options)) {
      EXPECT_FALSE(converter.LastErrMsg().empty()) << file;
      converter.RemoveTask(index);
      continue;
    }
    added.push_back(file);
  }
  ASSERT_FALSE(added.empty());
  converter.Start(4);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return log.FinalSeen(); }, 300000));
  int tasks = 0;
  for (const TTerminateInfo& info : log.Terminates()) {
    if (info.TaskIndex < 0) continue;
    ++tasks;
    const std::string file = info.TaskIndex < static_cast<int>(added.size()) ? added[info.TaskIndex] : "?";
    EXPECT_TRUE(info.Finished || (info.Exception && !info.ExceptionMsg.empty()))
        << file << ": finished " << info.Finished << ", message \"" << info.ExceptionMsg << "\"";
  }
  EXPECT_EQ(tasks, static_cast<int>(added.size()));
}
