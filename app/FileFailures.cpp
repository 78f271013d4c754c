#include "app/FileFailures.h"

namespace file_failures {

std::string ListText(const std::string& AHeading, const TFileFailures& AFailures) {
  std::string text = AHeading;
  for (std::size_t i = 0; i < AFailures.size() && i < kNamedFiles; ++i) {
    const TFileFailure& failure = AFailures[i];
    // The engine's messages often begin with the file's name, which the line names already.
    const std::string prefix = failure.FileName + ": ";
    const bool named = !failure.FileName.empty() && failure.Reason.starts_with(prefix);
    text += "\n" + failure.FileName + "：" + (named ? failure.Reason.substr(prefix.size()) : failure.Reason);
  }
  if (AFailures.size() > kNamedFiles)
    text += "\n……另有" + std::to_string(AFailures.size() - kNamedFiles) + "个文件。";
  return text;
}

std::string NotAddedText(const TFileFailures& ANotAdded, int AUntried) {
  std::string text = ListText("以下文件没有添加到转换列表：", ANotAdded);
  if (AUntried > 0) text += "\n添加在此停止，另有" + std::to_string(AUntried) + "个文件没有添加。";
  return text;
}

std::string ConversionFailedText(const TFileFailures& AFailed) {
  return ListText("以下文件转换失败：", AFailed);
}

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
