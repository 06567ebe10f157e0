// Every notice the restore can give, read as the operator reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/texts/DamageTexts.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/verdict/RestoreVerdict.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

using restore::GbakFailure;
using restore::Lines;

// The notice tests know a path by its leading slash (see isPath), so the paths put into notices
// here are written the Unix way on every platform. The space and the accented letters go through
// the notices with it.
const std::u16string kBackup = u"/zálohy/Moje zálohy/Firma.gbk";
// Differs from kBackup only in the letter case of the extension, so a notice that names both files
// has to show them exactly as they were given to be of any use.
const std::u16string kEarlier = u"/zálohy/Moje zálohy/Firma.GBK";
const std::u16string kDatabase = u"/data/data/Firma/talux.gdb";
const std::u16string kSafetyCopy = u"/data/data/Firma/zaltalux.gdb";
const std::u16string kEarlierAside = u"/data/data/Firma/zaltalux-20261216-031500.gdb";

// Where a restore left the database before it: at `at`, the earlier safety copy aside, the kept
// databases by name.
restore::PreviousDatabase previousAt(std::u16string at, std::u16string aside = {},
                                     std::vector<std::u16string> kept = {},
                                     std::uint64_t bytes = 0) {
    // The third field is fixed to true: there was a database before the restore. An empty `at`
    // therefore means that it was replaced and no safety copy of it exists, which is a different
    // case from a first restore.
    return {std::move(at), std::move(aside), true, std::move(kept), bytes};
}
// The paths are empty here just as in previousAt({}); only the false in the third field says that
// there was no database at all. The notices have to go by that field and not by the empty path.
const restore::PreviousDatabase kNoPrevious{{}, {}, false, {}, 0};
const std::u16string kFolder = u"/data/data/Firma";
const std::u16string kKept = u"/data/data/Firma/obnovena-data-1/talux.gdb";
const std::u16string kLog = u"/var/lib/obnova/ob.log";
const std::u16string kVerifyLog = u"/var/lib/obnova/ob.overeni.log";
const std::u16string kLock = u"/data/data/Firma/talux.gdb.obnova-zamek";
const std::u16string kTool = u"/opt/firebird/bin/gbak";
const std::u16string kSettings = u"/etc/obnova/Vorn.set";
// A reason as the platform gives it: a sentence that ends in a full stop, and the step; and one
// in the system's own words, with no step of its own.
const std::u16string kWhy = u"Přístup byl odepřen (kód 13). Požádejte správce počítače o oprávnění.";
// The rows of allNotices whose names end in Uncommon use this reason. As it offers nothing to do,
// a notice that ends a restore must add a step of its own, while with kWhy there is already one
// that must not be doubled.
const std::u16string kWhyWithoutStep = u"Systém hlásí: Chyba ovladače disku (kód 1117).";
const std::vector<std::u16string> kGbakSays{u"gbak: ERROR:Unexpected I/O error while reading"};
// Has no prefix to know it by, so isGbaksOwn compares the whole line. The validation rows in
// allNotices repeat these words letter for letter; if one side changes, the line falls under the
// rules for our own sentences and fails for want of a full stop.
const std::u16string kGfixSays = u"Summary of validation errors";
// What a library said of an error nobody expected, shown as it is for whoever helps.
const std::u16string kLibrarySays = u"basic_string::_M_create";

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores; gtest refuses other names when it registers the tests.
struct NoticeCase {
    const char* name;
    Lines lines;
    // Whether it ends a restore that did not happen: it must then say what to do next.
    bool stops;
};

// A verified backup with its figures filled in: 190 * 1000 ms are 3 minutes 10 seconds, and 512u
// << 20 bytes are 512 MB. The test of sizes at the end starts from this report too and changes
// only databaseBytes, so the notice must go on mentioning the size for it.
restore::VerifyReport wholeReport() {
    restore::VerifyReport report;
    report.backup = kBackup;
    report.whole = true;
    report.restored = true;
    report.tables = 12;
    report.records = 1234567;
    report.restoreMs = 190 * 1000;
    report.databaseBytes = 512u << 20;
    report.convertedFrom = u"WIN1250";
    return report;
}

// What came back of a damaged backup, table by table.
const std::vector<restore::TableReport> kTables{
    {"FIRMA", restore::TableReport::State::Partly, 132327, 82189},
    {"OSOBY", restore::TableReport::State::Whole, 50000, 50000},
    {"FAKTURY", restore::TableReport::State::NotReached, 0, 0},
    {"PRAZDNA", restore::TableReport::State::Empty, 0, 0}};

