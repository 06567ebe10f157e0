// Every notice the restore can give, read as the operator reads it.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "restore/PipelineTexts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

using restore::Lines;

// The paths in these constants begin with a slash on Windows as well, because isPath knows a path
// by its first character alone. The blank and the accented letters in the folder's name pass
// through the notices too.
const std::u16string kBackup = u"/zálohy/Moje zálohy/Firma.gbk";
// Differs from kBackup in the case of its extension alone, yet both names lead to the folder
// Firma, which is the clash sameDatabaseTwice reports.
const std::u16string kEarlier = u"/zálohy/Moje zálohy/Firma.GBK";
const std::u16string kDatabase = u"/data/data/Firma/talux.gdb";
const std::u16string kSafetyCopy = u"/data/data/Firma/zaltalux.gdb";
const std::u16string kFolder = u"/data/data/Firma";
const std::u16string kKept = u"/data/data/Firma/obnovena-data-1/talux.gdb";
const std::u16string kLog = u"/var/lib/obnova/ob.log";
const std::u16string kLock = u"/data/data/Firma/talux.gdb.obnova-zamek";
const std::u16string kTool = u"/opt/firebird/bin/gbak";
const std::u16string kSettings = u"/etc/obnova/Vorn.set";
// A reason as the platform gives it: a sentence that ends in a full stop.
const std::u16string kWhy = u"Přístup byl odepřen. Požádejte správce počítače o oprávnění (kód 13).";
// Handed to the notices as gbak's output and looked up again by isGbaksOwn, so that the checks of
// wording leave it alone.
const std::vector<std::u16string> kGbakSays{u"gbak: ERROR:Unexpected I/O error while reading"};
// What a library said of an error nobody expected, shown as it is for whoever helps.
const std::u16string kLibrarySays = u"basic_string::_M_create";

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores, as GoogleTest demands.
struct NoticeCase {
    const char* name;
    Lines lines;
    // Whether it ends a restore that did not happen: it must then say what to do next.
    bool stops;
};

