#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// The unattended form of the tool: `obnova --batch PATH [--no-safety-copy]` runs the same
// pipeline as the window, with no window, and reports on standard error; `obnova --verify PATH`
// verifies instead. Also answers --help and --version. Returns the exit status, or nullopt when
// the arguments are the window's (a plain backup path, none, or --verify-window PATH), so that
// the caller starts the window instead.
//   0: every backup restored; 1: any was not; 2: a usage error; 4: every backup restored, some
//   with a warning the notice explains (indexes not activated, the previous database kept
//   elsewhere than under the safety copy's name); 128 + the signal (130 for Ctrl+C) when the
//   operator stopped the restore.
// With `console` (the program's own standard streams) a request to stop the program stops the
// restore cleanly, and a terminal shows how far a restore has come.
std::optional<int> runCommandLine(const std::vector<std::u16string>& arguments, std::ostream& out,
                                  std::ostream& err, bool console = false);

// The exit status of a restore stopped by the operator (as a shell reports Ctrl+C).
inline constexpr int kStoppedStatus = 130;
// Everything restored, but the operator has something to do (the notice says what).
inline constexpr int kRestoredWithWarningStatus = 4;

}  // namespace cli
