// The ini file class against the private-profile semantics the settings code relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "gui/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {

using gui::EIniFileException;
using gui::TIniFile;

// Reads the file in binary mode, so byte-order marks and CRLF ends are compared byte for byte. A
// file that cannot be opened reads as empty text, so tests that care whether it exists ask the
// file system as well.
std::string ReadAll(const std::string& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any old content and writes the bytes untranslated. The stream closes on return, so the
// text is on file before a TIniFile looks at it.
void WriteAll(const std::string& AFileName, const std::string& AText) {
  std::ofstream out(AFileName, std::ios::binary);
  out << AText;
}

// One row: the file before, the calls made, the text they read, and the file after. After may be
// left empty for rows that only read; the runner then expects the file unchanged, or still absent
// if Before is empty too.
struct TIniCase {
  const char* Name;
  std::optional<std::string> Before;  // file content; nothing: no file
  std::function<std::string(TIniFile&)> Act;  // returns what was read (or "")
  std::string Read;
  std::optional<std::string> After;  // file content afterwards; nothing: no file
};

// Builds the table once, on first use. Rows share no files, since the runner gives each one its
// own temporary folder.
const std::vector<TIniCase>& IniCases() {
  static const std::vector<TIniCase> cases = {
      {"missing file: reads give the default and create nothing", std::nullopt,
       [](TIniFile& ini) {
         // Joins four reads into one text: the string default Error, the integer default 7, true
         // as 1, and no section.
         return ini.ReadString("OutPath", "OutPath", "Error") + "|" +
                std::to_string(ini.ReadInteger("Skin", "SetSkin", 7)) + "|" +
                (ini.ReadBool("Options", "Show_Preview", true) ? "1" : "0") + "|" +
                (ini.SectionExists("Skin") ? "yes" : "no");
       },
       "Error|7|1|no", std::nullopt},
      {"missing file: a write creates it", std::nullopt,
       [](TIniFile& ini) {
         ini.WriteString("OutPath", "OutPath", "/home/u/Tarsimo视频软件/输出");
         return std::string();
       },
       "", "[OutPath]\nOutPath=/home/u/Tarsimo视频软件/输出\n"},
      {"an empty value is a value", "[Skin]\nSetSkin=\n",
       [](TIniFile& ini) { return "<" + ini.ReadString("Skin", "SetSkin", "Error") + ">"; }, "<>", "[Skin]\nSetSkin=\n"},
      {"a missing key in an existing section", "[Skin]\nOther=1\n",
       [](TIniFile& ini) { return ini.ReadString("Skin", "SetSkin", "Error"); }, "Error", "[Skin]\nOther=1\n"},
      {"sections and keys ignore case", "[skin]\nsetskin=3\n",
       [](TIniFile& ini) {
         std::string read = ini.ReadString("Skin", "SetSkin", "Error");
         // The write finds the existing entry despite the different case and changes only its
         // value; the file keeps its own spelling of section and key.
         ini.WriteString("SKIN", "SETSKIN", "4");
         return read;
       },
       "3", "[skin]\nsetskin=4\n"},
      {"blanks and one pair of quotes around values go", "[A]\n  key  =  \"quoted value\"  \nk2='x'\nk3=\"only\n",
       [](TIniFile& ini) {
         // Double and single quotes are both stripped, but only as a matching pair: k3 opens a
         // quote without closing it and keeps it.
         return ini.ReadString("a", "KEY", "") + "|" + ini.ReadString("A", "k2", "") + "|" + ini.ReadString("A", "k3", "");
       },
       "quoted value|x|\"only", std::nullopt},
      {"a new key goes after the last entry of its section",
       "; settings\n[OutPath]\nOutPath=/a\n\n[Skin]\nSetSkin=0\n",
       [](TIniFile& ini) {
         // The new line goes directly after OutPath=/a, before the blank line, so the gap between
         // the sections stays in place.
         ini.WriteString("OutPath", "Extra", "1");
         return std::string();
       },
       "", "; settings\n[OutPath]\nOutPath=/a\nExtra=1\n\n[Skin]\nSetSkin=0\n"},
      {"a new section goes to the end", "[OutPath]\nOutPath=/a\n",
       [](TIniFile& ini) {
         // The first write creates the section, set off by a blank line; the second finds it there
         // and adds below. A boolean false is stored as 0.
         ini.WriteInteger("Options", "Thread_Count", 0);
         ini.WriteBool("Options", "Show_Preview", false);
         return std::string();
       },
       "", "[OutPath]\nOutPath=/a\n\n[Options]\nThread_Count=0\nShow_Preview=0\n"},
      {"the first of two sections of one name wins", "[S]\nk=1\n[s]\nk=2\nj=3\n",
       [](TIniFile& ini) {
         // k comes from the first section. j exists only in the second, so it gives its default
         // "-": sections of one name are not merged. The write likewise touches only the first.
         std::string read = ini.ReadString("S", "k", "") + ini.ReadString("S", "j", "-");
         ini.WriteString("s", "k", "9");
         return read;
       },
       "1-", "[S]\nk=9\n[s]\nk=2\nj=3\n"},
      {"garbled lines are skipped when reading and kept when writing",
       std::string("stray=1\n\x01\xff\xfe garbage\n[Skin\nSetSkin=5\nno equals sign\n=novalue\n[OutPath]\n\xe4\xb8=\xff\n"),
       [](TIniFile& ini) {
         // A header without its closing bracket still opens the section, so SetSkin reads 5. The
         // entry above the first header belongs to no section and cannot be read through an empty
         // section name.
         std::string read = ini.ReadString("Skin", "SetSkin", "Error") + "|" + ini.ReadString("", "stray", "none");
         ini.WriteString("Skin", "SetSkin", "6");
         return read;
       },
       "5|none",
       std::string("stray=1\n\x01\xff\xfe garbage\n[Skin\nSetSkin=6\nno equals sign\n=novalue\n[OutPath]\n\xe4\xb8=\xff\n")},
      {"byte-order mark and CRLF line ends are kept", std::string("\xEF\xBB\xBF[Skin]\r\nSetSkin=2\r\n"),
       [](TIniFile& ini) {
         // The byte-order mark does not hide the first header, and the carriage return is not part
         // of the value.
         std::string read = ini.ReadString("Skin", "SetSkin", "Error");
         ini.WriteString("Skin", "SetSkin", "3");
         return read;
       },
       "2", std::string("\xEF\xBB\xBF[Skin]\r\nSetSkin=3\r\n")},
      {"a last line without a line end", "[Skin]\nSetSkin=8",
       [](TIniFile& ini) { return ini.ReadString("Skin", "SetSkin", "Error"); }, "8", "[Skin]\nSetSkin=8"},
      {"line breaks in a written value become blanks", std::nullopt,
       [](TIniFile& ini) {
         // Each line-break character becomes one blank, so \n gives one and \r\n gives two. A raw
         // break would split the value into a second line that later reads could take for an
         // entry.
         ini.WriteString("S", "k", "a\nb\r\nc");
         return ini.ReadString("S", "k", "");
       },
       "a b  c", "[S]\nk=a b  c\n"},
      {"integers", "[N]\na=12\nb= 7 \nc=0x1F\nd=$10\ne=abc\nf=12abc\ng=\nh=99999999999\ni=-5\nj=-2147483648\n",
       [](TIniFile& ini) {
         std::string read;
         // Hexadecimal is accepted with 0x or $, so 0x1F is 31 and $10 is 16. Text, trailing
         // letters, an empty value and a number too large for the type all give the default -1,
         // while the lowest 32-bit value still fits.
         for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "missing"})
           read += std::to_string(ini.ReadInteger("N", key, -1)) + " ";
         return read;
       },
       "12 7 31 16 -1 -1 -1 -1 -5 -2147483648 -1 ", std::nullopt},
      {"booleans", "[B]\none=1\nzero=0\nword=yes\n",
       [](TIniFile& ini) {
         // A word such as yes is neither true nor false and gives the default, so it is read once
         // with each default.
         return std::string(ini.ReadBool("B", "one", false) ? "T" : "F") + (ini.ReadBool("B", "zero", true) ? "T" : "F") +
                (ini.ReadBool("B", "word", true) ? "T" : "F") + (ini.ReadBool("B", "word", false) ? "T" : "F");
       },
       "TFTF", std::nullopt},
      {"listing and erasing", "[A]\nx=1\nY=2\nx=3\n[B]\nz=1\n[a]\nw=4\n",
       [](TIniFile& ini) {
         std::string read;
         // Lists only the first section named a, in the file's spelling, and the repeated x
         // appears once. The second block, with w, is not merged in.
         for (const std::string& key : ini.ReadSection("a")) read += key + ",";
         for (const std::string& section : ini.ReadSections()) read += section + ";";
         ini.DeleteKey("B", "z");
         // Erasing removes both blocks of that name, unlike reading, which sees just the first.
         // Deleting z beforehand left section B with its header, which is all that remains.
         ini.EraseSection("A");
         ini.DeleteKey("B", "missing");
         return read;
       },
       "x,Y,A;B;", "[B]\n"},
  };
  return cases;
}