// The table behind the three Notice tests: a row added here is read by all of them. Set stops to
// true for a notice that ends the restore, or the check for a next step passes it over.
std::vector<NoticeCase> allNotices() {
    using namespace restore;
    // Functions whose text depends on flags or on empty arguments have several rows, one for each
    // combination worth reading. restoreFailedLines, for instance, is read with a database left in
    // place and without one, with gbak's words and without them, and with the log's path and
    // without it.
    return {
        {"lockedFile", lockedFileLines(kDatabase), true},
        {"openedMeanwhile", openedMeanwhileLines(kDatabase, kKept), true},
        {"nameNotText", nameNotTextLines(kBackup), true},
        {"unusableName", unusableNameLines(kBackup), true},
        {"sameDatabaseTwice", sameDatabaseTwiceLines(kBackup, kDatabase, kEarlier), true},
        {"toolsNotFound",
         toolsNotFoundLines(true, true, {u"/opt/obnova/", u"/usr/bin/", u"/opt/firebird/bin/"},
                            kSettings),
         true},
        {"gfixNotFound", toolsNotFoundLines(false, true, {u"/opt/obnova/"}, {}), true},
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
        {"beingRestored", beingRestoredLines(kDatabase), true},
        {"lockNotTaken", lockNotTakenLines(kLock, kWhy), true},
        {"backupIsTheDatabase", backupIsTheDatabaseLines(kBackup, kDatabase), true},
        {"notAFile", notAFileLines(kSafetyCopy), true},
        {"privateFolderNotMade", privateFolderNotMadeLines(kFolder, kWhy), true},
        {"backupUnreadable", backupUnreadableLines(kBackup, kWhy), true},
        {"notAFolder", notAFolderLines(kFolder), true},
        {"stateFolder", stateFolderLines(u"/var/lib/obnova/", kWhy), true},
        {"workingFolder", workingFolderLines(u"/zálohy/Moje zálohy", kWhy), true},
        {"notABackupExtension", notABackupExtensionLines(u"/zálohy/Firma.zip"), true},
        {"pathForTools", pathForToolsLines(u"/zálohy/Firma – leden.gbk", u'–'), true},
        {"backupNotAFile", backupNotAFileLines(kBackup), true},
        {"databaseIsALink", databaseIsALinkLines(kDatabase), true},
        {"databaseNotChecked", databaseNotCheckedLines(kDatabase, kWhy), true},
        {"databaseNotCheckedBeforeReplace",
         databaseNotCheckedBeforeReplaceLines(kDatabase, kWhy, kKept), true},
        {"lockLost", lockLostLines(kDatabase, kLock, kKept), true},
        {"notStarted",
         notStartedLines(kBackup, platform::OsError(13, u"Soubor nelze zapsat:", kLog, kWhy).lines()),
         true},
        {"notRestored",
         notRestoredLines(platform::OsError(13, u"Složku nelze přečíst:", kFolder, kWhy).lines()),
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
        {"restoreFailedNoDatabase",
         restoreFailedLines(kBackup, kDatabase, false, toolNotStartedLines(kTool), {}, {}), true},
        {"restoreFailedJob",
         restoreFailedLines(kBackup, kDatabase, true, jobFailedLines({}, true), {}, kLog), true},
        {"replaceFailed", replaceFailedLines(kBackup, kDatabase, kWhy, kKept), true},
        {"safetyCopyFailed",
         safetyCopyFailedLines(kSafetyCopy, kDatabase, kWhy, kKept,
                               u"vypněte volbu „Před obnovou zálohovat stávající databázi“"),
         true},
        {"safetyCopyFailedInBatch",
         safetyCopyFailedLines(kSafetyCopy, kDatabase, kWhy, kKept,
                               u"spusťte obnovu s přepínačem --no-safety-copy"),
         true},
        {"safetyCopyNotStored", safetyCopyNotStoredLines(kSafetyCopy, kWhy, kKept), false},
        {"onlineWithoutIndexes", onlineWithoutIndexesLines(kDatabase, kLog), false},
        {"leftOffline", leftOfflineLines(kDatabase, u"SYSDBA", kLog), true},
        {"leftOfflineGfixTimedOut", leftOfflineLines(kDatabase, u"SYSDBA", kLog, true), true},
        {"successKeptSafetyCopy", successLines({kSafetyCopy}), false},
        {"keptSafetyCopies", keptSafetyCopiesLines({kSafetyCopy, u"/data/data/base/zalvorn.gdb"}),
         false},
        {"stopped",
         stoppedLines({kDatabase, StoppedAt::Unchanged, {}, false, u"SYSDBA"}, {kEarlier},
                      {kBackup}, true),
         true},
        {"stoppedNothingRestoredYet",
         stoppedLines({kDatabase, StoppedAt::NotMade, {}, false, u"SYSDBA"}, {}, {kBackup}, true),
         true},
        {"stoppedAfterTheReplace",
         stoppedLines({kDatabase, StoppedAt::Replaced, kSafetyCopy, false, u"SYSDBA"}, {}, {}, false),
         true},
        {"stoppedAfterTheReplaceNoCopy",
         stoppedLines({kDatabase, StoppedAt::Replaced, {}, false, u"SYSDBA"}, {}, {}, false), true},
        {"stoppedOffline",
         stoppedLines({kDatabase, StoppedAt::Replaced, kSafetyCopy, true, u"SYSDBA"}, {kEarlier},
                      {kBackup}, true),
         true},
    };
}

// The design's own lines, kept word for word whatever the habit of the others.
bool isDesignLine(const std::u16string& line) {
    // These lines are compared whole, so a changed letter or an added full stop makes a line an
    // ordinary one, which must then keep the habits below. Many could not: "Obnova neproběhla" has
    // no full stop at its end.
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
    // This line carries a file name in its middle, so it is known by its beginning and its end.
    // Giving rfind the position 0 makes it look at the start of the line alone.
    return line.rfind(u"Soubor ", 0) == 0 && line.ends_with(u" nejde přepsat. Je otevřený.");
}

// An empty line is not a path, so it goes on to the checks and fails there for want of a full stop
// or a colon.
bool isPath(const std::u16string& line) { return !line.empty() && line[0] == u'/'; }

// Words of another program, which stay as they were said.
bool isGbaksOwn(const std::u16string& line) {
    // The whole line must match. Foreign words set inside a sentence of ours do not excuse that
    // sentence from the checks.
    if (line == kLibrarySays) return true;
    for (const std::u16string& said : kGbakSays) {
        if (line == said) return true;
    }
    return false;
}

// Holds nothing of its own; it ties the tests below to the rows of allNotices, which they read
// through GetParam.
class Notice : public ::testing::TestWithParam<NoticeCase> {};

// One habit: a sentence ends in a full stop, a line that introduces a path or a list ends in a
// colon, and a path stands on a line of its own, never inside a sentence.
TEST_P(Notice, PathsStandAloneAndEveryLineEndsInOneWay) {
    const Lines& lines = GetParam().lines;
    // Without this a notice with no lines would pass, since the loop would have nothing to look
    // at.
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        // Adds the line in hand to the message of a failure, which otherwise would tell only the
        // notice and not the line.
        SCOPED_TRACE(platform::toUtf8Lossy(line));
        // Skipped lines are free of the rule about endings as well. The design line "restartujte
        // službu Firebird:" ends in a colon and is let through here, without the look at what
        // follows it.
        if (isPath(line) || isDesignLine(line) || isGbaksOwn(line)) continue;
        // Any slash counts as a path, so a sentence must also do without one between two words.
        EXPECT_EQ(line.find(u'/'), std::u16string::npos) << "a path inside a sentence";
        EXPECT_TRUE(line.ends_with(u".") || line.ends_with(u":")) << "ends in neither . nor :";
        if (line.ends_with(u":")) {
            // The colon promises a path or a list, so it cannot stand on the last line. With three
            // lines, a colon at index 2 fails because 3 is not below 3.
            ASSERT_LT(i + 1, lines.size()) << "a colon with nothing after it";
        }
        // A line must not be indented. Reading line[0] is allowed for an empty string too, where
        // it gives the closing null character.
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
        // Each round removes at least the opening quote it found, so the loop comes to an end
        // however many captions there are. "vypněte volbu „Před obnovou zálohovat stávající
        // databázi“" is left as "vypněte volbu " before the words are looked for.
        for (size_t open; (open = own.find(u'„')) != std::u16string::npos;) {
            const size_t close = own.find(u'“', open);
            // With no closing quote everything from the opening one to the end of the line is
            // dropped, and words there go unchecked.
            own.erase(open, close == std::u16string::npos ? own.npos : close - open + 1);
        }
        // The search minds case and finds parts of words. "rchivační" lacks its first letter so
        // that it meets both the capital and the small one, and "Záloha:" is barred only with its
        // colon, as a label.
        for (const std::u16string_view word :
             {u"rchivační", u"adresář", u"zdrojový soubor", u"Záloha:", u"zálohu stávající",
              u"heslo", u"password", u"spuštění programu", u"Vlákno", u"std::", u"online, zůstává",
              u"offline"}) {
            EXPECT_EQ(own.find(word), std::u16string::npos) << platform::toUtf8Lossy(word);
        }
    }
}

