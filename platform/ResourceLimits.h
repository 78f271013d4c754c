// Limits of the running process.
#pragma once

namespace platform {

// Raises the process's limit of open files (its soft limit) to the most it may have (the hard limit).
// Every file added to the conversion list stays open until its batch starts, and a desktop session
// often starts programs with a soft limit of 1,024. True when the soft limit is the most it can be
// afterwards; false when it could not be read or raised (it stays as it was). Any thread; changes the
// whole process.
bool RaiseOpenFileLimit();

// How many more files the process may open before it reaches its soft limit of open files (0 when it is
// there); LONG_MAX when there is no limit or it cannot be read. Counts the entries of /proc/self/fd, so
// it costs one directory read of the open files. Any thread; other threads may open or close files
// meanwhile.
long RemainingOpenFiles();

}  // namespace platform
