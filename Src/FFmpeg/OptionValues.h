// How option values are read: strict numbers and flags. Shared by the option setters.
#pragma once

#include <cstdint>
#include <string>

namespace option_values {

// A signed 32-bit / 64-bit integer: optional leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$" or "0x". Anything else, or a value out of range, raises EConvertError
// "'%s' is not a valid integer value".
int ReadInt(const std::string& AText);
std::int64_t ReadInt64(const std::string& AText);

// A decimal number ("." as decimal separator, optional exponent), surrounding blanks allowed. Anything
// else raises EConvertError "'%s' is not a valid floating point value".
double ReadFloat(const std::string& AText);

// True unless the text is exactly "0" (an empty text gives true).
inline bool ReadFlag(const std::string& AText) { return AText != "0"; }

}  // namespace option_values
