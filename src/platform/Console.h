#pragma once

namespace platform {

// While it lives, text written to a console is taken as UTF-8, which is what the program writes.
// A Windows console otherwise reads its own (OEM) code page and shows Czech letters as others;
// the console's code page is given back afterwards. Nothing to do on POSIX.
class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    [[maybe_unused]] unsigned previous_ = 0;  // the console's own code page (Windows)
};

}  // namespace platform
