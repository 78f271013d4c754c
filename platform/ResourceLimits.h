// Limits of the running process.
#pragma once

namespace platform {

// Raises the process's limit of open files (its soft limit) to the most it may have (the hard limit).
// Every file added to the conversion list stays open until its batch starts, and a desktop session
// often starts programs with a soft limit of 1,024. True when the soft limit is the most it can be
// afterwards; false when it could not be read or raised (it stays as it was). Any thread; changes the
// whole process.
bool RaiseOpenFileLimit();

}  // namespace platform
