/*
 * Writes a file that stays on disk only after a successful Complete(), which closes the stream and
 * clears FFile; the destructor takes a non-null FFile as unfinished work and deletes the file.
 */
#include "gui/pictures/OutputFile.h"

#include <cerrno>
#include <cstring>

namespace gui {

TOutputFile::TOutputFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  FFile = std::fopen(FFileName.c_str(), "wb");
  if (!FFile) FError = std::strerror(errno);
}

TOutputFile::~TOutputFile() {
  if (FFile) {
    std::fclose(FFile);
    std::remove(FFileName.c_str());
  }
}

bool TOutputFile::Complete() {
  if (!FFile) return false;
  bool ok = std::fflush(FFile) == 0 && !std::ferror(FFile);
  if (!ok) FError = std::strerror(errno);
  // The close is attempted even after a failed flush, whose error text is then kept.
  if (std::fclose(FFile) != 0 && ok) {
    ok = false;
    FError = std::strerror(errno);
  }
  FFile = nullptr;
  if (!ok) std::remove(FFileName.c_str());
  return ok;
}

std::string PictureFailure(const std::string& AWhat, const std::string& AFileName, const std::string& AReason) {
  return AWhat + " \"" + AFileName + "\": " + AReason;
}

}  // namespace gui