// Sets the parts one after another, with no line between them and nothing dropped. Two parts that
// each end in a step would thus bring both into the list, and it is up to the notice built from it
// to leave at most one.
restore::Lines joined(std::initializer_list<restore::Lines> parts) {
    restore::Lines all;
    for (const restore::Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Several findings at once, as one damaged backup can give them: words of gbak with their counts,
// two flaws found in the file, a failed read and words nobody knows. The failed read brings kWhy
// and with it a step for the operator, which may not stand as a line of its own in the middle of
// the finished notice.
restore::Lines damageWhy() {
    return joined(
        {restore::damageWordsLines(
             {{"gbak:do not recognize table attribute 0 -- continuing", 13},
              {"gbak:adjusting an invalid decompression length from 17 to 2", 1}},
             20),
         restore::backupFlawLines({restore::BackupFlaw::Kind::ZeroRun, 602009, 65536}),
         restore::backupFlawLines({restore::BackupFlaw::Kind::SecondBackup, 12040192, 0}),
         restore::backupReadFailedLines(3u << 20, kWhy),
         restore::unknownWordsLines({{"gbak:something nobody knows", 1}}, 1)});
}

// Only stopped is set, the results keep their defaults. The table marks this report as one that
// doesn't stop a restore, so no step is demanded of it; if it has one, it still has to be the only
// one and the last.
restore::VerifyReport stoppedReport() {
    restore::VerifyReport report;
    report.backup = kBackup;
    report.stopped = true;
    report.why = {restore::verifyStoppedLine()};
    return report;
}

// Stands between wholeReport and brokenReport: restored and restorable are set, whole is not. The
// reason is itself a complete notice, and the row is marked as one that needs a step, so the
// report built around it must end with exactly one.
restore::VerifyReport restorableReport() {
    restore::VerifyReport report;
    report.backup = kBackup;
    report.restored = true;
    report.restorable = true;
    report.inactiveInBackup = {"FIRMA_NAZEV"};
    report.why = restore::indexesNotActivatedLines(kVerifyLog);
    return report;
}

// Names kEarlier where wholeReport names kBackup, so a notice for a folder made of both has two
// different files to tell apart. restored is set while whole and restorable are not: a restore
// that ran to a database doesn't by itself make the backup good.
restore::VerifyReport brokenReport() {
    restore::VerifyReport report;
    report.backup = kEarlier;
    report.restored = true;
    report.why = restore::verifyFailedLines({}, kGbakSays, kLog, GbakFailure::BackupCut, {});
    return report;
}

// Refused before gbak: nothing was verified.
restore::VerifyReport notVerifiedReport() {
    restore::VerifyReport report;
    report.backup = kBackup;
    // Written out here in the shape the tests ask of a notice: a colon before the path, the path
    // on its own line, the step last. In a folder's notice this step meets the reports of other
    // backups, and still only one step may remain.
    report.why = {u"Vybraný soubor není záloha vytvořená programem gbak:", kBackup,
                  u"Ověřte místo něj soubor zálohy vytvořený programem gbak (s příponou .gbk)."};
    return report;
}

// One row for each notice or variant of it, and four parameterized tests run over every row, so a
// new notice is checked in full by adding a row. Its last value matters: true demands exactly one
// step at the end, while with false a notice without a step passes, and only more than one step,
// or one that isn't last, is refused.
std::vector<NoticeCase> allNotices() {
    using namespace restore;
    // Rows for the same notice differ in the arguments that change its wording: a reason with and
    // without a step, a safety copy, none, or no earlier database, a known or an unknown cause.
    // Sizes are written as shifts: 300u << 20 is 300 MB and 2u << 30 is 2 GB. A size such as 12ull
    // << 30, 12 GB, needs the 64-bit literal, as it doesn't fit into 32 bits.
    return {
        {"lockedFile", lockedFileLines(kDatabase), true},
        {"openedMeanwhile", openedMeanwhileLines(kDatabase, kKept), true},
        {"nameNotText", nameNotTextLines(kBackup), true},
        {"unusableName", unusableNameLines(kBackup), true},
        {"sameDatabaseTwice", sameDatabaseTwiceLines(kBackup, kDatabase, kEarlier), true},
        {"toolsNotFound",
         toolsNotFoundLines(true, true, {u"/opt/obnova/", u"/usr/bin/", u"/opt/firebird/bin/"}, {},
                            kSettings),
         true},
        {"toolsSkipped",
         toolsNotFoundLines(true, true, {u"/opt/obnova/", u"/usr/bin/"},
                            {{u"/opt/obnova/gbak", u"/opt/obnova/gbak"},
                             {u"/opt/obnova/gfix", u"/opt/obnova"}},
                            kSettings),
         true},
        {"gfixNotFound", toolsNotFoundLines(false, true, {u"/opt/obnova/"}, {}, {}), true},
        {"toolNotStarted", toolUnusableLines(kTool, toolWontRunWhy(false, 0, false, false)), true},
        {"toolLacksItsLibrary", toolUnusableLines(kTool, toolWontRunWhy(true, 127, false, true)),
         true},
        {"toolDidNotAnswer", toolUnusableLines(kTool, toolWontRunWhy(true, 137, true, false)), true},
        {"toolFailed", toolUnusableLines(kTool, toolWontRunWhy(true, -1073741819, false, false)),
         true},
        {"packedBackup", packedBackupLines(kBackup, u"ZIP"), true},
        {"databaseNotBackup", databaseNotBackupLines(kBackup), true},
        {"emptyBackup", emptyBackupLines(kBackup), true},
        {"notABackup", notABackupLines(kBackup), true},
        {"backupTooNew", backupTooNewLines(kBackup, u"Firebird 4.0 nebo 5.0", u"3.0", kTool), true},
        {"folderNotMade", folderNotMadeLines(kFolder, kWhy), true},
        {"folderNotMadeUncommon", folderNotMadeLines(kFolder, kWhyWithoutStep), true},
        {"beingRestored", beingRestoredLines(kDatabase), true},
        {"lockNotTaken", lockNotTakenLines(kLock, kWhy), true},
        {"lockNotTakenUncommon", lockNotTakenLines(kLock, kWhyWithoutStep), true},
        {"backupIsTheDatabase", backupIsTheDatabaseLines(kBackup, kDatabase), true},
        {"notAFileLock", notAFileLines(restore::FileOfTheRestore::LockFile, kLock), true},
        {"notAFileDatabase", notAFileLines(restore::FileOfTheRestore::Database, kDatabase), true},
        {"notAFileSafetyCopy", notAFileLines(restore::FileOfTheRestore::SafetyCopy, kSafetyCopy),
         true},
        {"privateFolderNotMade", privateFolderNotMadeLines(kFolder, kWhy), true},
        {"privateFolderNotMadeUncommon", privateFolderNotMadeLines(kFolder, kWhyWithoutStep), true},
        {"backupUnreadable", backupUnreadableLines(kBackup, kWhy), true},
        {"backupUnreadableUncommon", backupUnreadableLines(kBackup, kWhyWithoutStep), true},
        {"notAFolder", notAFolderLines(kFolder), true},
        {"stateFolder", stateFolderLines(u"/var/lib/obnova/", kWhy), true},
        {"stateFolderUncommon", stateFolderLines(u"/var/lib/obnova/", kWhyWithoutStep), true},
        {"workingFolder", workingFolderLines(u"/zálohy/Moje zálohy", kWhy), true},
        {"workingFolderUncommon", workingFolderLines(u"/zálohy/Moje zálohy", kWhyWithoutStep), true},
        {"notABackupExtension", notABackupExtensionLines(u"/zálohy/Firma.zip"), true},
        {"pathForTools", pathForToolsLines(u"/zálohy/Firma – leden.gbk", u'–'), true},
        {"pathForToolsFolder", pathForToolsLines(u"/zálohy – leden/Firma.gbk", u'–'), true},
        {"backupNotAFile", backupNotAFileLines(kBackup), true},
        {"databaseIsALink", databaseIsALinkLines(kDatabase), true},
        {"databaseNotChecked", databaseNotCheckedLines(kDatabase, kWhy), true},
        {"databaseNotCheckedUncommon", databaseNotCheckedLines(kDatabase, kWhyWithoutStep), true},
        {"databaseNotCheckedBeforeReplace",
         databaseNotCheckedBeforeReplaceLines(kDatabase, kWhy, kKept), true},
        {"databaseNotCheckedBeforeReplaceUncommon",
         databaseNotCheckedBeforeReplaceLines(kDatabase, kWhyWithoutStep, kKept), true},
        {"lockLost", lockLostLines(kDatabase, kLock, kKept), true},
        {"notStarted",
         notStartedLines(kBackup, platform::OsError(13, u"Soubor nelze zapsat:", kLog, kWhy).lines()),
         true},
        {"notStartedUncommon",
         notStartedLines(kBackup, platform::OsError(1117, u"Soubor nelze zapsat:", kLog,
                                                    kWhyWithoutStep)
                                      .lines()),
         true},
        {"notRestored",
         notRestoredLines(platform::OsError(13, u"Složku nelze přečíst:", kFolder, kWhy).lines()),
         true},
        {"notRestoredUncommon",
         notRestoredLines(
             platform::OsError(1117, u"Složku nelze přečíst:", kFolder, kWhyWithoutStep).lines()),
         true},
        {"settingsUnreadable", settingsUnreadableLines(kSettings, kWhy), true},
        {"unexpected", unexpectedErrorLines(kLibrarySays, false), true},
        {"outOfMemory", unexpectedErrorLines({}, true), true},
        {"interruptedPreviousRecovered",
         interruptedPreviousRecoveredLines(kDatabase, u"/data/data/Firma/zaltalux-20261216-031500.gdb"),
         false},
        {"othersInterruptedRun",
         othersInterruptedRunLines(u"/data/data/Firma/.obnova-1234.5678-abc123", u"novak"), false},
        {"othersInterruptedRunNoOwner",
         othersInterruptedRunLines(u"/data/data/Firma/.obnova-1234-abc123", u""), false},
        {"interruptedSafetyCopyKept", interruptedSafetyCopyKeptLines(kDatabase, kKept, kWhy), false},
        {"restoreFailed", restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog), true},
        {"restoreFailedServer",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog,
                            GbakFailure::ServerUnreachable, kSettings),
         true},
        {"restoreFailedLogin",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog, GbakFailure::LoginRefused,
                            kSettings),
         true},
        {"restoreFailedNotABackup",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog, GbakFailure::NotABackup),
         true},
        {"restoreFailedCut",
         restoreFailedLines(kBackup, kDatabase, false, {}, kGbakSays, kLog, GbakFailure::BackupCut),
         true},
        {"restoreFailedNewer",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog, GbakFailure::FormatTooNew),
         true},
        {"restoreFailedDiskFull",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog, GbakFailure::DiskFull),
         true},
        {"restoreFailedNotWritable",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog,
                            GbakFailure::TargetNotWritable),
         true},
        {"restoreFailedWriteFailed",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog, GbakFailure::WriteFailed),
         true},
        {"restoreFailedTargetMissing",
         restoreFailedLines(kBackup, kDatabase, false, {}, kGbakSays, kLog,
                            GbakFailure::TargetMissing, kSettings),
         true},
        {"restoreFailedCreateFailed",
         restoreFailedLines(kBackup, kDatabase, false, {}, kGbakSays, kLog,
                            GbakFailure::CreateFailed),
         true},
        {"missingSource", missingSourceLines(kBackup), true},
        {"restoreFailedNoDatabase",
         restoreFailedLines(kBackup, kDatabase, false, toolNotStartedLines(kTool), {}, {}), true},
        {"restoreFailedJob",
         restoreFailedLines(kBackup, kDatabase, true, jobFailedLines({}, true), {}, kLog), true},
        {"replaceFailed", replaceFailedLines(kBackup, kDatabase, kWhy, kKept), true},
        {"replaceFailedUncommon", replaceFailedLines(kBackup, kDatabase, kWhyWithoutStep, kKept),
         true},
        {"safetyCopyFailed",
         safetyCopyFailedLines(kSafetyCopy, kDatabase, kWhy, kKept,
                               u"vypnout volbu „Před obnovou zálohovat stávající databázi“"),
         true},
        {"safetyCopyFailedInBatch",
         safetyCopyFailedLines(kSafetyCopy, kDatabase, kWhy, kKept,
                               u"spustit obnovu s přepínačem --no-safety-copy"),
         true},
        {"safetyCopyFailedUncommon",
         safetyCopyFailedLines(kSafetyCopy, kDatabase, kWhyWithoutStep, kKept,
                               u"spustit obnovu s přepínačem --no-safety-copy"),
         true},
        {"safetyCopyNotStored", safetyCopyNotStoredLines(kSafetyCopy, kWhy, kKept), false},
        {"onlineWithoutIndexes", onlineWithoutIndexesLines(kDatabase, previousAt(kSafetyCopy), kLog), true},
        {"onlineWithoutIndexesNoCopy", onlineWithoutIndexesLines(kDatabase, previousAt({}), kLog), true},
        {"onlineWithoutIndexesFirstRestore",
         onlineWithoutIndexesLines(kDatabase, kNoPrevious, kLog), true},
        {"leftOffline", leftOfflineLines(kDatabase, previousAt(kSafetyCopy), u"SYSDBA", kLog), true},
        {"leftOfflineManyKept",
         leftOfflineLines(kDatabase,
                          previousAt(kSafetyCopy, kEarlierAside,
                                     {kSafetyCopy, kEarlierAside,
                                      u"/data/data/Firma/zaltalux-20261101-080000.gdb"},
                                     3ull << 30),
                          u"SYSDBA",
                          kLog),
         true},
        {"leftOfflineGfixTimedOut",
         leftOfflineLines(kDatabase, previousAt(kSafetyCopy, kEarlierAside), u"SYSDBA", kLog, true), true},
        {"success", successLines(kDatabase, previousAt(kSafetyCopy), {}), false},
        {"successFirstRestore", successLines(kDatabase, kNoPrevious, {}), false},
        {"successEarlierAside",
         successLines(kDatabase,
                      previousAt(kSafetyCopy, kEarlierAside,
                                 {kSafetyCopy, kEarlierAside}, 700u << 20),
                      {}),
         false},
        {"successManyKept",
         successLines(kDatabase,
                      previousAt(kSafetyCopy, kEarlierAside,
                                 std::vector<std::u16string>(14, kEarlierAside),
                                 12ull << 30),
                      {}),
         false},
        {"successConverted", successLines(kDatabase, previousAt(kSafetyCopy), {{{kBackup, u"WIN1250"}}}),
         false},
        {"restoredNotes",
         restoredNotesLines({{{kBackup, u"WIN1250"}, {u"/zalohy/base.gbk", u"WIN1252"}}}), false},
        {"restoreNoRoom",
         restoreRoomLines(kBackup, u"/data/data/Firma", 300u << 20, 12u << 20, 4, 2u << 30), true},
        {"journalNotWritten",
         journalNotWrittenLines(kDatabase + u".obnova-historie", kWhy),
         false},
        {"oldTextNotConverted",
         restoreFailedLines(kBackup, kDatabase, true, oldTextLines(u"WIN1250", true, false),
                            kGbakSays, kLog, GbakFailure::OldText, kSettings),
         true},
        {"oldTextCodePageUnusable",
         restoreFailedLines(kBackup, kDatabase, true, oldTextLines(u"WIN 1250", false, true),
                            kGbakSays, kLog, GbakFailure::OldText, kSettings),
         true},
        {"oldTextCodePageUnknown",
         restoreFailedLines(kBackup, kDatabase, true, oldTextLines(u"NESMYSL", true, false),
                            kGbakSays, kLog, GbakFailure::UnknownCodePage, kSettings),
         true},
        {"verdictWordsSayFailed",
         restoreFailedLines(kBackup, kDatabase, true, verdictLines(Verdict::WordsSayFailed, {}),
                            kGbakSays, kLog),
         true},
        {"verdictUnsaid",
         restoreFailedLines(kBackup, kDatabase, true, verdictLines(Verdict::WordsUnsaid, {}), {},
                            kLog),
         true},
        {"verdictNoDatabase",
         restoreFailedLines(kBackup, kDatabase, false, verdictLines(Verdict::NoDatabase, {}), {},
                            kLog),
         true},
        {"verdictUnreadable",
         restoreFailedLines(kBackup, kDatabase, true, verdictLines(Verdict::Unreadable, kWhy), {},
                            kLog),
         true},
        {"verdictDisagree",
         restoreFailedLines(kBackup, kDatabase, true, verdictLines(Verdict::Disagree, {}), {},
                            kLog),
         true},
        {"passwordFileExpired",
         restoreFailedLines(kBackup, kDatabase, true, {}, kGbakSays, kLog,
                            GbakFailure::PasswordNotRead, kSettings),
         true},
        {"verifiedWhole", verifyReportLines(wholeReport()), false},
        {"verifiedNotWhole", verifyReportLines(brokenReport()), true},
        {"verifiedFolder",
         verifyNoticeLines({wholeReport(), brokenReport(), wholeReport()}, false), true},
        {"verifiedFolderStopped", verifyNoticeLines({wholeReport(), brokenReport()}, true), true},
        {"verifyNoRoom", verifyRoomLines(u"/tmp", 300u << 20, 12u << 20, kSettings), true},
        {"verifyValidationFailed", validationFailedLines({u"Summary of validation errors"}, false, kVerifyLog),
         true},
        {"verifyValidationTimedOut", validationFailedLines({}, true, kVerifyLog), true},
        {"verifyValidationNotRun", validationNotRunLines(kTool), true},
        {"verifyIndexes", indexesNotActivatedLines(kVerifyLog), true},
        {"verifyIndexesAndValidation",
         furtherCause(indexesNotActivatedLines(kVerifyLog),
                      validationFailedLines({u"Summary of validation errors"}, false, kVerifyLog)),
         true},
        {"verifyIndexesAndCounts",
         furtherCause(indexesNotActivatedLines(kVerifyLog), countsDisagreeLines(kTables)), true},
        {"verifiedRestorable", verifyReportLines(restorableReport()), true},
        {"notVerified", verifyReportLines(notVerifiedReport()), true},
        {"verifiedFolderWithOneNotVerified",
         verifyNoticeLines({wholeReport(), notVerifiedReport(), brokenReport()}, false), true},
        {"verifyStopped", verifyReportLines(stoppedReport()), false},
        {"verifyRunaway", validationRunawayLines(u"/var/log/firebird/firebird3.0.log", kVerifyLog), true},
        {"verifyRunawayInItsWords", validationRunawayLines({}, kVerifyLog), true},
        {"verifyCountsDisagree", countsDisagreeLines(kTables), true},
        {"verifyIsqlMissing", countsNotReadLines({}, kVerifyLog), true},
        {"verifyIsqlFailed", countsNotReadLines(u"/usr/bin/isql-fb", kVerifyLog), true},
        {"verifyDamaged",
         notWholeVerifyLines(notWholeCause(GbakFailure::Unknown, true, false), damageWhy(), {}, kLog,
                             kTables),
         true},
        {"verifyCutBackup",
         notWholeVerifyLines(notWholeCause(GbakFailure::BackupCut, true, false), {}, kGbakSays,
                             kLog, kTables),
         true},
        {"notWholeKept",
         notWholeLines(kBackup, kDatabase, true, notWholeCause(GbakFailure::Unknown, true, false),
                       damageWhy(), kTables, kKept, true, kFolder + u"/obnovena-data-1/co-se-obnovilo.txt",
                       kLog),
         true},
        {"notWholeNotOnline",
         notWholeLines(kBackup, kDatabase, false, notWholeCause(GbakFailure::BackupCut, true, false),
                       joined({backupWrittenLines(), backupReplacedLines()}), kTables, kKept, false,
                       kFolder + u"/obnovena-data-1/co-se-obnovilo.txt", {}),
         true},
        {"notWholeOnlyUnknownWords",
         notWholeLines(kBackup, kDatabase, true, notWholeCause(GbakFailure::Unknown, true, true),
                       unknownWordsLines({{"gbak:something nobody knows", 2}}, 2), {}, {}, false, {},
                       kLog),
         true},
        {"notWholeStoppedByAnError",
         notWholeLines(kBackup, kDatabase, true, notWholeCause(GbakFailure::Unknown, false, false),
                       gbakCauseLines(GbakFailure::Unknown, kGbakSays), kTables, kKept, true,
                       kFolder + u"/obnovena-data-1/co-se-obnovilo.txt", kLog),
         true},
        {"folderAllRestored", folderEndedLines({4, 4, 0}, kFolder), false},
        {"folderSomeNotRestored", folderEndedLines({5, 3, 1}, kFolder), false},
        {"settingsName", settingsNameLines(u"/zálohy/Vorn.set.gbk", u"/opt/obnova/data/Vorn.set"), true},
        {"stopped",
         stoppedLines({kDatabase, StoppedAt::Unchanged, {}, false, u"SYSDBA", {}}, {kEarlier},
                      {kBackup}, true),
         true},
        {"stoppedNothingRestoredYet",
         stoppedLines({kDatabase, StoppedAt::NotMade, {}, false, u"SYSDBA", {}}, {}, {kBackup},
                      true),
         true},
        {"stoppedAfterTheReplace",
         stoppedLines({kDatabase, StoppedAt::Replaced, kSafetyCopy, false, u"SYSDBA", {}}, {}, {},
                      false),
         true},
        {"stoppedAfterTheReplaceNoCopy",
         stoppedLines({kDatabase, StoppedAt::Replaced, {}, false, u"SYSDBA", {}}, {}, {}, false),
         true},
        {"stoppedAfterAFirstRestore",
         stoppedLines({kDatabase, StoppedAt::Made, {}, false, u"SYSDBA", {}}, {}, {}, false),
         true},
        {"stoppedEarlierAside",
         stoppedLines({kDatabase, StoppedAt::Replaced, kSafetyCopy, false, u"SYSDBA", kEarlierAside},
                      {}, {}, false),
         true},
        {"stoppedOffline",
         stoppedLines({kDatabase, StoppedAt::Replaced, kSafetyCopy, true, u"SYSDBA", {}},
                      {kEarlier}, {kBackup}, true),
         true},
        {"stoppedSeveral",
         stoppedLines(std::vector<StoppedAt>{
                          {kDatabase, StoppedAt::Replaced, kSafetyCopy, true, u"SYSDBA", {}},
                          {u"/data/data/base/vorn.gdb", StoppedAt::Unchanged, {}, false, u"SYSDBA",
                           {}}},
                      {}, {kBackup, kEarlier}, true),
         true},
    };
}

