#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace restore {

// The unattended form of the tool: `obnova --batch PATH [--no-safety-copy]` runs the same
// pipeline as the window, with no window, and reports on standard error. Also answers --help and
// --version. Returns the exit status, or nullopt when the arguments are the window's (a plain
// backup path, or none), so that the caller starts the window instead.
//   0: every backup restored; 1: any was not; 2: a usage error.
std::optional<int> runCommandLine(const std::vector<std::u16string>& arguments, std::ostream& out,
                                  std::ostream& err);

}  // namespace restore
