#include "platform/Command.h"

namespace platform {
namespace {

void appendQuoted(std::u16string& out, std::u16string_view text) {
    out.push_back(u'"');
    size_t backslashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Backslashes before the closing quote would escape it.
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
}

bool needsQuotes(std::u16string_view text) {
    return text.empty() || text.find_first_of(u" \t\n\v\"") != std::u16string_view::npos;
}

// A word for cmd.exe and the C runtime: paths always quoted, other words only where the
// runtime's parser would split them.
void appendWindowsWord(std::u16string& out, std::u16string_view word, bool isPath) {
    if (isPath || needsQuotes(word)) {
        appendQuoted(out, word);
    } else {
        out += word;
    }
}

#ifndef _WIN32
// A word for /bin/sh: as it is where it holds only characters the shell takes literally, else
// in single quotes, an embedded quote written as '\''.
void appendShellWord(std::u16string& out, std::u16string_view word, bool) {
    constexpr std::u16string_view kSafe =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@%+,-";
    if (!word.empty() && word.find_first_not_of(kSafe) == std::u16string_view::npos) {
        out += word;
        return;
    }
    out.push_back(u'\'');
    for (const char16_t c : word) {
        if (c == u'\'') {
            out += u"'\\''";
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'\'');
}
#endif

using AppendWord = void (*)(std::u16string&, std::u16string_view, bool isPath);

// The command as one line, each word written by `append`; the value after the first argument
// equal to maskedSwitch written as eight asterisks.
std::u16string render(const Command& command, std::u16string_view maskedSwitch,
                      AppendWord append) {
    std::u16string out;
    append(out, command.program, true);
    bool maskNext = false;
    bool masked = maskedSwitch.empty();
    for (const Argument& argument : command.arguments) {
        out.push_back(u' ');
        if (maskNext) {
            append(out, u"********", false);
            maskNext = false;
            masked = true;
            continue;
        }
        append(out, argument.text, argument.isPath);
        if (!masked && argument.text == maskedSwitch) maskNext = true;
    }
    return out;
}

}  // namespace

std::u16string renderRecordLine(const Command& command, std::u16string_view maskedSwitch,
                                std::u16string_view input) {
    // On Windows the record is the very line the tests split as the C runtime would.
#ifdef _WIN32
    const AppendWord append = appendWindowsWord;
    std::u16string line = renderWindowsCommandLineMasked(command, maskedSwitch);
#else
    const AppendWord append = appendShellWord;
    std::u16string line = render(command, maskedSwitch, append);
#endif
    if (!input.empty()) {
        line += u" < ";
        append(line, input, true);
    }
    return line;
}

std::u16string renderWindowsCommandLine(const Command& command) {
    return render(command, {}, appendWindowsWord);
}

std::u16string renderWindowsCommandLineMasked(const Command& command,
                                              std::u16string_view maskedSwitch) {
    return render(command, maskedSwitch, appendWindowsWord);
}

}  // namespace platform
