// The player panel's snapshot commands: saving the player's current picture into the snapshot folder
// under a generated name, the settings popup's commands (picture type, open and choose the folder)
// and the hidden capture command that saves under a name chosen in the save-picture dialog.
//
// The main window owns one TSnapshots and calls one method per handler, passing the picture the player
// captured (its current frame; an empty bitmap when nothing could be captured) and its dialog
// components, which ask the application's dialog service. The folder and the picture type are read
// from "option.ini" (section "SnapShot", see SnapshotSettings.h) by every command that needs them.
//
// Failures: a picture that cannot be saved (a folder that could not be made, no permission, a full
// disk) raises Exception with the writer's message after everything is cleaned up, so that it reaches
// the application's error display like any error of a handler. Nothing else is reported; none of the
// commands shows a message of its own.
//
// Threads: main thread only.
#pragma once

#include <optional>
#include <string>

#include "app/ProgramContext.h"
#include "gui/model/Dialogs.h"
#include "gui/model/Menus.h"
#include "platform/Bitmap.h"

// The popup's four radio items of the picture type, which show the chosen type as their check mark.
// Not owned; an item may be nullptr (its mark is then not shown).
struct TSnapshotTypeItems {
  gui::TMenuItem* Bmp = nullptr;
  gui::TMenuItem* Jpg = nullptr;
  gui::TMenuItem* Gif = nullptr;
  gui::TMenuItem* Png = nullptr;
};

// ".bmp", ".jpg", ".gif" or ".png" for "BMP", "JPG", "GIF" or "PNG" (".bmp" for anything else).
std::string SnapshotExtension(const std::string& APicture);

// The file name part of AMovieFileName without its folder and its last extension
// ("/v/a.b.mp4" gives "a.b"; a name that starts with its only dot gives "").
std::string SnapshotBaseName(const std::string& AMovieFileName);

// AFolder + "/" + ABase + "_" + N + AExtension with the smallest N from 1 up whose name is not an
// existing file (a folder of that name does not take the number).
std::string NextSnapshotFileName(const std::string& AFolder, const std::string& ABase, const std::string& AExtension);

// Saves ABitmap as APicture ("BMP", "JPG", "GIF", "PNG"; anything else saves a BMP); raises Exception
// with the writer's message when that fails.
void SaveSnapshotPicture(const TBitmap& ABitmap, const std::string& APicture, const std::string& AFileName);

class TSnapshots {
public:
  // AContext and the items must outlive this object.
  explicit TSnapshots(TProgramContext& AContext, TSnapshotTypeItems AItems = {});

  // The snapshot command: finds the folder and the picture type (making the folder and writing the
  // missing settings even when there is nothing to save), then saves AFrame under the next free name
  // of its movie's base name. Gives the saved file's name, or nothing when AFrame has no width.
  std::optional<std::string> TakeSnapshot(const TBitmap& AFrame, const std::string& AMovieFileName);

  // The settings command: reads the picture type (storing "BMP" for a missing or unknown one) and
  // checks its item. Gives the type.
  std::string ShowPictureType();

  // Checks the item of the stored picture type ("BMP" when none is stored) and writes nothing: the
  // window's creation shows the type that the snapshots will use.
  void MarkStoredPictureType();

  // A picture-type item: stores APicture ("BMP", "JPG", "GIF" or "PNG") and checks its item.
  void ChoosePictureType(const std::string& APicture);

  // Opens the snapshot folder (made first, the default stored when none is) with the desktop's file
  // manager; whether that worked is not looked at.
  void OpenFolder();

  // Runs the folder dialog; confirmed or not, its folder becomes "Dir" when it names an existing
  // folder. The dialog keeps its folder between uses (it is shared with the output-folder command).
  void ChooseFolder(gui::TSelectDirectoryDialog& ADialog);

  // The capture command: when AFrame has a width, asks ADialog for a file name and saves a BMP when
  // its extension is ".bmp" (any case), else a JPEG under exactly that name. Gives the saved name, or
  // nothing when there was no picture or the dialog was cancelled.
  std::optional<std::string> Capture(const TBitmap& AFrame, gui::TSavePictureDialog& ADialog);

private:
  // Reads the picture type and checks its item.
  std::string FindPictureType();
  void MarkPictureType(const std::string& APicture);

  TProgramContext& FContext;
  TSnapshotTypeItems FItems;
};