// The design's own lines, kept word for word whatever the habit of the others.
bool isDesignLine(const std::u16string& line) {
    // Compared as whole lines, so a single changed letter in a notice takes away the exemption and
    // puts the line under the common rules, where those of these lines that end in no full stop or
    // colon fail. A change of the design's wording therefore has to be made here as well.
    static const std::u16string kDesign[] = {
        u"Archivační soubor neexistuje", u"Obnova neproběhla", u"Obnova se nepodařila",
        u"Obnova se podařila",
        u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se do jiné "
        u"databáze",
        u"nebo je tam někdo jiný - musí se přepnout jinam",
        u"a nebo tam nikdo není, pak se musí resetovat firebird server.",
        // The nine lines' steps, and this system's own steps in their shape.
        u"Postup: Alt + Ctrl + Delete", u"Správce úloh", u"Služby",
        u"Najděte FirebirdServerDefaultInstance", u"Zmáčkněte pravé tlačítko myši a volte reset.",
        u"Postup: otevřete terminál", u"a jako správce (root)", u"restartujte službu Firebird:",
        u"systemctl restart firebird3.0"};
    for (const std::u16string& design : kDesign) {
        if (line == design) return true;
    }
    // The one design line with a changing part: the file's name stands between a fixed beginning
    // and a fixed end, as in "Soubor talux.gdb nejde přepsat. Je otevřený." Calling rfind with
    // position 0 looks at the beginning only, so comparing with 0 is a test for a prefix; the
    // functions below use it in the same way.
    return line.rfind(u"Soubor ", 0) == 0 && line.ends_with(u" nejde přepsat. Je otevřený.");
}

