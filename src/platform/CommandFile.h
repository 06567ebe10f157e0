#pragma once

#include <string>
#include <string_view>

namespace platform {

// Line end of a command file: CR LF for the Windows command interpreter; LF for /bin/sh, which
// would take a CR as part of the last word and so name another file.
std::string_view commandFileLineEnd();

// The command text in the encoding its interpreter reads: on Windows the console's (OEM) code
// page, in which the command interpreter reads a .BAT, or where that cannot hold a character,
// UTF-8 after a line that switches the interpreter to it ("@chcp 65001 >nul"); on POSIX UTF-8,
// the bytes of every file name this program uses. Throws OsError when the text is not valid
// UTF-16 (a lone surrogate).
std::string encodeCommandText(std::u16string_view text);

}  // namespace platform
