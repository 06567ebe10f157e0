#include "platform/Console.h"

namespace platform {

// Terminals here take the bytes as they come.
Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

}  // namespace platform
