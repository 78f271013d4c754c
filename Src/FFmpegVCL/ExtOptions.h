// The extra options text of the option records (TInputOptions::ExtOptions, TOutputOptions::ExtOptions):
// one option per line in the form name=value. Lines are separated by line breaks (LF, CR LF or a lone
// CR) or by the literal "<CRLF>", so that a one-line text can carry several options.
//
// Nothing here keeps state; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TExtOption {
  std::string Name;   // the text before the first '=' (the whole line when it has none); not trimmed
  std::string Value;  // the text after the first '='; empty when the line has none
};
using TExtOptionList = std::vector<TExtOption>;

// Splits AText into its lines: the whole text is trimmed of leading and trailing blanks and control
// characters first; every line gives one entry, in order (an empty line gives an empty name). With
// ALowerCaseNames the names are turned to lower case (ASCII letters); values are never changed.
TExtOptionList ParseExtOptions(const std::string& AText, bool ALowerCaseNames);

// True when AName equals AOther in any case (ASCII letters).
bool SameOptionName(const std::string& AName, const std::string& AOther);

// AText read as a 64-bit integer the way the option values are (option_values::ReadInt64), with blanks
// allowed before and after the number; AFallback when it is not one.
std::int64_t ExtOptionToInt64(const std::string& AText, std::int64_t AFallback);
