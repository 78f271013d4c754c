// Base exception of the program and its engine.
//
// The engine reports bad option values and fatal conversion errors by throwing; every such error
// derives from Exception so that callers can catch them in one place and keep the message text.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& AMessage) : std::runtime_error(AMessage) {}
  std::string Message() const { return what(); }
};
