#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Process.h"

namespace prompt {

// Starts the command with its console hidden (viditelnost 0) and blocks the calling thread until
// it has ended. A command that cannot be started returns at once with started == false.
// outputFile, when given, receives the child's standard output and error (and their last bytes
// come back in the result); workingDirectory, when given, is the child's current folder; inputFile,
// when given, its standard input. control, when given, follows and stops the child from other
// threads; onOutput, with an outputFile, hears the child's output as it comes.
platform::RunResult SpustACekej(const platform::Command& command, std::uint16_t viditelnost,
                                const std::u16string& outputFile = {},
                                const std::u16string& workingDirectory = {},
                                const std::u16string& inputFile = {},
                                platform::RunControl* control = nullptr,
                                std::function<void(std::string_view)> onOutput = {});
// The same with every option of the run (a time limit, output kept without a file).
platform::RunResult SpustACekej(const platform::Command& command,
                                const platform::RunOptions& options);

// Writes a command file: exactly the one line `text` and the platform's line end, in the
// encoding of command files, replacing what the file held. Throws platform::OsError with the
// system's code: a path over the platform's limit (code 3 on Windows) before anything is touched,
// a text holding a line break or a NUL, a character the encoding cannot hold exactly, or a failed
// step.
void ZapisPrikaz(const std::u16string& path, const std::u16string& text);

}  // namespace prompt
