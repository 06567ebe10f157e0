#pragma once

#include <string>
#include <vector>

#include "platform/FirebirdTools.h"
#include "restore/GbakOutput.h"

namespace restore {

// The restore pipeline's words to the operator, one function a notice (its lines; the caption
// goes with the call). Every refusal says that nothing was restored, why, and what the operator
// can do; every failure after gbak says which backup, what became of the database and where the
// restored data lie. The words and the punctuation follow TEXTS.md beside this file.
using Lines = std::vector<std::u16string>;

// A notice as a restore chose it: its caption and its lines.
struct Notice {
    std::u16string caption;
    Lines lines;
};

// Whether a notice's caption tells good news ("V pořádku", "Záloha ověřena"): shown with the
// information icon, every other notice with the warning one.
bool isGoodNews(const std::u16string& caption);

// "Chyba": the database is open, with how to restart the Firebird service on this system.
Lines lockedFileLines(const std::u16string& database);
// "Chyba": the database was opened while gbak ran; the restored data are kept aside.
Lines openedMeanwhileLines(const std::u16string& database, const std::u16string& restoredAt);
// "Chyba".
Lines missingSourceLines(const std::u16string& backup);
Lines nameNotTextLines(const std::u16string& backup);
Lines unusableNameLines(const std::u16string& backup);
Lines sameDatabaseTwiceLines(const std::u16string& backup, const std::u16string& database,
                             const std::u16string& earlierBackup);
// gbak or gfix not found: which, and every folder looked in; where the settings may name one.
// Tools found but passed over, since others may change them, are named with what others may
// change.
Lines toolsNotFoundLines(bool gbakMissing, bool gfixMissing,
                         const std::vector<std::u16string>& searched,
                         const std::vector<platform::SkippedTool>& skipped,
                         const std::u16string& settingsFile);
// gbak found, but it does not run: `why` says what it did (toolWontRunWhy).
Lines toolUnusableLines(const std::u16string& program, const Lines& why);
Lines toolWontRunWhy(bool started, int exitCode, bool timedOut, bool libraryMissing);
// What the file the operator chose turned out to be, by its first bytes.
Lines packedBackupLines(const std::u16string& backup, const std::u16string& packer);
Lines databaseNotBackupLines(const std::u16string& backup);
Lines emptyBackupLines(const std::u16string& backup);
Lines notABackupLines(const std::u16string& backup);
// A backup whose format only a newer Firebird's gbak reads: who writes it, and the gbak here.
Lines backupTooNewLines(const std::u16string& backup, const std::u16string& writtenBy,
                        const std::u16string& installedVersion, const std::u16string& gbak);
Lines folderNotMadeLines(const std::u16string& folder, const std::u16string& why);
Lines beingRestoredLines(const std::u16string& database);
Lines lockNotTakenLines(const std::u16string& lockFile, const std::u16string& why);
Lines backupIsTheDatabaseLines(const std::u16string& backup, const std::u16string& database);
Lines notAFileLines(const std::u16string& path);
Lines privateFolderNotMadeLines(const std::u16string& folder, const std::u16string& why);
Lines backupUnreadableLines(const std::u16string& backup, const std::u16string& why);
Lines notAFolderLines(const std::u16string& folder);
Lines stateFolderLines(const std::u16string& folder, const std::u16string& why);
Lines workingFolderLines(const std::u16string& folder, const std::u16string& why);
// A file confirmed as the backup whose extension is not the one restored.
Lines notABackupExtensionLines(const std::u16string& file);
// A path Firebird's tools cannot be given whole: it holds a character the system's code page
// lacks, and no short form of it does without.
Lines pathForToolsLines(const std::u16string& path, char16_t character);
// The backup is a FIFO, a device or anything but a plain file.
Lines backupNotAFileLines(const std::u16string& backup);
// A link at the database's name: whatever it leads to is not this database.
Lines databaseIsALinkLines(const std::u16string& database);
// The database cannot be opened, so nobody can tell whether a server has it open.
Lines databaseNotCheckedLines(const std::u16string& database, const std::u16string& why);
// The same, found just before the replace: the restored data are kept.
Lines databaseNotCheckedBeforeReplaceLines(const std::u16string& database,
                                           const std::u16string& why,
                                           const std::u16string& restoredAt);
// The lock file was removed while this run held it: another run may restore the same database.
Lines lockLostLines(const std::u16string& database, const std::u16string& lockFile,
                    const std::u16string& restoredAt);
// Something this run could not do for one backup (a record that could not be written, a
// password file that could not be made): the database is untouched.
Lines notStartedLines(const std::u16string& backup, const Lines& why);
// Anything else that stopped the run before it restored.
Lines notRestoredLines(const Lines& why);
// The settings file exists but cannot be read as text: nothing is restored on guesses.
Lines settingsUnreadableLines(const std::u16string& file, const std::u16string& why);
// Anything the restore did not expect (out of memory among them): the text the program had for
// it goes last, for whoever helps.
Lines unexpectedErrorLines(const std::u16string& detail, bool outOfMemory);
// Why a restore job has no verdict of gbak: it could not be started, or something the job did
// not expect ended it (empty detail: nothing known of it).
Lines toolNotStartedLines(const std::u16string& program);
Lines jobFailedLines(const std::u16string& detail, bool outOfMemory);
// A password file gbak had not opened when its time was up (through a server).
std::u16string passwordFileExpiredLine(long long seconds);
// "Upozornění": an earlier run was stopped after it had replaced the database and before the
// previous database took the safety copy's name; this run gave it a name of its own, which no
// step of this run can overwrite.
Lines interruptedPreviousRecoveredLines(const std::u16string& database,
                                        const std::u16string& recoveredAt);
// The same, where the previous database could not be moved and was left where it is.
Lines interruptedSafetyCopyKeptLines(const std::u16string& database,
                                     const std::u16string& previousAt, const std::u16string& why);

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
// "Upozornění": another account's run of this database was interrupted, and its working folder,
// which may hold the database as it was, is theirs to look at.
Lines othersInterruptedRunLines(const std::u16string& folder, const std::u16string& owner);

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

// Where the database as it was before a restore that replaced it is: `at` (empty: nowhere); or
// it held only this backup's data and the safety copy there stayed as it was; and where the
// earlier safety copy went under a name of its own, if it did.
struct PreviousDatabase {
    std::u16string at;
    std::u16string safetyCopyKept;
    std::u16string earlierAside;
    // There was one: a first restore has nothing to say of one.
    bool existed = true;
};
Lines previousLines(const PreviousDatabase& previous);

// Indexes gbak could not activate: "Upozornění" when gfix brought the database online, "Chyba"
// when it did not; either says where the previous database is.
Lines onlineWithoutIndexesLines(const std::u16string& database, const PreviousDatabase& previous,
                                const std::u16string& logPath);
Lines leftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                       const std::u16string& gfixUser, const std::u16string& logPath,
                       bool gfixTimedOut = false);

