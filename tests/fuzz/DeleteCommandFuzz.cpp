// Any file name: the POSIX delete command written for it, read by a POSIX shell's word rules,
// names exactly that file (three times) and nothing of the name is left unquoted.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Text.h"

namespace {

struct Word {
    std::string text;
    bool quoted = false;    // some of it came from quotes or a backslash
    bool unquoted = false;  // some of it stood bare
};

// Blanks separate words; '...' is literal; a backslash quotes the next byte; "||" is the one
// operator the command uses. Anything else bare (expansions, globs, other operators) is kept
// as bare text, which the comparison below then refuses in a name. nullopt: not one command.
std::optional<std::vector<Word>> shellWords(std::string_view line) {
    std::vector<Word> words;
    Word current;
    bool inWord = false;
    auto finish = [&] {
        if (inWord) words.push_back(std::move(current));
        current = Word();
        inWord = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            current.text.append(line.substr(i + 1, close - i - 1));
            current.quoted = inWord = true;
            i = close;
        } else if (c == '\\') {
            if (i + 1 >= line.size() || line[i + 1] == '\n') return std::nullopt;
            current.text.push_back(line[++i]);
            current.quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            finish();
        } else if (c == '\n') {
            if (i + 1 != line.size()) return std::nullopt;  // a second command
            finish();
        } else if (c == '|') {
            finish();
            if (i + 1 >= line.size() || line[i + 1] != '|') return std::nullopt;
            words.push_back({"||", false, true});
            ++i;
        } else {
            current.text.push_back(c);
            current.unquoted = inWord = true;
        }
    }
    finish();
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = utf16From(data, size);
    // What the command-file writer refuses never reaches the shell.
    if (path.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) return 0;
    const std::optional<std::string> name = platform::toUtf8(path);
    std::string line;
    try {
        line = platform::encodeCommandText(platform::deleteCommandText(path));
    } catch (const platform::OsError&) {
        FUZZ_CHECK(!name);  // only a name without a UTF-8 form is refused
        return 0;
    }
    FUZZ_CHECK(name.has_value());
    line += platform::commandFileLineEnd();
    const auto words = shellWords(line);
    FUZZ_CHECK(words.has_value());
    const std::vector<std::string> expected = {"[",  "!",  "-e",  *name, "]",  "||", "flock",
                                               "-n", "--", *name, "rm",  "-f", "--", *name};
    FUZZ_CHECK(words->size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK((*words)[i].text == expected[i]);
        const bool isName = i == 3 || i == 9 || i == 13;
        // The name is quoted throughout (an empty name too); the command's own words are bare.
        FUZZ_CHECK(isName ? (*words)[i].quoted && !(*words)[i].unquoted : !(*words)[i].quoted);
    }
    return 0;
}