// Looks at the first character only, so a whole sentence that began with a slash would pass for a
// path. An empty line is none; it isn't exempt from the checks and fails them, as it ends in
// neither a full stop nor a colon.
bool isPath(const std::u16string& line) { return !line.empty() && line[0] == u'/'; }

// Words of another program, which stay as they were said.
bool isGbaksOwn(const std::u16string& line) {
    // This text has neither the prefix nor a full stop at its end, so without this line the
    // notices for an unexpected error would fail the rule for endings.
    if (line == kLibrarySays) return true;
    // Its lines as it wrote them, with how often they came.
    if (line.rfind(u"gbak:", 0) == 0) return true;
    for (const std::u16string& said : kGbakSays) {
        if (line == said) return true;
    }
    if (line == kGfixSays) return true;
    return false;
}

// The tests of this suite take every row of allNotices and report a failure under the name of the
// row, so one bad notice doesn't hide the others.
class Notice : public ::testing::TestWithParam<NoticeCase> {};

// One habit: a sentence ends in a full stop, a line that introduces a path or a list ends in a
// colon, and a path stands on a line of its own, never inside a sentence.
TEST_P(Notice, PathsStandAloneAndEveryLineEndsInOneWay) {
    const Lines& lines = GetParam().lines;
    // With no lines the loop below would check nothing and an empty notice would pass.
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        // The notices are UTF-16, which gtest doesn't print as readable text. The trace adds the
        // line in UTF-8 to whatever fails in this turn of the loop.
        SCOPED_TRACE(platform::toUtf8Lossy(line));
        // These three kinds must go before the checks: a path holds slashes and ends in a file
        // name, and the lines of the design and of other programs keep whatever ending they have.
        if (isPath(line) || isDesignLine(line) || isGbaksOwn(line)) continue;
        // Lines that are a path as a whole are gone by now, so a slash found here stands within a
        // sentence. It needn't belong to a path: a slash between two words fails just the same.
        EXPECT_EQ(line.find(u'/'), std::u16string::npos) << "a path inside a sentence";
        EXPECT_TRUE(line.ends_with(u".") || line.ends_with(u":")) << "ends in neither . nor :";
        if (line.ends_with(u":")) {
            // The last line has i + 1 equal to the size, so a notice that breaks off after
            // introducing something fails here. What the next line holds isn't checked.
            ASSERT_LT(i + 1, lines.size()) << "a colon with nothing after it";
        }
        EXPECT_NE(line[0], u' ');
    }
}

// The words of one writer: the backup is a záloha, zaltalux.gdb a bezpečnostní kopie, a folder
// a složka; no password asked for, no program's inner words.
TEST_P(Notice, OneWordForEachThing) {
    for (const std::u16string& line : GetParam().lines) {
        SCOPED_TRACE(platform::toUtf8Lossy(line));
        if (isDesignLine(line) || isPath(line) || isGbaksOwn(line)) continue;
        // A control named by its design caption, in Czech quotes, keeps that caption.
        std::u16string own = line;
        // Cuts out each caption with both its quotes: for „Ano“ at the start of a line, open is 0
        // and close is 4, so close - open + 1 = 5 characters go. Where the closing quote is
        // missing, the rest of the line goes. Each turn removes at least the opening quote it
        // found, so the loop comes to an end.
        for (size_t open; (open = own.find(u'„')) != std::u16string::npos;) {
            const size_t close = own.find(u'“', open);
            own.erase(open, close == std::u16string::npos ? own.npos : close - open + 1);
        }
        // Pieces of text, not whole words: "rchivační" finds the word with a large or a small
        // first letter, and "adresář" finds its longer forms such as adresáře. Letter case counts,
        // so "Záloha:" forbids just that beginning of a line with its colon and leaves záloha
        // inside a sentence alone. A word added here holds for every notice at once.
        for (const std::u16string_view word :
             {u"rchivační", u"adresář", u"zdrojový soubor", u"Záloha:", u"zálohu stávající",
              u"heslo", u"password", u"spuštění programu", u"Vlákno", u"std::", u"online, zůstává",
              u"offline"}) {
            EXPECT_EQ(own.find(word), std::u16string::npos) << platform::toUtf8Lossy(word);
        }
    }
}