// A notice that ends a restore leaves the operator something to do: the last sentence is a
// request or an offer, or the reason that closes it says what to do.
TEST_P(Notice, StoppingNoticeSaysWhatToDoNext) {
    // Notices that merely inform are counted as passed here, not as skipped.
    if (!GetParam().stops) return;
    std::u16string all;
    // The newline keeps the last word of one line from running into the first of the next. A step
    // of two words, such as "spustit znovu", must therefore stand within one line to be found.
    for (const std::u16string& line : GetParam().lines) all += line + u"\n";
    bool says = false;
    // One of these is enough, wherever it stands in the notice. Design lines are searched as well:
    // "volte reset" is found in "Zmáčkněte pravé tlačítko myši a volte reset." Some verbs are
    // listed with a capital and without, because the search minds case. A notice that asks for
    // something in other words needs its verb added here.
    for (const std::u16string_view step :
         {u"Zkuste", u"zkuste", u"Požádejte", u"Přejmenujte", u"Vyberte", u"Počkejte", u"pošlete",
          u"Pošlete", u"Zavřete", u"Obraťte", u"spustit znovu", u"Pro správce:", u"Odstraňte",
          u"Uvolněte", u"vyberte", u"volte reset", u"Rozbalte", u"Obnovte"}) {
        says = says || all.find(step) != std::u16string::npos;
    }
    EXPECT_TRUE(says) << platform::toUtf8Lossy(all);
}

// The last argument names each test after its row, so a failure reads as, for example,
// All/Notice.OneWordForEachThing/lockedFile instead of ending in a bare number.
INSTANTIATE_TEST_SUITE_P(All, Notice, ::testing::ValuesIn(allNotices()),
                         [](const auto& p) { return std::string(p.param.name); });

// gbak's English is introduced as his, and our own words come before it.
TEST(Notices, GbaksWordsAreIntroducedAsHis) {
    // The reason, gbak's words and the log are three separate arguments, and the notice sets them
    // in that order between the state of the database and the advice at the end.
    const Lines lines = restore::restoreFailedLines(kBackup, kDatabase, true,
                                                    restore::toolNotStartedLines(kTool), kGbakSays,
                                                    kLog);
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
                         u"Zkontrolujte, zda je soubor zálohy úplný, a zkuste obnovu znovu. Pokud se "
                         u"chyba opakuje, pošlete podrobnosti správci počítače."};
    // The whole list is compared, so a line added, lost or moved fails, not just one reworded.
    EXPECT_EQ(lines, expected);
}

