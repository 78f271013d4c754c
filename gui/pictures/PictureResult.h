// The outcome of writing a picture file: success, or failure with a message for the user.
//
// The writers never throw for a file they cannot write and never end the program; a picture that
// could not be written leaves no partial file behind.
#pragma once

#include <string>

namespace gui {

struct TPictureResult {
  bool Ok = true;
  std::string Message;  // empty when Ok; otherwise what went wrong, with the file name

  static TPictureResult Success() { return {}; }
  static TPictureResult Failure(std::string AMessage) { return {false, std::move(AMessage)}; }
  explicit operator bool() const { return Ok; }
};

}  // namespace gui
