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

void appendArgument(std::u16string& out, const Argument& argument) {
    out.push_back(u' ');
    if (argument.isPath || needsQuotes(argument.text)) {
        appendQuoted(out, argument.text);
    } else {
        out += argument.text;
    }
}

std::u16string render(const Command& command, std::u16string_view maskedSwitch) {
    std::u16string out;
    appendQuoted(out, command.program);
    bool maskNext = false;
    bool masked = maskedSwitch.empty();
    for (const Argument& argument : command.arguments) {
        if (maskNext) {
            appendArgument(out, Argument::plain(u"********"));
            maskNext = false;
            masked = true;
            continue;
        }
        appendArgument(out, argument);
        if (!masked && argument.text == maskedSwitch) maskNext = true;
    }
    return out;
}

#ifndef _WIN32
// A word for /bin/sh: as it is where it holds only characters the shell takes literally, else
// in single quotes, an embedded quote written as '\''.
void appendShellWord(std::u16string& out, std::u16string_view word) {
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

std::u16string renderShell(const Command& command, std::u16string_view maskedSwitch) {
    std::u16string out;
    appendShellWord(out, command.program);
    bool maskNext = false;
    bool masked = maskedSwitch.empty();
    for (const Argument& argument : command.arguments) {
        out.push_back(u' ');
        appendShellWord(out, maskNext ? std::u16string_view(u"********") : argument.text);
        masked = masked || maskNext;
        maskNext = !masked && argument.text == maskedSwitch;
    }
    return out;
}
#endif

}  // namespace

std::u16string renderRecordLine(const Command& command, std::u16string_view maskedSwitch,
                                std::u16string_view input) {
#ifdef _WIN32
    std::u16string line = render(command, maskedSwitch);
    if (!input.empty()) {
        line += u" < ";
        appendQuoted(line, input);
    }
#else
    std::u16string line = renderShell(command, maskedSwitch);
    if (!input.empty()) {
        line += u" < ";
        appendShellWord(line, input);
    }
#endif
    return line;
}

std::u16string renderWindowsCommandLine(const Command& command) { return render(command, {}); }

std::u16string renderWindowsCommandLineMasked(const Command& command,
                                              std::u16string_view maskedSwitch) {
    return render(command, maskedSwitch);
}

}  // namespace platform
