// What every window of the program shares: where the program and the user's folders are, the settings
// file "option.ini", and the shell that opens folders and documents.
//
// The paths are a seam: the program takes them from the system (the folder of the running executable
// and $HOME); tests point them at temporary folders.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "app/OptionFile.h"
#include "app/Shell.h"

// The help document shipped beside the program: HTML, which every Linux desktop opens (it takes the
// place of the Windows help file "help.chm").
inline constexpr const char* kHelpFileName = "help.html";

struct TProgramPaths {
  std::string ProgramFolder;  // ends with '/'
  std::string HomeFolder;     // no trailing '/'

  // The folder of /proc/self/exe and the user's home folder.
  static TProgramPaths FromSystem();
  // Normalises the two folders (a '/' is added to ProgramFolder, one is dropped from HomeFolder).
  static TProgramPaths Make(std::string AProgramFolder, std::string AHomeFolder);

  // "option.ini" beside the program.
  std::string OptionFileName() const { return ProgramFolder + "option.ini"; }
  // The library folder "LibAV" beside the program.
  std::string LibraryFolder() const { return ProgramFolder + "LibAV"; }
  // The help document beside the program (kHelpFileName).
  std::string HelpFileName() const;
  // $HOME/Tarsimo视频软件/输出 and $HOME/Tarsimo视频软件/快照.
  std::string DefaultOutputFolder() const { return HomeFolder + "/Tarsimo视频软件/输出"; }
  std::string DefaultSnapshotFolder() const { return HomeFolder + "/Tarsimo视频软件/快照"; }
};

// The shared part of the windows. The shell is not owned and must outlive the context.
class TProgramContext {
public:
  TProgramContext(TProgramPaths APaths, IShell& AShell)
      : FPaths(std::move(APaths)), FOptionFile(FPaths.OptionFileName()), FShell(&AShell) {}
  TProgramContext(const TProgramContext&) = delete;
  TProgramContext& operator=(const TProgramContext&) = delete;

  const TProgramPaths& Paths() const { return FPaths; }
  TOptionFile& OptionFile() { return FOptionFile; }
  IShell& Shell() { return *FShell; }
  // Opens a folder, a document or a web address through the shell; when the opener cannot be started
  // an information box ("提示", OpenerMissingText) says so. False then.
  bool OpenDocument(const std::string& ATarget);
  // The text of that box for ATarget.
  static std::string OpenerMissingText(const std::string& ATarget);

private:
  TProgramPaths FPaths;
  TOptionFile FOptionFile;
  IShell* FShell;
};
