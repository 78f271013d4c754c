// Output file names: replacing a name's extension, and the policy for an output file that exists already
// or that another row of the conversion list will write.
//
// A name's extension runs from the last '.' of its file-name part on (dot included); the file-name part is
// what follows the last '/'. Names are compared byte for byte, as the file system does.
// Pure routines apart from the existence tests on the file system; callable from any thread.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace catalogue {

// The item index of the collision combo ("输出文件存在时："): 0 "直接覆盖", 1 "自动重命名" (the default).
enum class TCollisionPolicy { Overwrite = 0, Rename = 1 };

// Output names (file-name parts, without folder) that may not be given: those other rows of the conversion
// list already use, and the input's own name where the input lies in the output folder.
using TUsedNames = std::set<std::string, std::less<>>;

// The file-name part of APath: the text behind its last '/' (all of it when there is none).
std::string FileNamePart(std::string_view APath);

// The file-name part of AFileName with its extension replaced by AExt, or with AExt appended when it has
// none. Only the last extension is replaced: "movie.part1.mkv" with ".avi" gives "movie.part1.avi".
std::string ChangeFileExt(std::string_view AFileName, std::string_view AExt);

// AFolder + "/" + AName (no second '/' when AFolder ends with one). An empty AName gives AFolder + "/".
std::string JoinOutputPath(std::string_view AFolder, std::string_view AName);

// True when a file (not a folder) of exactly this path exists.
bool OutputFileExists(const std::string& APath);

// The longest file name (in bytes of its UTF-8 text, extension included) the file system of AFolder
// takes: pathconf's _PC_NAME_MAX of the folder, NAME_MAX (255) when the folder cannot tell.
std::size_t OutputNameLimit(std::string_view AFolder);

// True when AName (a file-name part) is no longer than OutputNameLimit(AFolder).
bool OutputNameFits(std::string_view AFolder, std::string_view AName);

// The name under which an output named AName (file-name part; a folder in front is dropped) is written in
// AFolder. A name in AUsedNames (another row's output) is never taken: the name becomes base + "_" + n +
// ext for the smallest n >= 1 that is free (base and ext split as above). With Overwrite an existing file
// leaves a name free (it is written over); with Rename it does not. An empty AName stays empty. No name
// grows past OutputNameLimit(AFolder): base loses as many whole UTF-8 characters from its end as the
// extension and the number need (a name that fits as it is keeps its base whole until it needs a number).
std::string ResolveOutputName(std::string_view AFolder, std::string_view AName, TCollisionPolicy APolicy,
                              const TUsedNames& AUsedNames);

// Full output path for an input file: its file-name part with the extension AExt, placed in AFolder and
// resolved by ResolveOutputName. This is the path a newly added file gets.
std::string OutputPathForInput(std::string_view AFolder, std::string_view AInputFileName, std::string_view AExt,
                               TCollisionPolicy APolicy, const TUsedNames& AUsedNames);

// New output name of a list row whose format changed: ARowOutputName (the row's output name) with the
// extension AExt, resolved by ResolveOutputName. AUsedNames must not hold the row's own name.
std::string OutputNameForFormatChange(std::string_view AFolder, std::string_view ARowOutputName,
                                      std::string_view AExt, TCollisionPolicy APolicy,
                                      const TUsedNames& AUsedNames);

}  // namespace catalogue
