#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Command.h"

namespace platform {

// Show-window value handed to the started process (SW_HIDE is 0).
using ShowWindow = std::uint16_t;
inline constexpr ShowWindow kHidden = 0;

// Lets other threads follow and stop the child of one runAndWait: how far it has read a file,
// and its end on request. Every member may be called from any thread.
class RunControl {
public:
    RunControl();
    ~RunControl();
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // Ends the running child and whatever it started, at once; a child started after this is
    // ended as soon as it has started.
    void requestStop();
    bool stopRequested() const;
    // How many bytes of `file` the running child has read: the read position of its handle of
    // that file where the system shows it (Linux), else what the child has read in all
    // (Windows). nullopt while nothing is known (no child, nothing read yet, or a system that
    // tells nothing).
    std::optional<std::uint64_t> bytesRead(const std::u16string& file);

    // For runAndWait: the child has started (its pid, or its process handle on Windows, which
    // is duplicated) / is about to be reaped.
    void attach(std::intptr_t child);
    void detach();

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct RunOptions {
    ShowWindow show = kHidden;
    // When set, the child's standard output and error are read as they come: written to this
    // file (replaced; never through a link at its name) and their last bytes kept in the
    // result, so that what the child said is known even when the file cannot be written.
    // Otherwise they go to the null device.
    std::u16string outputFile;
    // The child's current folder; empty: this process's.
    std::u16string workingDirectory;
    // The child's standard input: this file, read-only; empty: the null device. A file that
    // cannot be opened means the child is not started.
    std::u16string inputFile;
    // Follows and stops the child; may be null.
    RunControl* control = nullptr;
    // With outputFile: each piece of the child's output as it comes, on the calling thread.
    std::function<void(std::string_view)> onOutput;
};

struct RunResult {
    bool started = false;
    // The exit status when started; a POSIX child killed by a signal reports 128 + signal.
    int exitCode = -1;
    // The last kOutputTailBytes of what the child wrote (with outputFile only).
    std::string outputTail;
    // 0, or the system's code when outputFile could not be opened or written.
    int outputFileError = 0;
};

inline constexpr std::size_t kOutputTailBytes = 16 * 1024;

// Starts the command with standard input at the null device, in a hidden console of its own
// on Windows, and blocks until it has ended. A command that cannot be started (also in a
// working folder that cannot be entered) returns at once with started == false.
RunResult runAndWait(const Command& command, const RunOptions& options = {});

// Text a tool wrote, in the encoding tools write in (UTF-8 here, the console's code page on
// Windows), for showing; what cannot be decoded shows as U+FFFD.
std::u16string decodeToolOutput(std::string_view bytes);

// A program found as `name` in `folder`, or, on POSIX where it is not there, on PATH.
// Returns the folder's path when nothing is found, so that the failure names the expected place.
// With trustedOnly, a program another account could have put or changed there is passed over
// (isTrustedProgram): an installation shared by several operators runs none of theirs.
std::u16string locateTool(const std::u16string& folder, const std::u16string& name,
                          bool trustedOnly = false);

// Firebird's tools take their arguments in the system's ANSI code page: a path with a character
// that code page lacks would reach them as another path. The form of `path` such a tool gets
// whole: the path itself, or on Windows its short (8.3) form where that holds only characters
// of the code page (the last names need not exist yet). nullopt when there is none.
std::optional<std::u16string> pathForAnsiProgram(const std::u16string& path);
// The first character of `path` that no form of it can hand to such a tool, if any.
std::optional<char16_t> characterNoToolCanTake(const std::u16string& path);

// The local account a database server on this machine runs as, which must be able to enter
// the folder a restore through it writes into: the owner of a running Firebird server process,
// else the account Debian's package makes ("firebird") where it exists. Empty where a server
// needs no such right (Windows: the service runs as the system's own account).
std::u16string databaseServerAccount();

// This process's id, and whether a process of that id still runs.
std::uint32_t currentProcessId();
bool processRuns(std::uint32_t id);

// Name of the Firebird tool on this platform: "gbak.exe" / "gbak".
std::u16string toolFileName(std::u16string_view baseName);

}  // namespace platform
