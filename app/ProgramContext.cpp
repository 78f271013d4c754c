#include "app/ProgramContext.h"

#include "platform/ProgramPath.h"

TProgramPaths TProgramPaths::FromSystem() {
  return Make(platform::ExecutableFolder(), platform::HomeFolder());
}

TProgramPaths TProgramPaths::Make(std::string AProgramFolder, std::string AHomeFolder) {
  TProgramPaths paths;
  paths.ProgramFolder = std::move(AProgramFolder);
  if (paths.ProgramFolder.empty() || paths.ProgramFolder.back() != '/') paths.ProgramFolder += '/';
  paths.HomeFolder = std::move(AHomeFolder);
  while (paths.HomeFolder.size() > 1 && paths.HomeFolder.back() == '/') paths.HomeFolder.pop_back();
  if (paths.HomeFolder == "/") paths.HomeFolder.clear();  // "/Tarsimo视频软件/..." then
  return paths;
}
