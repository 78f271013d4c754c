// Readers for the small structured values of the transcoder's options: stream and metadata maps,
// quantiser matrices, time-stamp scales, stream ids, metadata pairs and bitstream filter names.
//
// Pure functions without state; any thread. They read the texts the way the command-line vocabulary
// always has (C number conversions, base prefixes, one separator character of any kind) and leave every
// range check that depends on the transcoder's tables to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// strtol(.., base 0) from APos: leading blanks, a sign, "0x" for hexadecimal, a leading 0 for octal.
// Returns 0 and leaves APos when no number starts there; a value beyond 32 bits is limited to the
// 32-bit range. APos ends behind the number.
int ReadCInteger(const std::string& AText, std::size_t& APos);

// strtod from APos (blanks, sign, decimal or exponent form, "inf", "nan"), independent of the locale's
// decimal separator. Returns 0.0 and leaves APos when no number starts there.
double ReadCDouble(const std::string& AText, std::size_t& APos);

// "file.stream[:sync_file.sync_stream]" with any single character as each separator. Missing numbers
// read as 0; without the sync part the sync pair equals the mapped pair.
struct TStreamMapText {
  int FileIndex = 0;
  int StreamIndex = 0;
  int SyncFileIndex = 0;
  int SyncStreamIndex = 0;
  bool operator==(const TStreamMapText&) const = default;
};
TStreamMapText ParseStreamMapText(const std::string& AValue);

// "out_file.in_file" (any single separator character).
struct TMetaDataMapText {
  int OutFile = 0;
  int InFile = 0;
  bool operator==(const TMetaDataMapText&) const = default;
};
TMetaDataMapText ParseMetaDataMapText(const std::string& AValue);

// "stream_index:scale" (any single separator): the index as strtol reads it, taken as unsigned so that
// a negative index counts as large, and the scale.
struct TTsScaleText {
  std::uint32_t StreamIndex = 0;
  double Scale = 0.0;
};
TTsScaleText ParseTsScaleText(const std::string& AValue);

// 64 comma-separated coefficients, each the integer at the start of its item (leading blanks and a sign
// allowed, 0 without digits) stored as 16 bits. Items beyond the 64th are ignored. With fewer than 64
// items returns false and sets AFailedAt to the index of the last coefficient read; AMatrix is then
// unspecified.
bool ParseMatrixText(const std::string& AValue, std::array<std::uint16_t, 64>& AMatrix, int& AFailedAt);

// Splits AValue at its first ":" into the index and value texts; false when there is no ":" or either
// part is empty.
bool SplitStreamIdText(const std::string& AValue, std::string& AIndex, std::string& AId);

// Splits AValue at its first "=" into key and value; false when there is no "=".
bool SplitMetadataText(const std::string& AValue, std::string& AKey, std::string& AData);

// The filter name of a bitstream filter option: the text before the first "=" (arguments are ignored),
// the whole text without "=", empty when the text is empty or begins with "=".
std::string BitstreamFilterNameText(const std::string& AValue);

// A whole text as a signed 32-bit integer: optional leading blanks, a sign, decimal digits or
// hexadecimal after "0x" or "$"; nothing may follow. False when the text is not such a number or does
// not fit.
bool StrictTextToInt(const std::string& AText, int& AValue);
