// A picture file being written: opened for writing, removed again unless it was completed.
//
// Threads: the object belongs to the thread that made it.
#pragma once

#include <cstdio>
#include <string>

namespace gui {

class TOutputFile {
public:
  // Opens (creates or truncates) AFileName for binary writing; Opened() tells whether that worked,
  // Error() why not.
  explicit TOutputFile(std::string AFileName);
  // Closes the file; a file not marked complete is removed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  bool Opened() const { return FFile != nullptr; }
  // The stream (owned by this object; nullptr when not opened).
  std::FILE* Stream() const { return FFile; }
  const std::string& FileName() const { return FFileName; }
  // The system's text of the last open, write or close failure.
  const std::string& Error() const { return FError; }

  // Flushes and closes the file and keeps it; false (and the file removed) when the data could not
  // all be written.
  bool Complete();

private:
  std::string FFileName;
  std::FILE* FFile = nullptr;
  std::string FError;
};

// "<what> \"<file>\": <reason>", the message of a failed write.
std::string PictureFailure(const std::string& AWhat, const std::string& AFileName, const std::string& AReason);

}  // namespace gui
