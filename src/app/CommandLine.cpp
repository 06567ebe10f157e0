#include "app/CommandLine.h"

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
        while (i < raw.size() && (quoted || raw[i] > 32 || raw[i] == 0)) {
            if (raw[i] == u'"') {
                quoted = !quoted;
            } else {
                argument.push_back(raw[i]);
            }
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string parCestaFrom(const std::vector<std::u16string>& arguments,
                            const std::u16string& programFilePath) {
    if (arguments.empty()) return {};
    const std::u16string& last = arguments.back();
    return last == programFilePath ? std::u16string() : last;
}

std::vector<std::u16string> processArguments(int argc, const char* const* argv) {
    if (auto raw = platform::rawCommandLine()) return splitCommandLine(*raw);
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(platform::fromUtf8Lossy(argv[i]));
    // argv[0] on POSIX is the name the program was started by, not its full path: with no
    // further argument there is no source.
    if (arguments.size() == 1) arguments.front() = platform::programFilePath();
    return arguments;
}

}  // namespace app
