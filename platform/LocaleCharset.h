// The character set of the process locale (what a Windows program calls its ANSI code page) and
// conversions between it and our UTF-8 strings.
//
// The locale is the one set with setlocale(LC_CTYPE or LC_ALL) at the time of the call; a program that
// never calls setlocale runs in the "C" locale, whose character set is ASCII. Any thread may call these.
#pragma once

#include <string>

namespace platform {

// The locale's character set name as nl_langinfo(CODESET) gives it ("UTF-8", "ANSI_X3.4-1968", ...).
std::string LocaleCharset();

// AText (UTF-8) in the locale's character set. False, with AOut undefined, when AText holds a character
// the character set cannot represent or is no valid UTF-8.
bool Utf8ToLocale(const std::string& AText, std::string& AOut);

// AText (in the locale's character set) as UTF-8. False when AText is not valid in that character set.
bool LocaleToUtf8(const std::string& AText, std::string& AOut);

}  // namespace platform
