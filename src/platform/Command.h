#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One argument of a command. Paths are always quoted when rendered for Windows; switches and
// credentials are written as they are unless the platform's parser would split them.
struct Argument {
    std::u16string text;
    bool isPath = false;

    static Argument path(std::u16string p) { return {std::move(p), true}; }
    static Argument plain(std::u16string s) { return {std::move(s), false}; }
    bool operator==(const Argument&) const = default;
};

// A program and its arguments. Rendered into one command line only where a platform wants one
// (CreateProcessW, the record in a command file); POSIX starts it with the argument vector.
struct Command {
    std::u16string program;
    std::vector<Argument> arguments;

    bool operator==(const Command&) const = default;
};

// The Windows command line: program and path arguments in double quotes, other arguments as
// they are unless they are empty or hold blanks or quotes; quoting follows the rules of the
// Microsoft C runtime, so that the program receives each argument unchanged.
std::u16string renderWindowsCommandLine(const Command& command);

// The same line with the value that follows the first argument equal to maskedSwitch written
// as eight asterisks.
std::u16string renderWindowsCommandLineMasked(const Command& command,
                                              std::u16string_view maskedSwitch);

// The line a record of the command (ob.BAT) holds, written for the interpreter that would run
// it as it stands: cmd.exe on Windows (the line above), /bin/sh on POSIX (every word that is
// not plainly safe in single quotes, so that nothing in a file name is expanded). `input`, when
// set, is the file the command reads on standard input, as a redirection.
std::u16string renderRecordLine(const Command& command, std::u16string_view maskedSwitch,
                                std::u16string_view input);

}  // namespace platform
