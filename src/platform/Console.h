#pragma once

#include <memory>

namespace platform {

// While it lives, the UTF-8 text the program writes to std::cout and std::cerr reaches a console
// as the console's own characters (WriteConsoleW: a console would otherwise read the bytes in
// its own code page and show Czech letters as others), and a redirected handle (a file, a pipe)
// as the UTF-8 bytes themselves. Nothing to do on POSIX, where terminals take the bytes as they
// come.
class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

}  // namespace platform