// A step: a line that asks the operator to do something, after a condition if it has one
// ("Chcete-li …, obnovte …").
bool isStep(std::u16string line) {
    // A condition at the beginning is cut off so that the verb after it can be looked at:
    // "Chcete-li data vrátit, obnovte zálohu." becomes "obnovte zálohu.", which is why the list of
    // verbs has some in small letters too. The line is taken by value because it is shortened
    // here.
    for (const std::u16string_view condition : {u"Chcete-li ", u"Je-li ", u"Než "}) {
        if (line.rfind(condition, 0) == 0) {
            const size_t comma = line.find(u", ");
            // A condition with nothing after a comma asks for nothing, so it is no step whatever
            // verbs it holds.
            if (comma == std::u16string::npos) return false;
            // The 2 skips the comma and the space, so the verb stands at position 0, where the
            // search below looks for it.
            line = line.substr(comma + 2);
            break;
        }
    }
    // A verb counts only at the beginning of the line. kWhy as one line is no step, since it
    // begins with "Přístup"; its second sentence on a line of its own is one, as it begins with
    // "Požádejte". A notice whose step uses a verb not listed fails as having none, and the verb
    // has to be added here, in small letters as well if it can follow a condition. The last two
    // entries are whole sentences that count as steps though they begin with no such verb.
    for (const std::u16string_view verb :
         {u"Zkuste", u"Požádejte", u"Přejmenujte", u"Obnovte", u"Počkejte", u"Pošlete", u"Zavřete",
          u"Obraťte", u"Uvolněte", u"Rozbalte", u"Zkopírujte", u"Ověřte", u"Odstraňte", u"Vyberte",
          u"Zkontrolujte", u"Zkraťte", u"Vytvořte", u"obnovte", u"přejmenujte", u"pošlete",
          u"Obnovu můžete kdykoli spustit znovu.", u"Ověření můžete kdykoli spustit znovu."}) {
        if (line.rfind(verb, 0) == 0) return true;
    }
    return false;
}

// A notice that ends a restore ends with exactly one step the operator can take; whatever only
// whoever helps can do comes after it, as "Pro správce: …". A reason in the system's own words,
// which holds no step, gets one.
TEST_P(Notice, EndsWithOneStepForTheOperator) {
    // The return leaves the case as passed, not as skipped, so a row marked false by mistake gives
    // no sign that its step was never looked for.
    if (!GetParam().stops) return;
    const Lines& lines = GetParam().lines;
    // The locked-file notice keeps the design's own steps.
    for (const std::u16string& line : lines) {
        // Returns from the whole test and not just from the loop. The steps of that notice are the
        // design's lines, whose verbs isStep doesn't know, so the count below would find none.
        if (isDesignLine(line) && line.rfind(u"Řešení:", 0) == 0) return;
    }
    std::vector<std::u16string> operatorsLines;
    for (const std::u16string& line : lines) {
        // A break and not a continue: whatever follows the first such line is for whoever helps,
        // down to the path of the settings at the end, and must not be taken for the operator's
        // last line.
        if (line.rfind(u"Pro správce", 0) == 0) break;
        // Lines of the design stay in here, unlike in the next test. A notice that ended with
        // "Obnova neproběhla" would have that as its last line and fail, which is the very thing
        // this test is for.
        if (isPath(line) || isGbaksOwn(line)) continue;
        operatorsLines.push_back(line);
    }
    // The whole notice for the failure messages, with the lines that were left out above, so that
    // it can be read as the operator would see it.
    std::u16string all;
    for (const std::u16string& line : lines) all += line + u"\n";
    // Must end the test when it fails, since back() of an empty vector is undefined. A notice made
    // only of paths and foreign words would come to this.
    ASSERT_FALSE(operatorsLines.empty());
    EXPECT_TRUE(isStep(operatorsLines.back())) << "ends without a step:\n" << platform::toUtf8Lossy(all);
    const auto steps = std::count_if(operatorsLines.begin(), operatorsLines.end(),
                                     [](const std::u16string& line) { return isStep(line); });
    // Together with the check above, that the last line is a step, a count of 1 means that no
    // earlier line is one.
    EXPECT_EQ(steps, 1) << platform::toUtf8Lossy(all);
}

// Whatever the notice, the operator is never given two things to do, nor a step with more of
// the notice after it: a system's own step is dropped where the notice has one of its own.
TEST_P(Notice, NeverTwoStepsAndAStepLast) {
    // Runs for every row, whether it ends a restore or not, and having no step is allowed. For
    // rows marked true the test above is the stricter one in the count; for the others this is the
    // only check of their steps.
    std::vector<std::u16string> operatorsLines;
    for (const std::u16string& line : GetParam().lines) {
        if (line.rfind(u"Pro správce", 0) == 0) break;
        // Without the design's lines a headline such as "Obnova neproběhla" after the step doesn't
        // count against it here.
        if (isPath(line) || isGbaksOwn(line) || isDesignLine(line)) continue;
        operatorsLines.push_back(line);
    }
    std::u16string all;
    for (const std::u16string& line : GetParam().lines) all += line + u"\n";
    const auto steps = std::count_if(operatorsLines.begin(), operatorsLines.end(),
                                     [](const std::u16string& line) { return isStep(line); });
    EXPECT_LE(steps, 1) << platform::toUtf8Lossy(all);
    // back() is reached only when one step was counted, so there is at least one line in the list.
    // With no step there is nothing whose place could be checked.
    if (steps == 1) {
        EXPECT_TRUE(isStep(operatorsLines.back())) << platform::toUtf8Lossy(all);
    }
}

// Good news is shown with the information icon, never the warning one; everything else keeps it.
TEST(Notices, OnlyGoodNewsIsInformation) {
    for (const std::u16string caption : {u"V pořádku", u"Záloha ověřena"}) {
        EXPECT_TRUE(restore::isGoodNews(caption)) << platform::toUtf8Lossy(caption);
    }
    // Near misses as well as plain warnings: letter case counts, so "v pořádku" is no good news,
    // and "Ověření zálohy" is another caption than "Záloha ověřena". An empty caption gets the
    // warning icon too, so good news has to be named and is never assumed.
    for (const std::u16string caption :
         {u"Upozornění", u"Chyba", u"CHYBA", u"Ověření zálohy", u"", u"v pořádku"}) {
        EXPECT_FALSE(restore::isGoodNews(caption)) << platform::toUtf8Lossy(caption);
    }
}

// The habit's own check: it fails a notice that ends where the reason in the system's own words
// left it, with no step after it.
TEST(Notices, TheStepHabitSeesANoticeWithoutAStep) {
    // Put together by hand in the shape of the notice for a folder that could not be made, but
    // left without its last line. The reason has no step to lend, so nothing in these lines tells
    // the operator what to do.
    const Lines without{u"Složku databáze nelze vytvořit:", kFolder, kWhyWithoutStep,
                        u"Obnova neproběhla"};
    EXPECT_FALSE(isStep(without.back()));
    // The real notice gets the same folder and the same reason and must find its step by itself.
    // The two checks together show that isStep tells both endings apart; if it accepted every
    // line, the tests above would pass for any notice.
    EXPECT_TRUE(isStep(restore::folderNotMadeLines(kFolder, kWhyWithoutStep).back()));
}

// The row's name ends the test's name, so one notice can be run alone with a filter such as
// All/Notice.OneWordForEachThing/lockedFile. The names of the rows are therefore also what a saved
// filter depends on.
INSTANTIATE_TEST_SUITE_P(All, Notice, ::testing::ValuesIn(allNotices()),
                         [](const auto& p) { return std::string(p.param.name); });

// gbak's English is introduced as his, and our own words come before it.
// A database restored where there was none: no notice speaks of a previous one, nor of a
// replace.
TEST(Notices, FirstRestoreHasNoPreviousDatabase) {
    using namespace restore;
    const PreviousDatabase none = kNoPrevious;
    // The same functions speak of the earlier database and its safety copy when there was one. For
    // the stopped restore the fourth value is true, as in the row stoppedOffline, which is a
    // combination with a first restore that the table doesn't hold.
    for (const Lines& lines :
         {onlineWithoutIndexesLines(kDatabase, none, kLog),
          leftOfflineLines(kDatabase, none, u"SYSDBA", kLog),
          successLines(kDatabase, none, {}),
          stoppedLines({kDatabase, StoppedAt::Made, {}, true, u"SYSDBA", {}}, {}, {}, false)}) {
        for (const std::u16string& line : lines) {
            // The searches mind letter case: "Předchozí" is looked for as it begins a sentence,
            // the other two as they stand inside one. The same word written the other way would
            // not be found.
            EXPECT_EQ(line.find(u"Předchozí"), std::u16string::npos) << platform::toUtf8Lossy(line);
            EXPECT_EQ(line.find(u"nahrazena"), std::u16string::npos) << platform::toUtf8Lossy(line);
            EXPECT_EQ(line.find(u"bezpečnostní kopie"), std::u16string::npos)
                << platform::toUtf8Lossy(line);
        }
    }
}