// The system's error codes as this platform numbers them.
struct ReasonCase {
    // Holds only the start of the sentence, because what follows it is the code and, for the case
    // "other", also the system's own message.
    const char* name;
    int code;
    const char16_t* begins;
};

std::vector<ReasonCase> reasonCases() {
#ifdef _WIN32
    // A missing file and a missing path are two codes with one sentence. ERROR_CRC stands for the
    // codes that have no sentence of their own, where the system's message is introduced instead.
    return {{"accessDenied", ERROR_ACCESS_DENIED, u"Přístup byl odepřen."},
            {"notFound", ERROR_FILE_NOT_FOUND, u"Soubor nebo složka neexistuje."},
            {"pathNotFound", ERROR_PATH_NOT_FOUND, u"Soubor nebo složka neexistuje."},
            {"diskFull", ERROR_DISK_FULL, u"Na disku není dost místa."},
            {"sharing", ERROR_SHARING_VIOLATION, u"Soubor právě používá jiný program."},
            {"writeProtect", ERROR_WRITE_PROTECT, u"Disk nebo soubor je jen pro čtení."},
            {"tooLong", ERROR_FILENAME_EXCED_RANGE, u"Cesta je příliš dlouhá."},
            {"notAFolder", ERROR_DIRECTORY, u"Část cesty není složka."},
            {"other", ERROR_CRC, u"Systém hlásí: "}};
#else
    // Refused access comes as EACCES or EPERM, and both must read the same to the operator. EIO
    // takes the part of a code without its own sentence.
    return {{"accessDenied", EACCES, u"Přístup byl odepřen."},
            {"notPermitted", EPERM, u"Přístup byl odepřen."},
            {"notFound", ENOENT, u"Soubor nebo složka neexistuje."},
            {"noSpace", ENOSPC, u"Na disku není dost místa."},
            {"busy", ETXTBSY, u"Soubor právě používá jiný program."},
            {"readOnly", EROFS, u"Disk nebo soubor je jen pro čtení."},
            {"tooLong", ENAMETOOLONG, u"Cesta je příliš dlouhá."},
            {"notAFolder", ENOTDIR, u"Část cesty není složka."},
            {"other", EIO, u"Systém hlásí: "}};
#endif
}

// A suite apart from Notice because its rows are error codes; each row gives one test, which goes
// through the locales itself.
class Reason : public ::testing::TestWithParam<ReasonCase> {};

// Czech whatever the locale the program runs in; the code follows as the detail.
TEST_P(Reason, CzechSentenceAndTheCodeAsADetail) {
    const ReasonCase& c = GetParam();
    // The number is made into UTF-16 here, since reasonText answers in it and the ending is
    // compared below.
    const std::u16string code = platform::fromUtf8Lossy(std::to_string(c.code));
#ifdef _WIN32
    // The null makes one round that leaves the locale as it is.
    const char* locales[] = {nullptr};
#else
    // The same sentence is expected under both, so a message taken from the C library for a code
    // that has a Czech sentence would show in the first round.
    const char* locales[] = {"C", "cs_CZ.UTF-8"};
#endif
    for (const char* locale : locales) {
        // setlocale returns null where the machine does not have the locale, and that round is
        // left out instead of failing. "C" exists everywhere, so at least one round is run.
        if (locale && !std::setlocale(LC_ALL, locale)) continue;
        const std::u16string reason = platform::reasonText(c.code);
        SCOPED_TRACE(platform::toUtf8Lossy(reason));
        EXPECT_EQ(reason.rfind(c.begins, 0), 0u);
        // For code 13 the text must end in " (kód 13)." with the full stop after the bracket; the
        // next check sees that there is none before it.
        EXPECT_TRUE(reason.ends_with(u" (kód " + code + u")."));
        EXPECT_EQ(reason.find(u". ("), std::u16string::npos) << "a full stop before the code";
        // The same in the notice: after what could not be done and the path.
        const Lines lines =
            restore::notStartedLines(kBackup, platform::OsError(c.code, u"Soubor nelze zapsat:", kLog)
                                                  .lines());
        // The OsError above is given no reason of its own, unlike those in allNotices, so it has
        // to find the sentence from the code. The fifth line must equal reasonText's answer
        // exactly. at() throws if the notice is shorter, where an index in brackets would read
        // past the end.
        EXPECT_EQ(lines.at(4), reason);
    }
#ifndef _WIN32
    // The locale belongs to the whole process, so without this the tests that run afterwards would
    // get the Czech one.
    std::setlocale(LC_ALL, "C");
#endif
}

INSTANTIATE_TEST_SUITE_P(Codes, Reason, ::testing::ValuesIn(reasonCases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
