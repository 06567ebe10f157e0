// Any program and arguments: the Windows command line rendered from them, split again by the
// Microsoft C runtime's rules (which gbak and gfix use), gives back exactly what was rendered,
// the password alone masked in the record.
#include "FuzzSupport.h"
#include "platform/Command.h"

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The C runtime's parser (the documented rules of the Universal CRT): argv[0] is read up to a
// blank outside quotes with no escapes; later arguments treat 2n backslashes before a quote as n
// and a delimiter, 2n+1 as n and a literal quote, and "" inside quotes as a literal quote.
std::vector<std::u16string> splitAsTheCRuntime(std::u16string_view line) {
    std::vector<std::u16string> argv;
    std::size_t i = 0;
    std::u16string program;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == u'"') {
            quoted = !quoted;
        } else if (!quoted && isBlank(line[i])) {
            break;
        } else {
            program.push_back(line[i]);
        }
    }
    argv.push_back(program);
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::u16string argument;
        quoted = false;
        for (;;) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument.push_back(u'"');
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    argument.push_back(u'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            argument.append(backslashes, u'\\');
            if (i >= line.size() || (!quoted && isBlank(line[i]))) break;
            argument.push_back(line[i++]);
        }
        argv.push_back(std::move(argument));
    }
    return argv;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::u16string> parts = splitAtNul(utf16From(data, size));
    platform::Command command;
    command.program = parts.front();
    // A Windows file name holds no quote, and a program's path does not end in a separator.
    if (command.program.empty() || command.program.find(u'"') != std::u16string::npos ||
        command.program.back() == u'\\') {
        return 0;
    }
    std::vector<std::u16string> expected{command.program};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Paths and plain words both, as the gbak and gfix lines mix them.
        command.arguments.push_back({parts[i], parts[i].size() % 2 == 1});
        expected.push_back(parts[i]);
    }
    FUZZ_CHECK(splitAsTheCRuntime(platform::renderWindowsCommandLine(command)) == expected);

    for (std::size_t i = 1; i + 1 < expected.size(); ++i) {
        if (expected[i] == u"-password") {
            expected[i + 1] = u"********";
            break;
        }
    }
    FUZZ_CHECK(splitAsTheCRuntime(
                   platform::renderWindowsCommandLineMasked(command, u"-password")) == expected);
    return 0;
}