TEST(Notices, GbaksWordsAreIntroducedAsHis) {
    // Gives a reason in our own words and gbak's words at the same time, so the order of the two
    // can be seen. No cause and no settings are passed, which leaves the general step and no line
    // for whoever helps.
    const Lines lines = restore::restoreFailedLines(kBackup, kDatabase, true,
                                                    restore::toolNotStartedLines(kTool), kGbakSays,
                                                    kLog);
    // The whole notice, line by line, so this is the place that shows the order: headline, backup,
    // what became of the database, our reason, gbak's words, the log, the step. The "beze změny"
    // line answers to the true in the call, which stands for a database that was there before.
    const Lines expected{u"Obnova se nepodařila",
                         u"Soubor zálohy:",
                         kBackup,
                         u"Databáze zůstala beze změny:",
                         kDatabase,
                         u"Nástroj Firebirdu nelze spustit:",
                         kTool,
                         u"Hlášení programu gbak:",
                         kGbakSays[0],
                         u"Podrobnosti jsou v souboru:",
                         kLog,
                         u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete podrobnosti správci "
                         u"počítače."};
    EXPECT_EQ(lines, expected);
}

// gbak's usual failures in the operator's words: what gbak said (as Firebird 3 words it, with the
// system's words it passes on in English or, on a Czech Windows, in Czech) leads the notice with a
// Czech sentence and ends it with the step that fits the cause; whatever only whoever helps can
// do follows it. Only a cut or damaged backup asks for the backup to be copied again.
struct FailureCase {
    // Ends the test's name, under the same rules as the name of a NoticeCase.
    const char* name;
    // The raw output with its line breaks, as gbakFailureOf and gbakWords take it, not yet split
    // into lines.
    std::u16string gbakSaid;
    restore::GbakFailure failure;
    std::u16string first;  // the notice's second line: what happened
    std::u16string last;   // its step
};

class Failure : public ::testing::TestWithParam<FailureCase> {};

// Checks the recognition and the wording in one go. The notice is built from the cause the case
// expects and not from the one gbakFailureOf found, so when the recognition is wrong, the checks
// of the text still say something about the text.
TEST_P(Failure, IsToldInTheOperatorsWordsWithItsStep) {
    using restore::GbakFailure;
    const FailureCase& c = GetParam();
    EXPECT_EQ(restore::gbakFailureOf(c.gbakSaid), c.failure);
    const Lines lines = restore::restoreFailedLines(kBackup, kDatabase, true, {},
                                                    restore::gbakWords(c.gbakSaid), kLog,
                                                    c.failure, kSettings);
    EXPECT_EQ(lines.at(0), u"Obnova se nepodařila");
    // Empty only in the case of an unknown cause, where no sentence of ours could say what
    // happened and the second line isn't fixed here.
    if (!c.first.empty()) {
        EXPECT_EQ(lines.at(1), c.first);
    }
    // The step, then (where the settings hold what whoever helps must mend) where they are.
    const bool settings = c.failure == GbakFailure::ServerUnreachable ||
                          c.failure == GbakFailure::LoginRefused ||
                          c.failure == GbakFailure::TargetMissing;
    // With settings the notice ends in three lines: the step, the line for whoever helps and the
    // path of the settings, so the step is at size - 3. Without them it is the last one, at size -
    // 1. at() throws when the notice is too short, where plain indexing would read outside it.
    EXPECT_EQ(lines.at(lines.size() - (settings ? 3 : 1)), c.last);
    if (settings) {
        // The path can't stand in the sentence itself, so it takes the line after it. A cause that
        // gets this pair of lines has to be named in the condition above, or the step is looked
        // for in the wrong place.
        EXPECT_EQ(lines.at(lines.size() - 2).rfind(u"Pro správce: ", 0), 0u);
        EXPECT_EQ(lines.back(), kSettings);
    }
    // One text to search in; the line breaks keep the end of one line and the beginning of the
    // next from forming a phrase that no line holds.
    const std::u16string all = [&] {
        std::u16string text;
        for (const auto& line : lines) text += line + u"\n";
        return text;
    }();
    // Compares two truths, so it works in both directions: the advice must be there for a cut or
    // unreadable backup and must be missing for every other cause. Copying the file again would
    // only cost the operator time when the disk is full or the server is down.
    EXPECT_EQ(all.find(u"Zkopírujte soubor zálohy ještě jednou") != std::u16string::npos,
              c.failure == GbakFailure::BackupCut || c.failure == GbakFailure::NotABackup);
    // Also where the cause was recognised, gbak's own words stay in the notice for whoever helps.
    EXPECT_NE(all.find(u"Hlášení programu gbak:"), std::u16string::npos);
}

// The steps shared by several cases. The test compares them as whole lines, so a change of wording
// in the notice has to be repeated here to the letter.
const std::u16string kServerStep =
    u"Ověřte, zda je počítač připojený k síti, a zkuste obnovu znovu. Pokud se chyba opakuje, "
    u"požádejte správce databáze, aby server Firebirdu spustil.";
// The test searches for the beginning of this sentence to learn whether a notice asks for a new
// copy, so the two wordings must change together.
const std::u16string kCopyAgain =
    u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší zálohu), a "
    u"zkuste obnovu znovu.";
const std::u16string kFreeSpace = u"Uvolněte místo na disku s databází a zkuste obnovu znovu.";
const std::u16string kAskForTheRight =
    u"Požádejte správce počítače o oprávnění k zápisu do složky databáze a zkuste obnovu znovu.";
// Shared by the cases where the database's folder can't be found, whatever language the system
// said it in.
const std::u16string kConnectTheDisk =
    u"Ověřte, zda je disk s databází připojený, a zkuste obnovu znovu.";
// Firebird's lines of a failed write and of a file it could not make, as it says them on Windows,
// before the system's words.
const std::u16string kWriteFailed =
    u"gbak: ERROR:I/O error during \"WriteFile\" operation for file \"C:\\Data\\talux.gdb\"\n"
    u"gbak: ERROR:    Error while trying to write to file\n";
// Each case adds the system's own line, and that line alone decides. After this beginning,
// "Přístup byl odepřen." gives TargetNotWritable, a path that can't be found gives TargetMissing,
// and anything else gives CreateFailed. After kWriteFailed, a lack of space gives DiskFull and
// other words give WriteFailed.
const std::u16string kCreateFailed =
    u"gbak: ERROR:I/O error during \"CreateFile (create)\" operation for file "
    u"\"C:\\Data\\talux.gdb\"\n"
    u"gbak: ERROR:    Error while trying to create file\n";

