/*
 * Turns dialog objects and message helpers into requests to Application().Dialogs() and takes the
 * answers back. Each Execute fills a request from its fields, waits for the answer and returns
 * false on a cancelled or unusable one, with its fields unchanged. On success the choice is
 * written back before it returns true.
 */
#include "gui/model/Dialogs.h"

#include <cctype>
#include <filesystem>

#include "gui/model/Form.h"
#include "gui/model/Skins.h"

namespace gui {

namespace {

// N separators give N + 1 parts, empty ones included, so empty text gives one empty part.
// ParseFileFilter needs the empty parts kept, as it pairs them by position.
std::vector<std::string> Split(const std::string& AText, char ASeparator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    auto pos = AText.find(ASeparator, start);
    parts.push_back(AText.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return parts;
}

std::string Trim(const std::string& AText) {
  auto first = AText.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  auto last = AText.find_last_not_of(" \t");
  return AText.substr(first, last - first + 1);
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(const std::string& AFilter) {
  std::vector<TFileFilter> filters;
  std::vector<std::string> parts = Split(AFilter, '|');
  // Parts go in pairs: "Images|*.bmp; *.jpg|All|*" gives Images with *.bmp and *.jpg, then All
  // with *. A last description without a pattern part is kept with an empty pattern list.
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter filter;
    filter.Description = parts[i];
    if (i + 1 < parts.size())
      for (const std::string& pattern : Split(parts[i + 1], ';'))
        if (std::string p = Trim(pattern); !p.empty()) filter.Patterns.push_back(p);
    // "a|b|" splits into a, b and an empty tail: the tail is no entry.
    if (i + 1 >= parts.size() && filter.Description.empty()) break;
    filters.push_back(std::move(filter));
  }
  return filters;
}

// Picks the answer that agrees to nothing: cancel where the buttons offer it, else no. A lone OK
// button leaves just mrOk.
TModalResult DefaultMessageResult(TMsgButtons AButtons) {
  switch (AButtons) {
    case TMsgButtons::Ok: return mrOk;
    case TMsgButtons::OkCancel:
    case TMsgButtons::YesNoCancel: return mrCancel;
    case TMsgButtons::YesNo: return mrNo;
  }
  return mrCancel;
}

void InfoBox(const std::string& AText, const std::string& ADetails) {
  Application().Dialogs().MessageBox({kMessageCaption, AText, TMsgIcon::Information, TMsgButtons::Ok, ADetails});
}

bool YesNoBox(const std::string& AText) {
  // Any result other than mrYes counts as no, a cancelled box included.
  return Application().Dialogs().MessageBox({kMessageCaption, AText, TMsgIcon::Question, TMsgButtons::YesNo}) ==
         mrYes;
}

void WarningBox(const std::string& AText, const std::string& ACaption) {
  const std::string& caption = ACaption.empty() ? Application().Title() : ACaption;
  Application().Dialogs().MessageBox({caption, AText, TMsgIcon::Warning, TMsgButtons::Ok});
}

bool TOpenDialog::Execute() {
  TOpenFilesRequest request;
  request.Title = Title;
  request.Filters = ParseFileFilter(Filter);
  request.FilterIndex = FilterIndex;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.MultiSelect = AllowMultiSelect;
  std::optional<TOpenFilesAnswer> answer = Application().Dialogs().OpenFiles(request);
  // Ruling out an empty list here is also what makes Files.front() valid below.
  if (!answer || answer->Files.empty()) return false;
  Files = answer->Files;
  if (!AllowMultiSelect) Files.resize(1);
  FileName = Files.front();
  FilterIndex = answer->FilterIndex;
  return true;
}

bool TSelectDirectoryDialog::Execute() {
  std::optional<std::string> folder = Application().Dialogs().SelectFolder({Title, Directory});
  if (!folder) return false;
  Directory = *folder;
  return true;
}

bool TSavePictureDialog::Execute() {
  TSavePictureRequest request;
  request.Title = Title;
  request.Filters = ParseFileFilter(Filter);
  request.FilterIndex = FilterIndex;
  request.DefaultExt = DefaultExt;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.OverwritePrompt = OverwritePrompt;
  request.PathMustExist = PathMustExist;
  request.Resizable = EnableSizing;
  std::optional<TSavePictureAnswer> answer = Application().Dialogs().SavePicture(request);
  if (!answer || answer->FileName.empty()) return false;
  FileName = answer->FileName;
  FilterIndex = answer->FilterIndex;
  std::string extension = std::filesystem::path(FileName).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  auto lower = [](std::string AText) {
    // std::tolower is undefined for negative values other than EOF, and a plain char can be
    // negative for non-ASCII bytes; hence the cast.
    for (char& c : AText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return AText;
  };
  // "photo.JPG" with DefaultExt "jpg" compares equal and gives false; "photo" has no extension and
  // gives true. The dot was cut from the file's extension only, so DefaultExt must be written
  // without one to match. FileName itself is not altered.
  ExtensionDifferent = lower(extension) != lower(DefaultExt);
  return true;
}

bool TSelectSkinDialog::Execute() {
  TChooseSkinRequest request;
  request.Title = Title;
  request.SkinNames.assign(SkinNames().begin(), SkinNames().end());
  // SkinData may be null: the request then names skin 0 as current, and a valid choice still
  // returns true without being stored.
  request.Current = SkinData ? SkinData->SkinIndex() : 0;
  std::optional<int> chosen = Application().Dialogs().ChooseSkin(request);
  if (!chosen || *chosen < 0 || *chosen >= kSkinCount) return false;
  if (SkinData) SkinData->SetSkinIndex(*chosen);
  return true;
}

}  // namespace gui
