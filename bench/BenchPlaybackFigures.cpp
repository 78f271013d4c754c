/*
 * Turns the samples of one playback into summary figures and carries them between processes as
 * text. FiguresOf copies the recorded totals, then hands the samples to a lag pass and a pace
 * pass, which fill the same PlaybackFigures. WriteFigures and ReadFigures walk one shared table of
 * names, so a figure has the same name both ways. A lag or pace that cannot be worked out stays at
 * kNoFigure, a NaN, not a misleading zero.
 */
#include "bench/BenchPlaybackFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace bench {

namespace {

// The sound's clock counts as at the file's end within one picture of it.
constexpr double kEndTolerance = 0.04;

using NumberField = std::pair<const char*, double PlaybackFigures::*>;

// Ties the names in the file to the members they fill. A numeric figure left out here is neither
// written nor read back.
const std::vector<NumberField>& NumberFields() {
  static const std::vector<NumberField> kFields = {
      {"first_picture_seconds", &PlaybackFigures::FirstPictureSeconds},
      {"sound_at_first_picture", &PlaybackFigures::SoundAtFirstPicture},
      {"lag_median", &PlaybackFigures::LagMedian},
      {"lag_p90", &PlaybackFigures::LagP90},
      {"lag_max", &PlaybackFigures::LagMax},
      {"end_after_sound_seconds", &PlaybackFigures::EndAfterSoundSeconds},
      {"end_seconds", &PlaybackFigures::EndSeconds},
      {"sound_at_end", &PlaybackFigures::SoundAtEnd},
      {"duration_seconds", &PlaybackFigures::DurationSeconds},
      {"pictures_per_sound_second", &PlaybackFigures::PicturesPerSoundSecond},
      {"sound_speed", &PlaybackFigures::SoundSpeed},
      {"pictures_per_wall_second", &PlaybackFigures::PicturesPerWallSecond},
      {"peak_resident_mib", &PlaybackFigures::PeakResidentMiB},
      {"load_average", &PlaybackFigures::LoadAverage},
      {"samples", &PlaybackFigures::Samples},
      {"unreadable_samples", &PlaybackFigures::UnreadableSamples},
      {"backward_steps", &PlaybackFigures::BackwardSteps},
      {"decoder_threads", &PlaybackFigures::DecoderThreads},
      {"decoder_thread_type", &PlaybackFigures::DecoderThreadType},
  };
  return kFields;
}

constexpr const char* kDecoderField = "decoder";

// The lag is the sound's clock minus the time the shown picture is due: picture 50 at 0.04 s each
// is due at 2.0 s, so a clock of 2.1 s gives 0.1 s.
void AddLagFigures(const PlaybackRecord& ARecord, double AFrameSeconds, double AFrom, PlaybackFigures& AFigures) {
  std::vector<double> lags;
  // A NaN clock is left out because it would break the ordering that the sort in Quantile relies
  // on.
  for (const PlaybackSample& sample : ARecord.Samples)
    if (sample.At >= AFrom && !std::isnan(sample.Sound)) lags.push_back(sample.Sound - sample.Shown * AFrameSeconds);
  AFigures.LagMedian = Median(lags);
  AFigures.LagP90 = Quantile(lags, 0.9);
  AFigures.LagMax = Quantile(lags, 1.0);
}

// The pace while the sound plays: once it has reached the end its clock stands still while the
// pictures may go on.
void AddPaceFigures(const PlaybackRecord& ARecord, PlaybackFigures& AFigures) {
  std::vector<PlaybackSample> playing;
  int backward = 0;
  for (std::size_t i = 0; i < ARecord.Samples.size(); ++i) {
    const PlaybackSample& sample = ARecord.Samples[i];
    // Compares with the sample just before, so 5, 7, 6, 8 counts one step back.
    if (i > 0 && sample.Shown < ARecord.Samples[i - 1].Shown) ++backward;
    // With no known duration every sample counts as playing; with one, a NaN clock fails the
    // comparison and is dropped.
    if (std::isnan(ARecord.DurationSeconds) || sample.Sound < SoundEndThreshold(ARecord.DurationSeconds))
      playing.push_back(sample);
  }
  AFigures.BackwardSteps = backward;
  // A set, because a picture may stay up over several looks and must count once.
  std::set<int> seen;
  for (const PlaybackSample& sample : ARecord.Samples) seen.insert(sample.Shown);
  if (!std::isnan(ARecord.EndAt) && ARecord.EndAt > ARecord.Samples.front().At)
    AFigures.PicturesPerWallSecond = seen.size() / (ARecord.EndAt - ARecord.Samples.front().At);
  if (playing.size() < 2) return;
  seen.clear();
  for (const PlaybackSample& sample : playing) seen.insert(sample.Shown);
  const double soundSpan = playing.back().Sound - playing.front().Sound;
  const double wallSpan = playing.back().At - playing.front().At;
  // A zero or NaN span fails the test and leaves kNoFigure; 60 different pictures over 2.4 s of
  // sound give 25.
  if (soundSpan > 0) AFigures.PicturesPerSoundSecond = seen.size() / soundSpan;
  if (wallSpan > 0) AFigures.SoundSpeed = soundSpan / wallSpan;
}

}  // namespace