// One cause comes in several wordings: a full disk as Linux says it, as an English Windows does
// and as a Czech one does, and all must lead to the same sentence and step. For a newer format the
// numbers tell: version 11 lies outside the range 1..10 that this gbak accepts. Words that fit no
// cause end as Unknown with the general step, so a new wording shows itself as a wrong cause here.
INSTANTIATE_TEST_SUITE_P(
    Causes, Failure,
    ::testing::Values(
        FailureCase{"networkRequest",
                    u"gbak: ERROR:Unable to complete network request to host \"srv\".\n"
                    u"gbak: ERROR:    Failed to establish a connection.\n",
                    restore::GbakFailure::ServerUnreachable, u"Server databáze není dostupný.",
                    kServerStep},
        FailureCase{"connectionRefused",
                    u"gbak: ERROR:Unable to complete network request to host \"localhost\".\n"
                    u"gbak: ERROR:    Connection refused\n",
                    restore::GbakFailure::ServerUnreachable, u"Server databáze není dostupný.",
                    kServerStep},
        FailureCase{"hostUnknown",
                    u"gbak: ERROR:Unable to complete network request to host \"nikde\".\n"
                    u"gbak: ERROR:    Failed to locate host machine.\n"
                    u"gbak: ERROR:    Name or service not known\n",
                    restore::GbakFailure::ServerUnreachable, u"Server databáze není dostupný.",
                    kServerStep},
        FailureCase{"login",
                    u"gbak: ERROR:Your user name and password are not defined. Ask your database "
                    u"administrator to set up a Firebird login.\n",
                    restore::GbakFailure::LoginRefused,
                    u"Server odmítl přihlášení: přihlašovací údaje pro Firebird nejsou správné.",
                    u"Požádejte správce databáze, aby přihlašovací údaje opravil, a zkuste obnovu "
                    u"znovu."},
        // Only a file that begins as a gbak backup reaches gbak: what it cannot read is damaged.
        FailureCase{"damaged",
                    u"gbak: ERROR:expected backup description record\n"
                    u"gbak:Exiting before completion due to errors\n",
                    restore::GbakFailure::NotABackup,
                    u"Soubor zálohy je poškozený nebo v podobě, kterou program gbak na tomto "
                    u"počítači neumí přečíst.",
                    kCopyAgain},
        FailureCase{"cut",
                    u"gbak: ERROR:Unexpected I/O error while reading from backup file\n",
                    restore::GbakFailure::BackupCut, u"Soubor zálohy je neúplný nebo poškozený.",
                    kCopyAgain},
        FailureCase{"incomplete", u"gbak: ERROR:Backup incomplete\n", restore::GbakFailure::BackupCut,
                    u"Soubor zálohy je neúplný nebo poškozený.", kCopyAgain},
        FailureCase{"newerFormat",
                    u"gbak: ERROR:Expected backup version 1..10.  Found 11\n",
                    restore::GbakFailure::FormatTooNew,
                    u"Zálohu vytvořil novější Firebird, než jaký je na tomto počítači. Databázi z ní "
                    u"otevře jen server s novějším Firebirdem.",
                    u"Požádejte správce databáze, aby rozhodl, kde a jak ji obnovit."},
        FailureCase{"diskFull",
                    u"gbak: ERROR:I/O error during \"write\" operation for file \"/d/talux.gdb\"\n"
                    u"gbak: ERROR:    Error while trying to write to file\n"
                    u"gbak: ERROR:    No space left on device\n",
                    restore::GbakFailure::DiskFull, u"Na disku s databází došlo místo.", kFreeSpace},
        FailureCase{"diskFullWindows",
                    kWriteFailed + u"gbak: ERROR:    There is not enough space on the disk.\n",
                    restore::GbakFailure::DiskFull, u"Na disku s databází došlo místo.", kFreeSpace},
        FailureCase{"diskFullCzechWindows",
                    kWriteFailed + u"gbak: ERROR:    Na disku není dostatek místa.\n",
                    restore::GbakFailure::DiskFull, u"Na disku s databází došlo místo.", kFreeSpace},
        // A failed write in words nobody listed (here a Czech Windows' "device not ready").
        FailureCase{"writeFailed", kWriteFailed + u"gbak: ERROR:    Zařízení není připraveno.\n",
                    restore::GbakFailure::WriteFailed,
                    u"Obnovenou databázi se nepodařilo zapsat na disk. Nejčastěji je to proto, že na "
                    u"disku s databází došlo místo.",
                    u"Uvolněte místo na disku s databází a zkuste obnovu znovu. Pokud se chyba "
                    u"opakuje, pošlete podrobnosti správci počítače."},
        FailureCase{"notWritable",
                    u"gbak: ERROR:I/O error during \"open O_CREAT\" operation for file \"/d/t.gdb\"\n"
                    u"gbak: ERROR:    Error while trying to create file\n"
                    u"gbak: ERROR:    Permission denied\n",
                    restore::GbakFailure::TargetNotWritable, u"Do složky databáze nelze zapisovat.",
                    kAskForTheRight},
        FailureCase{"notWritableCzechWindows", kCreateFailed + u"gbak: ERROR:    Přístup byl odepřen.\n",
                    restore::GbakFailure::TargetNotWritable, u"Do složky databáze nelze zapisovat.",
                    kAskForTheRight},
        FailureCase{"folderMissing",
                    u"gbak: ERROR:I/O error during \"open O_CREAT\" operation for file "
                    u"\"/nikde/x.fdb\"\n"
                    u"gbak: ERROR:    Error while trying to create file\n"
                    u"gbak: ERROR:    No such file or directory\n",
                    restore::GbakFailure::TargetMissing,
                    u"Složka databáze není dostupná (například je odpojený síťový disk).",
                    kConnectTheDisk},
        FailureCase{"folderMissingWindows",
                    kCreateFailed + u"gbak: ERROR:    The system cannot find the path specified.\n",
                    restore::GbakFailure::TargetMissing,
                    u"Složka databáze není dostupná (například je odpojený síťový disk).",
                    kConnectTheDisk},
        FailureCase{"folderMissingCzechWindows",
                    kCreateFailed + u"gbak: ERROR:    Systém nemůže nalézt uvedenou cestu.\n",
                    restore::GbakFailure::TargetMissing,
                    u"Složka databáze není dostupná (například je odpojený síťový disk).",
                    kConnectTheDisk},
        FailureCase{"createFailed", kCreateFailed + u"gbak: ERROR:    Zařízení není připraveno.\n",
                    restore::GbakFailure::CreateFailed, u"Ve složce databáze nelze vytvořit soubor.",
                    u"Požádejte správce počítače, aby složku databáze a oprávnění k zápisu do ní "
                    u"zkontroloval, a zkuste obnovu znovu."},
        FailureCase{"unknown", u"gbak: ERROR:internal gds software consistency check\n",
                    restore::GbakFailure::Unknown, u"",
                    u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete podrobnosti správci "
                    u"počítače."}),
    [](const auto& p) { return std::string(p.param.name); });

// The system's error codes as this platform numbers them.
struct ReasonCase {
    const char* name;
    int code;
    // What the reason must begin with. An ending of ": " has a meaning for the test below: the
    // system's own words follow, and then the reason holds no step.
    const char16_t* begins;
};

// The codes are taken from the platform's headers, because the same cause has another number on
// each system. Several codes may share one sentence, such as the network ones. The last row is a
// code without a sentence of its own, so that the system's words have to be used.
std::vector<ReasonCase> reasonCases() {
    // What happened, then the code (then what to do, but for the system's own words).
#ifdef _WIN32
    return {{"accessDenied", ERROR_ACCESS_DENIED, u"Přístup byl odepřen"},
            {"notFound", ERROR_FILE_NOT_FOUND, u"Soubor nebo složka neexistuje"},
            {"pathNotFound", ERROR_PATH_NOT_FOUND, u"Soubor nebo složka neexistuje"},
            {"diskFull", ERROR_DISK_FULL, u"Na disku není dost místa"},
            {"sharing", ERROR_SHARING_VIOLATION, u"Soubor právě používá jiný program"},
            {"writeProtect", ERROR_WRITE_PROTECT, u"Disk nebo soubor je jen pro čtení"},
            {"tooLong", ERROR_FILENAME_EXCED_RANGE, u"Cesta je příliš dlouhá"},
            {"notAFolder", ERROR_DIRECTORY, u"Část cesty není složka"},
            {"remoteNotListening", ERROR_REM_NOT_LIST, u"Server nebo sdílená složka v síti není dostupná"},
            {"badNetPath", ERROR_BAD_NETPATH, u"Server nebo sdílená složka v síti není dostupná"},
            {"badNetName", ERROR_BAD_NET_NAME, u"Server nebo sdílená složka v síti není dostupná"},
            {"networkUnreachable", ERROR_NETWORK_UNREACHABLE,
             u"Server nebo sdílená složka v síti není dostupná"},
            {"hostUnreachable", ERROR_HOST_UNREACHABLE,
             u"Server nebo sdílená složka v síti není dostupná"},
            {"other", ERROR_CRC, u"Systém hlásí: "}};
#else
    // EACCES and EPERM read the same to the operator, and so do an unreachable host, a refused
    // connection and a stale network file. Which of them it was can still be told from the code in
    // the detail.
    return {{"accessDenied", EACCES, u"Přístup byl odepřen"},
            {"notPermitted", EPERM, u"Přístup byl odepřen"},
            {"notFound", ENOENT, u"Soubor nebo složka neexistuje"},
            {"noSpace", ENOSPC, u"Na disku není dost místa"},
            {"busy", ETXTBSY, u"Soubor právě používá jiný program"},
            {"readOnly", EROFS, u"Disk nebo soubor je jen pro čtení"},
            {"tooLong", ENAMETOOLONG, u"Cesta je příliš dlouhá"},
            {"notAFolder", ENOTDIR, u"Část cesty není složka"},
            {"hostUnreachable", EHOSTUNREACH, u"Server nebo sdílená složka v síti není dostupná"},
            {"refused", ECONNREFUSED, u"Server nebo sdílená složka v síti není dostupná"},
            {"staleNfs", ESTALE, u"Server nebo sdílená složka v síti není dostupná"},
            {"other", EPROTO, u"Systém hlásí: "}};
#endif
}