// What restores did beside the restore, told with their success. A database restored again from
// the backup it was last restored from: kept, its safety copy stayed as it was, since the database
// held only that backup's data and nobody had opened it since; aside, it had been opened or
// changed since (or that cannot be told), so the database as it was became the safety copy and
// the earlier safety copy kept a name of its own. And backups whose old text was converted from a
// code page.
struct RestoredNotes {
    std::vector<std::u16string> kept;  // the safety copies that stayed
    struct Aside {
        std::u16string safetyCopy;  // the new safety copy
        std::u16string earlier;     // where the earlier one is now
    };
    std::vector<Aside> aside;
    struct Converted {
        std::u16string backup;
        std::u16string codePage;
    };
    std::vector<Converted> converted;
    bool empty() const { return kept.empty() && aside.empty() && converted.empty(); }
    void add(const RestoredNotes& more) {
        kept.insert(kept.end(), more.kept.begin(), more.kept.end());
        aside.insert(aside.end(), more.aside.begin(), more.aside.end());
        converted.insert(converted.end(), more.converted.begin(), more.converted.end());
    }
};

// "V pořádku", with what the restore did beside.
Lines successLines(const RestoredNotes& notes);
// "Upozornění" (folder mode, and beside a warning): the same, once for the run.
Lines restoredNotesLines(const RestoredNotes& notes);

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

// A verification. What went wrong with a backup, as its report says it (gbak's words, its log and
// the step; the cause first where gbak's words tell it).
struct VerifyReport;
Lines verifyFailedLines(const Lines& ownWords, const std::vector<std::u16string>& gbakWords,
                        const std::u16string& logPath, GbakFailure failure,
                        const std::u16string& settingsFile);
// Indexes gbak could not activate; Firebird's validation found errors or did not end.
Lines indexesNotActivatedLines();
Lines validationFailedLines(const std::vector<std::u16string>& gfixWords, bool timedOut);
// gfix could not be started: the restored database was not checked.
Lines validationNotRunLines(const std::u16string& gfix);
// Not enough room where the verification restores: how much it needs and has, and where another
// place is set.
Lines verifyRoomLines(const std::u16string& folder, std::uint64_t needed, std::uint64_t free,
                      const std::u16string& settingsFile);
std::u16string verifyStoppedLine();
// One backup's report (a single backup's notice, a console's lines); one line of it for a folder.
Lines verifyReportLines(const VerifyReport& report);
std::u16string verifyLine(const VerifyReport& report);
// What a verification run says at its end: a single backup's report, or a folder's lines and how
// many restore whole; its caption.
Lines verifyNoticeLines(const std::vector<VerifyReport>& reports, bool stopped);
std::u16string verifySummaryLine(const std::vector<VerifyReport>& reports, bool stopped);
std::u16string verifyCaption(const std::vector<VerifyReport>& reports, bool stopped);

// The line ob.log begins with when the server's service manager could not be reached and the
// restore went the slow way, every record through the network protocol.
std::u16string serviceFallbackNote(const std::u16string& serviceManager);


// Where a stop found the database it was restoring.
struct StoppedAt {
    // Made: restored where no database was before.
    enum At { Unchanged, NotMade, Replaced, Made };
    std::u16string database;  // empty: none was being restored
    At at = Unchanged;
    std::u16string previous;  // Replaced: where the database as it was is; empty: nowhere
    bool offline = false;     // Replaced: gfix did not bring it online
    std::u16string gfixUser;
    // Replaced: the database as it was held only this backup's data, and the safety copy there
    // (this path) stayed as it was.
    std::u16string safetyCopyKept;
    // Replaced: where the earlier safety copy went under a name of its own.
    std::u16string earlierAside;
};

// The operator stopped the restore: where the database is, truthfully; in folder mode the
// backups restored before and those not restored, and what starting the folder again does.
Lines stoppedLines(const std::vector<StoppedAt>& stops, const std::vector<std::u16string>& restored,
                   const std::vector<std::u16string>& notRestored, bool folderMode);
inline Lines stoppedLines(const StoppedAt& stop, const std::vector<std::u16string>& restored,
                          const std::vector<std::u16string>& notRestored, bool folderMode) {
    return stoppedLines(std::vector<StoppedAt>{stop}, restored, notRestored, folderMode);
}


}  // namespace restore
