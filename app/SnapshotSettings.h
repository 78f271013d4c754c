// The snapshot settings in "option.ini" (section "SnapShot"): the folder pictures are saved into and
// their picture type, read and stored by the player panel's snapshot commands.
//
// Threads: main thread only (a failed write is reported in a message box, see TOptionFile).
#pragma once

#include <string>

#include "app/ProgramContext.h"

// The four picture types a snapshot can be saved as, by their stored texts.
inline constexpr const char* kSnapshotPictureTypes[] = {"BMP", "JPG", "GIF", "PNG"};

// "Dir": the stored folder, made with its parents when missing; it is given (and not written back) also
// when it cannot be made, so that saving into it fails visibly. A missing, empty, "Error" or relative
// value gives the default snapshot folder ($HOME/Tarsimo视频软件/快照), made and written back.
// Whether a folder could be made is not reported here.
std::string ReadSnapshotFolder(TProgramContext& AContext);
// Stores AFolder as "Dir".
void WriteSnapshotFolder(TProgramContext& AContext, const std::string& AFolder);

// "Picture": "BMP", "JPG", "GIF" or "PNG"; a missing or other value writes "BMP" and gives it.
std::string ReadSnapshotPicture(TProgramContext& AContext);
// "Picture" as stored, without writing anything: "BMP" for a missing or other value.
std::string StoredSnapshotPicture(TProgramContext& AContext);
// Stores APicture as "Picture" (one of the four texts; anything else stores "BMP").
void WriteSnapshotPicture(TProgramContext& AContext, const std::string& APicture);
