#include "platform/Console.h"

namespace platform {

struct Utf8ConsoleOutput::Streams {};

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

}  // namespace platform