// A 60 s file counts as ended from 59.96 s on.
double SoundEndThreshold(double ADurationSeconds) { return ADurationSeconds - kEndTolerance; }


PlaybackFigures FiguresOf(const PlaybackRecord& ARecord, double AFrameSeconds, double ALagFromSeconds) {
  PlaybackFigures figures;
  figures.Samples = static_cast<double>(ARecord.Samples.size());
  figures.UnreadableSamples = ARecord.UnreadableSamples;
  figures.DurationSeconds = ARecord.DurationSeconds;
  figures.SoundAtEnd = ARecord.SoundAtEnd;
  figures.EndSeconds = ARecord.EndAt;
  figures.DecoderThreads = ARecord.DecoderThreads;
  figures.DecoderThreadType = ARecord.DecoderThreadType;
  figures.Decoder = ARecord.Decoder;
  // The lag and pace passes call front() on the samples, so an empty record must stop here.
  if (ARecord.Samples.empty()) return figures;
  const double firstPicture = ARecord.Samples.front().At;
  figures.FirstPictureSeconds = firstPicture;
  figures.SoundAtFirstPicture = ARecord.Samples.front().Sound;
  AddLagFigures(ARecord, AFrameSeconds, firstPicture + ALagFromSeconds, figures);
  AddPaceFigures(ARecord, figures);
  if (!std::isnan(ARecord.SoundReachedEndAt) && !std::isnan(ARecord.EndAt))
    figures.EndAfterSoundSeconds = ARecord.EndAt - ARecord.SoundReachedEndAt;
  return figures;
}

bool WriteFigures(const std::string& APath, const PlaybackFigures& AFigures, std::string& AError) {
  std::ofstream out(APath);
  for (const NumberField& field : NumberFields()) out << field.first << ' ' << AFigures.*field.second << '\n';
  // The "?" keeps the line at two words, as ReadFigures skips a line without a value.
  out << kDecoderField << ' ' << (AFigures.Decoder.empty() ? "?" : AFigures.Decoder) << '\n';
  // Closing flushes the buffer, so the check below also sees a write that fails only then.
  out.close();
  if (!out) {
    AError = "cannot write " + APath;
    return false;
  }
  return true;
}

// Fills just the figures named in the file; the others keep the caller's values, and unknown names
// are ignored. strtod turns the text "nan" of a missing figure back into a NaN.
bool ReadFigures(const std::string& APath, PlaybackFigures& AFigures, std::string& AError) {
  std::ifstream in(APath);
  if (!in) {
    AError = "cannot read " + APath;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, value;
    if (!(words >> name >> value)) continue;
    if (name == kDecoderField) {
      AFigures.Decoder = value;
      continue;
    }
    for (const NumberField& field : NumberFields())
      if (name == field.first) AFigures.*field.second = std::strtod(value.c_str(), nullptr);
  }
  return true;
}

}  // namespace bench
