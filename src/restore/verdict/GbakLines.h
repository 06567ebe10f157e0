#pragma once

#include <string_view>

namespace restore {

// What one line gbak writes while it restores says. Every line is one of these: gbak's messages
// are a fixed catalogue (Firebird's gbak message file), so a line that is none of the known
// ones is a word nobody here has read, and is told as such.
enum class GbakLine {
    Blank,
    // A report of progress with -v: what it restores now, records so far, the phases.
    Progress,
    // Its closing words ("finishing, closing, and going home").
    Closing,
    // An index it could not activate, and its advice on it: the database comes back, shut down.
    IndexTrouble,
    // Its word that the database stays offline for those indexes.
    Offline,
    // Damage in the backup: an attribute, a record or a length it could not read and went past
    // ("-- continuing", "adjusting an invalid decompression length", "record could not be
    // restored"), or a backup that ends too soon. Whatever the exit status, the restore is then
    // not whole.
    Damage,
    // Its question for the next volume of a backup that ended too soon, which nobody answers.
    Prompt,
    // An error of its own or the engine's ("gbak: ERROR:…"), or its giving up.
    Error,
    // None of the above.
    Unknown,
};

// `line` as gbak wrote it (with or without its "gbak:").
GbakLine classifyGbakLine(std::string_view line);

}  // namespace restore
