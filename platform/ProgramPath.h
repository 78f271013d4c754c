// Where the program lives and where the user's folders are.
#pragma once

#include <string>

namespace platform {

// Full file name of the running program (/proc/self/exe).
std::string ExecutableFileName();

// Folder of the running program, with a trailing '/'.
std::string ExecutableFolder();

// The user's home folder ($HOME, else the password database), without a trailing '/'.
std::string HomeFolder();

}  // namespace platform
