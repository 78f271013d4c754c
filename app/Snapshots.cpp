/*
 * Saves player pictures to files, either under a generated name in the snapshot folder or under a
 * name from a dialog. Both ways end in SaveSnapshotPicture, which picks the writer by the type
 * text and turns a failed result into an Exception. Folder and type are read from the settings for
 * each use, so no copy here can go stale. An unknown type text falls back to BMP for the
 * extension, the writer and the menu mark alike, so the three agree.
 */
#include "app/Snapshots.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/SnapshotSettings.h"
#include "gui/pictures/PictureFiles.h"
#include "platform/Exception.h"

std::string SnapshotExtension(const std::string& APicture) {
  if (APicture == "JPG") return ".jpg";
  if (APicture == "GIF") return ".gif";
  if (APicture == "PNG") return ".png";
  return ".bmp";
}

std::string SnapshotBaseName(const std::string& AMovieFileName) {
  // The folder is cut off first, so that a dot in it is not taken for the extension: "/v.1/clip"
  // gives "clip".
  const std::size_t slash = AMovieFileName.rfind('/');
  std::string name = slash == std::string::npos ? AMovieFileName : AMovieFileName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

namespace {

// True when AName is an existing file (a folder does not count; a link counts by its target).
bool FileExists(const std::string& AName) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(AName), ec);
  return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool HasBmpExtension(const std::string& AFileName) {
  std::string extension = std::filesystem::path(AFileName).extension().string();
  // The parameter is an unsigned char because tolower must not be given a negative value, which a
  // byte of a UTF-8 name could be.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".bmp";
}

void Check(const gui::TPictureResult& AResult) {
  if (!AResult) throw Exception(AResult.Message);
}

}  // namespace

// Tests the full name with its extension: with clip_1.jpg and clip_3.jpg present the next JPG is
// clip_2.jpg, and a clip_1.bmp does not take the number 1 from it.
std::string NextSnapshotFileName(const std::string& AFolder, const std::string& ABase, const std::string& AExtension) {
  const std::string stem = AFolder + "/" + ABase + "_";
  for (unsigned long long number = 1;; ++number) {
    std::string name = stem + std::to_string(number) + AExtension;
    if (!FileExists(name)) return name;
  }
}

void SaveSnapshotPicture(const TBitmap& ABitmap, const std::string& APicture, const std::string& AFileName) {
  if (APicture == "JPG") return Check(gui::WriteJpegFile(ABitmap, AFileName));
  if (APicture == "GIF") return Check(gui::WriteGifFile(ABitmap, AFileName));
  if (APicture == "PNG") return Check(gui::WritePngFile(ABitmap, AFileName));
  Check(gui::WriteBmpFile(ABitmap, AFileName));
}

TSnapshots::TSnapshots(TProgramContext& AContext, TSnapshotTypeItems AItems) : FContext(AContext), FItems(AItems) {}

std::optional<std::string> TSnapshots::TakeSnapshot(const TBitmap& AFrame, const std::string& AMovieFileName) {
  const TBitmap picture = AFrame;  // our own copy of the captured picture
  const std::string folder = ReadSnapshotFolder(FContext);
  const std::string type = FindPictureType();
  if (picture.Width() <= 0) return std::nullopt;
  const std::string fileName = NextSnapshotFileName(folder, SnapshotBaseName(AMovieFileName), SnapshotExtension(type));
  SaveSnapshotPicture(picture, type, fileName);
  return fileName;
}

std::string TSnapshots::ShowPictureType() { return FindPictureType(); }

void TSnapshots::MarkStoredPictureType() { MarkPictureType(StoredSnapshotPicture(FContext)); }

// An unknown text is stored as "BMP" and also marks the Bmp item, so setting and mark agree.
void TSnapshots::ChoosePictureType(const std::string& APicture) {
  WriteSnapshotPicture(FContext, APicture);
  MarkPictureType(APicture);
}

void TSnapshots::OpenFolder() { FContext.OpenDocument(ReadSnapshotFolder(FContext)); }

void TSnapshots::ChooseFolder(gui::TSelectDirectoryDialog& ADialog) {
  ADialog.Execute();  // a cancelled dialog keeps the folder it had, which is taken all the same
  std::error_code ec;
  // With the error code a failed lookup gives false instead of throwing, and the stored folder
  // stays.
  if (!ADialog.Directory.empty() && std::filesystem::is_directory(std::filesystem::path(ADialog.Directory), ec))
    WriteSnapshotFolder(FContext, ADialog.Directory);
}

std::optional<std::string> TSnapshots::Capture(const TBitmap& AFrame, gui::TSavePictureDialog& ADialog) {
  const TBitmap picture = AFrame;
  // Tested before the dialog, so that no name is asked for when there is nothing to save.
  if (picture.Width() <= 0) return std::nullopt;
  if (!ADialog.Execute()) return std::nullopt;
  const std::string fileName = ADialog.FileName;
  SaveSnapshotPicture(picture, HasBmpExtension(fileName) ? "BMP" : "JPG", fileName);
  return fileName;
}

std::string TSnapshots::FindPictureType() {
  const std::string type = ReadSnapshotPicture(FContext);
  MarkPictureType(type);
  return type;
}

void TSnapshots::MarkPictureType(const std::string& APicture) {
  gui::TMenuItem* item = APicture == "JPG"   ? FItems.Jpg
                         : APicture == "GIF" ? FItems.Gif
                         : APicture == "PNG" ? FItems.Png
                                             : FItems.Bmp;
  if (item) item->SetChecked(true);
}
