#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Command.h"

namespace platform {

// Show-window value handed to the started process (SW_HIDE is 0).
using ShowWindow = std::uint16_t;
inline constexpr ShowWindow kHidden = 0;

struct RunOptions {
    ShowWindow show = kHidden;
    // When set, the child's standard output and error go to this file, replaced; otherwise (and
    // when the file cannot be opened) to the null device.
    std::u16string outputFile;
};

struct RunResult {
    bool started = false;
    // The exit status when started; a POSIX child killed by a signal reports 128 + signal.
    int exitCode = -1;
};

// Starts the command with standard input at the null device, in a hidden console of its own
// on Windows, and blocks until it has ended. A command that cannot be started returns at once
// with started == false.
RunResult runAndWait(const Command& command, const RunOptions& options = {});

// The command that runs a command file with the platform's interpreter.
Command commandFileCommand(const std::u16string& commandFilePath);

// A program found as `name` in `folder`, or, on POSIX where it is not there, on PATH.
// Returns the folder's path when nothing is found, so that the failure names the expected place.
std::u16string locateTool(const std::u16string& folder, const std::u16string& name);

// Name of the Firebird tool on this platform: "gbak.exe" / "gbak".
std::u16string toolFileName(std::u16string_view baseName);

}  // namespace platform
