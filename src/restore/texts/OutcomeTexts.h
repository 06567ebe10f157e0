#pragma once

// What a restore says of how it ended: gbak failed, the restored file could not take the
// database's place, it was restored (with a warning), and where every database is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "restore/texts/Notice.h"
#include "restore/verdict/GbakOutput.h"

namespace restore {

// "Chyba": the database was opened while gbak ran; the restored data are kept aside.
Lines openedMeanwhileLines(const std::u16string& database, const std::u16string& restoredAt);

// The same, found just before the replace: the restored data are kept.
Lines databaseNotCheckedBeforeReplaceLines(const std::u16string& database,
                                           const std::u16string& why,
                                           const std::u16string& restoredAt);

// The lock file was removed while this run held it: another run may restore the same database.
Lines lockLostLines(const std::u16string& database, const std::u16string& lockFile,
                    const std::u16string& restoredAt);

// "CHYBA": gbak did not restore. `databaseExisted` tells what became of the database (it is
// unchanged either way); ownWords are ours (gbak could not be started), gbakWords gbak's last
// words, introduced as his; logPath is empty when ob.log could not be written. `failure`, what
// gbak's words say went wrong, leads the notice and gives its next step; `settingsFile` is where
// the server and the login are set.
Lines restoreFailedLines(const std::u16string& backup, const std::u16string& database,
                         bool databaseExisted, const Lines& ownWords,
                         const std::vector<std::u16string>& gbakWords,
                         const std::u16string& logPath, GbakFailure failure = GbakFailure::Unknown,
                         const std::u16string& settingsFile = {});

// "CHYBA": restored, but the database could not be replaced.
Lines replaceFailedLines(const std::u16string& backup, const std::u16string& database,
                         const std::u16string& why, const std::u16string& restoredAt);

// "CHYBA": restored, but the safety copy asked for could not be made; nothing was replaced.
// `safetyCopyOff` says how to restore without one (the window's box, the console's switch), as
// an infinitive ("vypnout volbu …"); offered with what it costs.
Lines safetyCopyFailedLines(const std::u16string& safetyCopy, const std::u16string& database,
                            const std::u16string& why, const std::u16string& restoredAt,
                            const std::u16string& safetyCopyOff);

// "Chyba": the database was replaced, but the previous one could not take the safety copy's
// name.
Lines safetyCopyNotStoredLines(const std::u16string& safetyCopy, const std::u16string& why,
                               const std::u16string& previousAt);

// Where the database as it was before a restore (or an undo) that replaced it is: `at` (empty:
// nowhere, the operator kept none); where the earlier safety copy went under a dated name of its
// own, if it did; and the kept databases the database has now (newest first) and what they take.
struct PreviousDatabase {
    std::u16string at;
    std::u16string earlierAside;
    // There was one: a first restore has nothing to say of one.
    bool existed = true;
    std::vector<std::u16string> kept;
    std::uint64_t keptBytes = 0;
};

Lines previousLines(const PreviousDatabase& previous);
// The database's journal could not be written: what was done stands, only its entry is missing.
Lines journalNotWrittenLines(const std::u16string& journal, const std::u16string& why);
// Every kept database of a database, and what they take together, where it has more
// than one: so that none of them, whatever run made it, is a file nobody was told of.
Lines keptSummaryLines(const std::vector<std::u16string>& kept, std::uint64_t bytes);

// Indexes gbak could not activate: "Upozornění" when gfix brought the database online, "Chyba"
// when it did not; either says where the previous database is.
Lines onlineWithoutIndexesLines(const std::u16string& database, const PreviousDatabase& previous,
                                const std::u16string& logPath);

Lines leftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                       const std::u16string& gfixUser, const std::u16string& logPath,
                       bool gfixTimedOut = false);

// What restores did beside the restore, told with their success: backups whose old text was
// converted from a code page, kept databases let go as the settings ask.
struct RestoredNotes {
    struct Converted {
        std::u16string backup;
        std::u16string codePage;
    };
    std::vector<Converted> converted;
    // Backups whose name led to another file by the end of their restore (the one restored is
    // the file that stood there when it began).
    std::vector<std::u16string> replacedBackups = {};
    // Kept databases the settings' [UCHOVAT] let go, and the lines of any that stayed.
    std::int32_t keepLimit = 0;
    std::vector<std::u16string> released = {};
    Lines releaseTrouble = {};
    bool empty() const {
        return converted.empty() && released.empty() && releaseTrouble.empty() &&
               replacedBackups.empty();
    }
    void add(const RestoredNotes& more) {
        converted.insert(converted.end(), more.converted.begin(), more.converted.end());
        replacedBackups.insert(replacedBackups.end(), more.replacedBackups.begin(),
                               more.replacedBackups.end());
        if (more.keepLimit != 0) keepLimit = more.keepLimit;
        released.insert(released.end(), more.released.begin(), more.released.end());
        releaseTrouble.insert(releaseTrouble.end(), more.releaseTrouble.begin(),
                              more.releaseTrouble.end());
    }
};

// "V pořádku": the design's words, where the database is and where the one before it is kept,
// with what the restore did beside.
Lines successLines(const std::u16string& database, const PreviousDatabase& previous,
                   const RestoredNotes& notes);

// Old text gbak refused: why a restore with its conversion failed too, or could not be tried
// (the settings' code page is no name gbak takes), and where the code page is set. Lines for
// restoreFailedLines' own words.
Lines oldTextLines(const std::u16string& codePage, bool tried, bool nameUnusable);

// The first line of ob.log for a restore that converts old text.
std::u16string oldTextLogNote(const std::u16string& codePage, const std::u16string& switches);

// Why gbak's end is not taken for a good restore although its status says so: its words, the
// restored file, or both say otherwise. Lines for restoreFailedLines' own words.
enum class Verdict;

Lines verdictLines(Verdict verdict, const std::u16string& why);

// The line ob.log begins with when the server's service manager could not be reached and the
// restore went the slow way, every record through the network protocol.
std::u16string serviceFallbackNote(const std::u16string& serviceManager);

// "Upozornění" (folder mode, and beside a warning): the same, once for the run.
Lines restoredNotesLines(const RestoredNotes& notes);

}  // namespace restore
