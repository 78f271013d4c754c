// Files that could not be added to the conversion list or could not be converted, each with the reason,
// and the texts that name them to the user: one message for an add of several files or a folder, and
// one at the end of a batch, instead of a box per file.
//
// Pure text routines; any thread.
#pragma once

#include <string>
#include <vector>

struct TFileFailure {
  std::string FileName;
  std::string Reason;  // the engine's message, or the window's own text
};
using TFileFailures = std::vector<TFileFailure>;

namespace file_failures {

// How many files one message names; the rest are counted (an add's box lists them all in its details).
inline constexpr std::size_t kNamedFiles = 10;

// The reason of a file that an add did not try, because a failure before it ended the add.
inline constexpr const char* kUntriedReason = "添加在它之前已经停止，没有尝试添加";

// The reason of a symbolic link whose target is missing: no file to convert.
inline constexpr const char* kBrokenLinkReason = "这是一个失效的符号链接，它指向的文件不存在，不会打开它";

// The reason of a symbolic link that leads back to itself (a loop of links): it names no file at all.
inline constexpr const char* kLinkLoopReason = "这是一个循环的符号链接，它最终指向自身，不会打开它";

// The progress text of a row whose conversion failed.
inline constexpr const char* kFailedProgress = "失败";

// AHeading, then one line "<file>：<reason>" for each of the first kNamedFiles failures and a line that
// counts the rest.
std::string ListText(const std::string& AHeading, const TFileFailures& AFailures);

// One line "<file>：<reason>" for each failure, all of them.
std::vector<std::string> FailureLines(const TFileFailures& AFailures);

// The files an add did not take, each with its reason (those it did not try, AUntried of them, come
// last, with kUntriedReason, right after the one it stopped at): the message's text names the first
// kNamedFiles and counts the rest, says where the add stopped and how many files it did not try, and
// points to the details for the whole list (NotAddedLines).
std::string NotAddedText(const TFileFailures& ANotAdded, int AUntried);
// The whole list, one line each: the heading of NotAddedText, then FailureLines.
std::vector<std::string> NotAddedLines(const TFileFailures& ANotAdded);

// Files of a batch that failed, for the box at the end of the batch.
std::string ConversionFailedText(const TFileFailures& AFailed);

// Status text at the end of a batch of ARowCount files of which AFailedCount failed.
std::string BatchFailedText(int AFailedCount, int ARowCount);

// Status text at the end of a stopped batch in which AFailedCount files failed before the stop.
std::string StoppedWithFailuresText(const std::string& AStoppedText, int AFailedCount);

// Message when the output folder is missing at Start and cannot be made again.
std::string OutputFolderMissingText(const std::string& AFolder);

}  // namespace file_failures