TEST(IniFileTest, PrivateProfileSemantics) {
  for (const TIniCase& row : IniCases()) {
    SCOPED_TRACE(row.Name);
    testing_support::TempDir dir("ini");
    std::string file = dir.File("option.ini");
    // Rows without Before start with no file at all, which is different from an empty one.
    if (row.Before) WriteAll(file, *row.Before);
    TIniFile ini(file);
    // The calls run here, before the file is inspected, so the checks below see the result of any
    // write.
    EXPECT_EQ(row.Act(ini), row.Read);
    if (row.After)
      EXPECT_EQ(ReadAll(file), *row.After);
    else if (!row.Before)
      EXPECT_FALSE(std::filesystem::exists(file));
    else
      EXPECT_EQ(ReadAll(file), *row.Before);  // reads never change the file
  }
}

TEST(IniFileTest, TwoObjectsSeeEachOthersWrites) {
  testing_support::TempDir dir("ini");
  // Both objects exist before the file does, and each must see what the other writes later. A copy
  // of the content kept from an earlier read would fail here.
  TIniFile a(dir.File("option.ini")), b(dir.File("option.ini"));
  a.WriteString("Skin", "SetSkin", "1");
  EXPECT_EQ(b.ReadString("Skin", "SetSkin", "Error"), "1");
  b.WriteString("Skin", "SetSkin", "2");
  EXPECT_EQ(a.ReadString("Skin", "SetSkin", "Error"), "2");
}

