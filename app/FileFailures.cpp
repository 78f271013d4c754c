/*
 * Builds the message texts that tell the user which files failed and why. Line makes one entry,
 * ListText puts a heading before the first kNamedFiles entries, and FailureLines gives them all;
 * the remaining texts are built on these or on plain counts. Nothing is kept between calls.
 */
#include "app/FileFailures.h"

#include <algorithm>
#include <filesystem>

namespace file_failures {

namespace {

const char kNotAddedHeading[] = "以下文件没有添加到转换列表：";

std::string Line(const TFileFailure& AFailure) {
  // The engine's messages often begin with the file's name, which the line names already.
  const std::string prefix = AFailure.FileName + ": ";
  // "a.avi" with the reason "a.avi: bad header" gives "a.avi：bad header". An empty name is left
  // out of the test because its prefix would be a bare ": ".
  const bool named = !AFailure.FileName.empty() && AFailure.Reason.starts_with(prefix);
  return AFailure.FileName + "：" + (named ? AFailure.Reason.substr(prefix.size()) : AFailure.Reason);
}

}  // namespace

std::string ListText(const std::string& AHeading, const TFileFailures& AFailures) {
  std::string text = AHeading;
  for (std::size_t i = 0; i < AFailures.size() && i < kNamedFiles; ++i) text += "\n" + Line(AFailures[i]);
  // Of 13 failures 10 are named and 3 counted; the test also keeps the unsigned subtraction from
  // wrapping.
  if (AFailures.size() > kNamedFiles)
    text += "\n……另有" + std::to_string(AFailures.size() - kNamedFiles) + "个文件。";
  return text;
}

std::vector<std::string> FailureLines(const TFileFailures& AFailures) {
  std::vector<std::string> lines;
  for (const TFileFailure& failure : AFailures) lines.push_back(Line(failure));
  return lines;
}

std::string NotAddedText(const TFileFailures& ANotAdded, int AUntried) {
  std::string text = ListText(kNotAddedHeading, ANotAdded);
  const std::size_t untried = static_cast<std::size_t>(std::max(AUntried, 0));
  // The untried files end the list, so the entry before them is where the add stopped: 5 entries
  // with 2 untried give index 2. The strict comparison keeps the index from wrapping when all are
  // untried.
  if (untried > 0 && untried < ANotAdded.size()) {
    const std::string stop = std::filesystem::path(ANotAdded[ANotAdded.size() - untried - 1].FileName).filename().string();
    text += "\n添加在“" + stop + "”处停止，其后的" + std::to_string(untried) + "个文件没有尝试添加。";
  }
  if (ANotAdded.size() > kNamedFiles)
    text += "\n全部" + std::to_string(ANotAdded.size()) + "个没有添加的文件及其原因见详情。";
  return text;
}

std::vector<std::string> NotAddedLines(const TFileFailures& ANotAdded) {
  std::vector<std::string> lines = FailureLines(ANotAdded);
  lines.insert(lines.begin(), kNotAddedHeading);
  return lines;
}

std::string ConversionFailedText(const TFileFailures& AFailed) {
  return ListText("以下文件转换失败：", AFailed);
}

// The sentence names the row count first, the parameters the failed count: (2, 5) reads as 2
// failed of 5.
std::string BatchFailedText(int AFailedCount, int ARowCount) {
  return "转换结束：" + std::to_string(ARowCount) + "个文件中有" + std::to_string(AFailedCount) +
         "个转换失败（其转换进度显示“" + kFailedProgress + "”）。";
}

std::string StoppedWithFailuresText(const std::string& AStoppedText, int AFailedCount) {
  return AStoppedText + "有" + std::to_string(AFailedCount) + "个文件转换失败（其转换进度显示“" + kFailedProgress +
         "”）。";
}

std::string OutputFolderMissingText(const std::string& AFolder) {
  return "输出目录“" + AFolder + "”不存在，也无法创建。请在“输出目录”中选择另一个目录，然后再开始转换。";
}

}  // namespace file_failures
