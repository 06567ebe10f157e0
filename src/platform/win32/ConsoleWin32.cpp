#include <windows.h>

#include "platform/Console.h"

namespace platform {

Utf8ConsoleOutput::Utf8ConsoleOutput() : previous_(GetConsoleOutputCP()) {
    if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace platform
