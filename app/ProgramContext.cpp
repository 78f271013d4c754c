/*
 * Normalises the program's base folders so that other paths can be built by plain concatenation,
 * and opens documents through the shell, telling the user when that fails.
 */
#include "app/ProgramContext.h"

#include "gui/model/Dialogs.h"
#include "platform/ProgramPath.h"

TProgramPaths TProgramPaths::FromSystem() {
  return Make(platform::ExecutableFolder(), platform::HomeFolder());
}

TProgramPaths TProgramPaths::Make(std::string AProgramFolder, std::string AHomeFolder) {
  TProgramPaths paths;
  paths.ProgramFolder = std::move(AProgramFolder);
  // "/opt/app" becomes "/opt/app/", and an empty folder becomes "/".
  if (paths.ProgramFolder.empty() || paths.ProgramFolder.back() != '/') paths.ProgramFolder += '/';
  paths.HomeFolder = std::move(AHomeFolder);
  while (paths.HomeFolder.size() > 1 && paths.HomeFolder.back() == '/') paths.HomeFolder.pop_back();
  if (paths.HomeFolder == "/") paths.HomeFolder.clear();  // "/Tarsimo视频软件/..." then
  return paths;
}

std::string TProgramPaths::HelpFileName() const { return ProgramFolder + kHelpFileName; }

bool TProgramContext::OpenDocument(const std::string& ATarget) {
  // An empty target returns false without asking the shell or showing a box; the box below is only
  // for a failed start.
  if (ATarget.empty() || FShell->OpenDocument(ATarget)) return !ATarget.empty();
  gui::InfoBox(OpenerMissingText(ATarget));
  return false;
}

std::string TProgramContext::OpenerMissingText(const std::string& ATarget) {
  return "无法打开“" + ATarget + "”：没有找到打开文件夹、文档和网址的程序 xdg-open。请安装 xdg-utils 软件包后再试。";
}