TEST(IniFileTest, AFailedWriteRaisesAndChangesNothing) {
  testing_support::TempDir dir("ini");
  struct TFailure {
    const char* Name;
    std::string File;
  };
  // A folder with the ini file's name: the path exists but cannot be written as a file.
  std::filesystem::create_directory(dir.Path() / "folder.ini");
  std::vector<TFailure> failures = {
      {"folder missing", dir.File("no/such/folder/option.ini")},
      {"the name is a folder", dir.File("folder.ini")},
      {"a file system that takes no files", "/proc/option.ini"},
  };
  // A read-only folder stops everyone but the super-user.
  std::string lockedFolder = dir.File("locked");
  std::filesystem::create_directory(lockedFolder);
  ::chmod(lockedFolder.c_str(), 0555);
  // The super-user ignores folder permissions, so the write would succeed and the expected
  // exception would not come.
  if (::geteuid() != 0) failures.push_back({"read-only folder", lockedFolder + "/option.ini"});

  for (const TFailure& failure : failures) {
    SCOPED_TRACE(failure.Name);
    TIniFile ini(failure.File);
    try {
      ini.WriteString("OutPath", "OutPath", "/x");
      // ADD_FAILURE records the problem and carries on. A fatal FAIL would leave the test at once,
      // skipping the other rows and the chmod that makes the locked folder writable again.
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + failure.File);
    }
    // The value must not survive in memory either: after the failed write a read still gives the
    // default.
    EXPECT_EQ(ini.ReadString("OutPath", "OutPath", "Error"), "Error");
  }
  ::chmod(lockedFolder.c_str(), 0755);

  // The caller can catch it as the program's base exception.
  EXPECT_THROW(TIniFile(dir.File("no/such/option.ini")).WriteInteger("Skin", "SetSkin", 0), Exception);
}

TEST(IniFileTest, AWriteKeepsTheFilesPermissions) {
  testing_support::TempDir dir("ini");
  std::string file = dir.File("option.ini");
  WriteAll(file, "[Skin]\nSetSkin=0\n");
  ::chmod(file.c_str(), 0640);
  // A temporary object is enough, because the write has reached the file by the time the statement
  // ends.
  TIniFile(file).WriteString("Skin", "SetSkin", "1");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // Counts everything in the folder, so just option.ini itself may be there.
  EXPECT_EQ(entries, 1);
}

TEST(IniFileTest, AWriteThroughALinkKeepsTheLink) {
  testing_support::TempDir dir("ini");
  std::string real = dir.File("real.ini");
  std::string link = dir.File("option.ini");
  WriteAll(real, "[Skin]\nSetSkin=0\n");
  std::filesystem::create_symlink(real, link);
  // Writes through the link's name. The link has to remain a link while the new value arrives in
  // real.ini, so the write may not put a plain file in the link's place.
  TIniFile(link).WriteString("Skin", "SetSkin", "5");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(real), "[Skin]\nSetSkin=5\n");
}

}  // namespace
