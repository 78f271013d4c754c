// Settings files in the INI format, with the semantics of Windows private-profile files.
//
// - Every call works on the file itself: reads read it afresh, writes rewrite it at once. Nothing is
//   cached, so two objects (or two programs) on one file see each other's writes.
// - Sections and keys are compared without regard to ASCII case; the first section and the first key
//   of a name win. Blanks around keys and values are dropped, and one pair of matching quotes ('...'
//   or "...") around a value is removed.
// - A missing or unreadable file reads as empty: every read returns its default.
// - The file is UTF-8 (a byte-order mark is accepted and kept). Comment lines (";"), lines outside any
//   section, lines without "=" and undecodable bytes are tolerated: they are skipped when reading and
//   kept as they are when writing.
// - A write keeps the order of the file: a key is replaced where it stands, a new key goes after the
//   last entry of its section, a new section goes to the end. Line breaks inside a written value or
//   name become blanks (they would otherwise break the file).
// - A write that cannot be done (folder missing or read-only, the name is a folder, disk full) raises
//   EIniFileException "Unable to write to <file name>" and leaves the file as it was.
//
// Threads: an object may be used from any thread; calls on one file from several threads at once are
// not serialised here (each write replaces the whole file).
#pragma once

#include <string>
#include <vector>

#include "platform/Exception.h"

namespace gui {

class EIniFileException : public Exception {
public:
  using Exception::Exception;
};

class TIniFile {
public:
  explicit TIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {}

  const std::string& FileName() const { return FFileName; }

  // The value, or ADefault when the file, the section or the key is missing. An empty value is an
  // empty text, not the default.
  std::string ReadString(const std::string& ASection, const std::string& AKey, const std::string& ADefault) const;
  void WriteString(const std::string& ASection, const std::string& AKey, const std::string& AValue);

  // A value that is a whole decimal number (optionally signed) or a hexadecimal one ("0x1F", "$1F")
  // within the int range; ADefault for anything else.
  int ReadInteger(const std::string& ASection, const std::string& AKey, int ADefault) const;
  void WriteInteger(const std::string& ASection, const std::string& AKey, int AValue);

  // ReadInteger(default 1 or 0) != 0; written as "1" or "0".
  bool ReadBool(const std::string& ASection, const std::string& AKey, bool ADefault) const;
  void WriteBool(const std::string& ASection, const std::string& AKey, bool AValue);

  bool SectionExists(const std::string& ASection) const;
  bool ValueExists(const std::string& ASection, const std::string& AKey) const;
  // The keys of a section, in file order (first spelling of each).
  std::vector<std::string> ReadSection(const std::string& ASection) const;
  // The section names, in file order.
  std::vector<std::string> ReadSections() const;

  // Removes every section of that name with its entries (no write when there is none).
  void EraseSection(const std::string& ASection);
  // Removes the key from the section (no write when it is not there).
  void DeleteKey(const std::string& ASection, const std::string& AKey);

private:
  std::string FFileName;
};

}  // namespace gui
