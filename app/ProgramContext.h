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
  // "help.chm" beside the program.
  std::string HelpFileName() const { return ProgramFolder + "help.chm"; }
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

private:
  TProgramPaths FPaths;
  TOptionFile FOptionFile;
  IShell* FShell;
};
