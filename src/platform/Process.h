#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Command.h"
#include "platform/RunControl.h"

namespace platform {

// Show-window value handed to the started process (SW_HIDE is 0).
using ShowWindow = std::uint16_t;
inline constexpr ShowWindow kHidden = 0;

class HeldFile;

struct RunOptions {
    ShowWindow show = kHidden;
    // When set, the child's standard output and error are read as they come: written to this
    // file (replaced; never through a link at its name) and their last bytes kept in the
    // result, so that what the child said is known even when the file cannot be written.
    // Otherwise they go to the null device.
    std::u16string outputFile;
    // Written into outputFile first, before the child's words (a note for whoever reads it).
    std::string outputPreamble;
    // The child's current folder; empty: this process's.
    std::u16string workingDirectory;
    // The child's standard input: this file, read-only; empty: the null device. A file that
    // cannot be opened means the child is not started.
    std::u16string inputFile;
    // Or these bytes and then its end (a password a tool reads there, which then stands in no
    // file at all); at most kMaxInputBytes.
    std::string inputBytes;
    // Or this file's bytes, fed through a pipe by this process as the child takes them: what the
    // child has taken is then the part read (RunControl::bytesRead of this file), known on every
    // system without looking at the child's own handles. A file that cannot be opened means the
    // child is not started.
    std::u16string inputFeed;
    // With inputFeed: fed from this file held open (a handle of its own on it) instead of what
    // the name leads to now, so that the child reads the very file that was looked at.
    const HeldFile* inputFeedFrom = nullptr;
    // Follows and stops the child; may be null.
    RunControl* control = nullptr;
    // Without outputFile: whether the child's output is still read and its last bytes kept
    // (a tool asked for its version).
    bool keepOutput = false;
    // Each piece of the child's output as it comes, on the calling thread (with outputFile or
    // keepOutput).
    std::function<void(std::string_view)> onOutput;
    // Milliseconds the child may run; then it is ended with whatever it started. 0: no limit.
    std::int64_t timeLimitMs = 0;
    // Variables the child gets on top of this process's environment, each replacing one of the
    // same name (Firebird's FIREBIRD: the root of the engine a tool is to run).
    std::vector<std::pair<std::u16string, std::u16string>> environment;
};

struct RunResult {
    bool started = false;
    // The exit status when started; a POSIX child killed by a signal reports 128 + signal.
    int exitCode = -1;
    // The last kOutputTailBytes of what the child wrote (with outputFile or keepOutput).
    std::string outputTail;
    // 0, or the system's code when outputFile could not be opened or written.
    int outputFileError = 0;
    // The child was ended because it ran over its time limit.
    bool timedOut = false;
};

inline constexpr std::size_t kOutputTailBytes = 16 * 1024;
// What fits a pipe at once on every system, so that it is written before the child starts.
inline constexpr std::size_t kMaxInputBytes = 4096;

// Starts the command with standard input at the null device (or the input the options name), in
// a hidden console of its own
// on Windows, and blocks until it has ended. The program is the absolute path of the file that
// runs: it is never searched for. A command that cannot be started (a program not named by an
// absolute path, a working folder that cannot be entered) returns at once with
// started == false.
RunResult runAndWait(const Command& command, const RunOptions& options = {});

// Text as the tools read it (a password on their standard input or in a file): UTF-8 here, the
// ANSI code page on Windows, as they would take it from a command line.
std::string textForTools(std::u16string_view text);

// Text a tool wrote, in the encoding tools write in (UTF-8 here, the console's code page on
// Windows), for showing; what cannot be decoded shows as U+FFFD.
std::u16string decodeToolOutput(std::string_view bytes);

// Firebird's tools take their arguments in the system's ANSI code page: a path with a character
// that code page lacks would reach them as another path. The form of `path` such a tool gets
// whole: the path itself, or on Windows its short (8.3) form where that holds only characters

// of the code page (the last names need not exist yet). nullopt when there is none.
std::optional<std::u16string> pathForAnsiProgram(const std::u16string& path);
// The first character of `path` that no form of it can hand to such a tool, if any.
std::optional<char16_t> characterNoToolCanTake(const std::u16string& path);

// How many cores this process may run on: those its affinity allows (a launcher, taskset or a
// job may give it fewer than the machine has), and on Linux no more than the CPU quota of its
// control group or of any group above it; at least one.
unsigned usableCores();

// This process's id, and whether a process of that id still runs.
std::uint32_t currentProcessId();
bool processRuns(std::uint32_t id);
// When the process of that id started, in the system's own count: with the id, it names one
// process, where the id alone is soon given to another. nullopt where it cannot be told (a
// process of another account on Windows, one that has ended).
std::optional<std::uint64_t> processStartStamp(std::uint32_t id);

// Whether a child's exit status says the system could not load a library it needs (Windows'
// STATUS_DLL_NOT_FOUND; 127 from the POSIX dynamic loader, since the program itself was found).
bool exitSaysLibraryMissing(int exitCode);

// For tests: every child started from now on runs as where it cannot join a job of its own (a
// launcher's job on Windows 7), so that its end through the tree of processes is seen. Nothing
// on POSIX.
void simulateChildJobRefusal(bool refuse);

// Name of the Firebird tool on this platform: "gbak.exe" / "gbak".
std::u16string toolFileName(std::u16string_view baseName);

}  // namespace platform
