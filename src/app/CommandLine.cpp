/*
 * Turns what the process was started with into a list of UTF-16 arguments and picks the backup
 * path from it. The list keeps the program at index 0, which parCestaFrom relies on;
 * namesThisProgram fits as its test.
 */
#include "app/CommandLine.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace app {

std::vector<std::u16string> splitCommandLine(std::u16string_view raw) {
    std::vector<std::u16string> arguments;
    size_t i = 0;
    for (;;) {
        while (i < raw.size() && raw[i] >= 1 && raw[i] <= 32) ++i;
        if (i >= raw.size()) break;
        std::u16string argument;
        bool quoted = false;
        // NUL must be accepted here: the loop above does not skip it, so otherwise neither loop
        // would advance and empty arguments would pile up forever.
        while (i < raw.size() && (quoted || raw[i] > 32 || raw[i] == 0)) {
            if (raw[i] == u'"') {
                quoted = !quoted;
            } else {
                argument.push_back(raw[i]);
            }
            ++i;
        }
        // Added even when empty: a"b c"d "" gives "ab cd" and an empty argument. An unclosed quote
        // runs to the end.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string parCestaFrom(const std::vector<std::u16string>& arguments,
                            const std::u16string& programFilePath,
                            const std::function<bool(const std::u16string&)>& isTheProgram) {
    // Argument 0 is the program however it was started (a bare name typed in cmd.exe, a path
    // with ".\" from an installer's finish page): with nothing after it there is no backup.
    if (arguments.size() < 2) return {};
    const std::u16string& last = arguments.back();
    if (last == programFilePath || (isTheProgram && isTheProgram(last))) return {};
    return last;
}

bool namesThisProgram(const std::u16string& path) {
    const auto program = platform::fileIdentity(platform::programFilePath());
    // Without the first check, two empty identities would compare equal.
    return program && program == platform::fileIdentity(path);
}

std::vector<std::u16string> processArguments(int argc, const char* const* argv) {
    if (auto raw = platform::rawCommandLine()) return splitCommandLine(*raw);
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::fromUtf8Lossy(argv[i]));
    return arguments;
}

}  // namespace app
