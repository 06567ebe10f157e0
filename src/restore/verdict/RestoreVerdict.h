#pragma once

#include <optional>

#include "restore/verdict/DatabaseHeader.h"
#include "restore/verdict/GbakOutput.h"

namespace restore {

// Whether a restore may replace the database. No one signal decides: gbak's exit status, gbak's
// own words and the restored file must all say the same, or the database stays as it is.
enum class Verdict {
    Good,            // status 0, its closing words, an online database
    GoodOffline,     // status 2, its words that indexes failed, a database: gfix must follow
    GbakFailed,      // its status says it failed (or it did not run)
    WordsSayFailed,  // its status says it succeeded, its words that it did not
    WordsUnsaid,     // its status says it succeeded, but it never said it finished
    NoDatabase,      // no database came back (no file, an empty one, no database header)
    Unreadable,      // the restored file cannot be read to check it
    Disagree,        // status, words and file tell different ends (offline against online)
    Damaged,         // gbak ended as if whole, but its words or the backup itself tell of damage
};

struct RestoreSigns {
    bool started = false;
    int exitCode = -1;
    GbakEnd words = GbakEnd::Unsaid;
    bool fileThere = false;
    std::optional<DatabaseHeader> header;  // of the restored file, where it is one
    int headerError = 0;                   // the system's code where it could not be read
    // gbak's words report damage it went past, the backup's bytes show some, or the backup
    // changed while it was read: whatever the rest says, not whole.
    bool damaged = false;
};

Verdict judgeRestore(const RestoreSigns& signs);

inline bool replaces(Verdict verdict) {
    return verdict == Verdict::Good || verdict == Verdict::GoodOffline;
}

// gbak's exit status for a database restored but left offline (indexes not activated).
inline constexpr int kGbakRestoredOffline = 2;

}  // namespace restore
