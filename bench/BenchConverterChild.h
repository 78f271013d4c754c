// The benchmark's child mode: runs conversions through the converter component in a process of its
// own, as the program would (tasks on conversion threads, events served on the main thread); and the
// generation of the clips, kept out of the measuring process.
//
//   converter_bench --convert <kind> <threads> <input> <output> [<input> <output> ...]
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace bench {

// AArgs are the words after "--convert". Returns the process exit status: 0 when every task finished,
// 1 when one failed or was not finished, 2 for bad arguments or libraries that cannot be loaded.
int RunConverterChild(const std::vector<std::string>& AArgs);

// The clip generator's child mode:  converter_bench --generate <path> <seconds>  (MakeSourceClip).
// Returns 0 when the clip was written, 1 when not, 2 for bad arguments or missing libraries.
int RunGenerateChild(const std::vector<std::string>& AArgs);

}  // namespace bench
