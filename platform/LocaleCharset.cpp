/*
 * Converts strings between UTF-8 and the locale's character set with iconv. Both directions share
 * one loop that collects the output in pieces, and the character set is looked up afresh on each
 * call.
 */
#include "platform/LocaleCharset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace platform {

namespace {

bool Convert(const char* AFrom, const char* ATo, const std::string& AText, std::string& AOut) {
  AOut.clear();
  iconv_t cd = ::iconv_open(ATo, AFrom);
  // Fails when iconv does not know this pair of character sets; AOut is then empty.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool ok = true;
  char* in = const_cast<char*>(AText.data());
  std::size_t inLeft = AText.size();
  char buffer[1024];
  while (ok) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // The final call with no input flushes a stateful encoding's shift sequence.
    std::size_t result = inLeft > 0 ? ::iconv(cd, &in, &inLeft, &out, &outLeft)
                                    : ::iconv(cd, nullptr, nullptr, &out, &outLeft);
    AOut.append(buffer, sizeof buffer - outLeft);
    if (result == static_cast<std::size_t>(-1)) {
      // E2BIG only means the buffer is full: iconv has advanced the input, so the next round
      // continues there.
      if (errno != E2BIG) ok = false;  // EILSEQ, EINVAL: not representable or not valid
    } else if (inLeft == 0 && out == buffer) {
      break;  // flushed
    }
  }
  ::iconv_close(cd);
  return ok;
}

}  // namespace

std::string LocaleCharset() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

bool Utf8ToLocale(const std::string& AText, std::string& AOut) {
  return Convert("UTF-8", LocaleCharset().c_str(), AText, AOut);
}

bool LocaleToUtf8(const std::string& AText, std::string& AOut) {
  return Convert(LocaleCharset().c_str(), "UTF-8", AText, AOut);
}

}  // namespace platform