// Registered as Codes/Reason, so the plain test further down can use the suite name Reason without
// meeting it.
class Reason : public ::testing::TestWithParam<ReasonCase> {};

// Czech whatever the locale the program runs in; the code follows as the detail.
TEST_P(Reason, CzechSentenceAndTheCodeAsADetail) {
    const ReasonCase& c = GetParam();
    const std::u16string code = platform::fromUtf8Lossy(std::to_string(c.code));
#ifdef _WIN32
    // The single null entry makes the loop run once and leaves the locale as it is.
    const char* locales[] = {nullptr};
#else
    const char* locales[] = {"C", "cs_CZ.UTF-8"};
#endif
    for (const char* locale : locales) {
        // setlocale returns null for a locale the system doesn't have. That turn is then left out
        // instead of failing, so on a machine without the Czech locale only "C" is tried.
        if (locale && !std::setlocale(LC_ALL, locale)) continue;
        const std::u16string reason = platform::reasonText(c.code);
        SCOPED_TRACE(platform::toUtf8Lossy(reason));
        EXPECT_EQ(reason.rfind(c.begins, 0), 0u);
        // For a code 13 this is " (kód 13).", with the full stop after the bracket. In "Přístup
        // byl odepřen (kód 13). …" it has to be found at position 19, which is the length of the
        // sentence's beginning: nothing may come between what happened and the code.
        const std::u16string detail = u" (kód " + code + u").";
        // After the system's own words there is nothing left to say, so the code ends the reason.
        // Otherwise a step follows the code, and only the final full stop can be checked without
        // knowing the step.
        if (std::u16string_view(c.begins).ends_with(u": ")) {
            EXPECT_TRUE(reason.ends_with(detail));
        } else {
            // The code right after what happened; what to do after it.
            EXPECT_EQ(reason.find(detail), std::u16string_view(c.begins).size());
            EXPECT_TRUE(reason.ends_with(u"."));
        }
        // The system's messages may bring a full stop of their own, which would stand before the
        // bracket and end the sentence too early.
        EXPECT_EQ(reason.find(u". ("), std::u16string::npos) << "a full stop before the code";
        // The same in the notice: after what could not be done and the path, what happened; its
        // step after "Obnova neproběhla", or one where the system's words have none.
        const Lines lines =
            restore::notStartedLines(kBackup, platform::OsError(c.code, u"Soubor nelze zapsat:", kLog)
                                                  .lines());
        // The checks below go by fixed places: the reason at 4, the headline at 5, the step at 6.
        // An assert is needed, since with another number of lines those places would mean
        // something else.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines.at(5), u"Obnova neproběhla");
        if (std::u16string_view(c.begins).ends_with(u": ")) {
            // Without a step the reason stays whole on its line, and the notice adds the general
            // step after the headline.
            EXPECT_EQ(lines.at(4), reason);
            EXPECT_EQ(lines.at(6), u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete toto "
                                   u"hlášení správci počítače.");
        } else {
            // The reason is parted in two: what happened with the code stays at 4, what to do
            // moves behind the headline to 6. Joined by the space that stood between them they
            // must give the reason again, so nothing was lost, changed or said twice.
            EXPECT_EQ(lines.at(4) + u" " + lines.at(6), reason);
        }
    }
#ifndef _WIN32
    // The locale belongs to the whole process, so it is set back to the one a program starts with
    // before other tests run.
    std::setlocale(LC_ALL, "C");
#endif
}

INSTANTIATE_TEST_SUITE_P(Codes, Reason, ::testing::ValuesIn(reasonCases()),
                         [](const auto& p) { return std::string(p.param.name); });

#ifndef _WIN32
// A less common cause reads in Czech too, whatever the locale, and the system's own words follow
// inside the detail for whoever helps: nothing after it is taken for a step.
TEST(Reason, LessCommonCausesInCzechWithTheSystemsWords) {
    // Borrows the structure of the cases above, but runs them in one loop: the names aren't used,
    // and a failure is told apart by the trace. No beginning ends in ": " here, although these
    // reasons hold no step either.
    const ReasonCase cases[] = {
        {"io", EIO, u"Při čtení nebo zápisu na disk nastala chyba"},
        {"isDir", EISDIR, u"Na místě souboru je složka"},
        {"tooManyFiles", EMFILE, u"Systém má otevřeno příliš mnoho souborů"},
        {"noMemory", ENOMEM, u"Počítači došla paměť"},
        {"tooLarge", EFBIG, u"Soubor je pro tento disk příliš velký"},
        {"exists", EEXIST, u"Soubor nebo složka s tímto názvem už existuje"},
    };
    for (const ReasonCase& c : cases) {
        // Under "C" the system's own words are English, so a Czech beginning can only come from
        // reasonText itself.
        std::setlocale(LC_ALL, "C");
        const std::u16string reason = platform::reasonText(c.code);
        SCOPED_TRACE(platform::toUtf8Lossy(reason));
        EXPECT_EQ(reason.rfind(c.begins, 0), 0u);
        // Only the first three characters of the system's text are compared, which is enough to
        // see that its words follow the Czech sentence. How the rest of them is written into the
        // detail is left open.
        EXPECT_NE(reason.find(u" (systém hlásí: " + platform::systemErrorText(c.code).substr(0, 3)),
                  std::u16string::npos);
        // The code closes the same bracket as the system's words: for code 5 the reason ends in ",
        // kód 5).", where a common cause has just " (kód 5)." after its sentence.
        EXPECT_TRUE(reason.ends_with(u", kód " + platform::fromUtf8Lossy(std::to_string(c.code)) +
                                     u")."));
        const Lines lines = restore::notStartedLines(
            kBackup, platform::OsError(c.code, u"Soubor nelze zapsat:", kLog).lines());
        // Guards the fixed places used below, as in the test of the common causes.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines.at(4), reason);
        // The reason stands undivided at 4 because there is no step to take out of it, so the
        // general step has to come from the notice.
        EXPECT_EQ(lines.at(6), u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete toto "
                               u"hlášení správci počítače.");
    }
}
#endif

}  // namespace

namespace {

// Sizes as an operator reads them: megabytes below a gigabyte, gigabytes with a decimal comma from
// there, the number and its unit held together.
TEST(Notices, SizesReadAsCzechWritesThem) {
    // 1536 MB are 1536 / 1024 = 1.5 GB and read "1,5"; exactly 1 GB has no ",0" after it; 100 kB
    // would round to no megabytes at all and are told as less than one. The semicolon and the
    // non-breaking space belong to the text searched for, so neither a longer number nor an
    // ordinary space would match.
    for (const auto& [bytes, says] : std::vector<std::pair<std::uint64_t, std::u16string>>{
             {512ull << 20, u"zabírá 512\u00A0MB;"},
             {1536ull << 20, u"zabírá 1,5\u00A0GB;"},
             {1ull << 30, u"zabírá 1\u00A0GB;"},
             {100ull << 10, u"zabírá méně než 1\u00A0MB;"}}) {
        // A fresh report in each turn, so nothing but the size differs between the cases.
        restore::VerifyReport report = wholeReport();
        report.databaseBytes = bytes;
        std::u16string all;
        for (const std::u16string& line : restore::verifyReportLines(report)) all += line + u"\n";
        EXPECT_NE(all.find(says), std::u16string::npos) << platform::toUtf8Lossy(all);
    }
}

}  // namespace
