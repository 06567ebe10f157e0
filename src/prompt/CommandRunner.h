#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Process.h"

namespace prompt {

// Starts the command with its console hidden (viditelnost 0) and blocks the calling thread until
// it has ended; what it writes goes to the null device. A command that cannot be started
// returns at once with started == false.
platform::RunResult SpustACekej(const platform::Command& command, std::uint16_t viditelnost);
// The same with every option of the run (its output file, standard input, folder, time limit,
// control and listener).
platform::RunResult SpustACekej(const platform::Command& command,
                                const platform::RunOptions& options);

// Writes a command file: exactly the one line `text` and the platform's line end, in the
// encoding of command files, replacing what the file held. Throws platform::OsError with the
// system's code: a path over the platform's limit (code 3 on Windows) before anything is touched,
// a text holding a line break or a NUL, a character the encoding cannot hold exactly, or a failed
// step.
void ZapisPrikaz(const std::u16string& path, const std::u16string& text);

}  // namespace prompt
