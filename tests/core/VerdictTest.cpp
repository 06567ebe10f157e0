// The pure decisions of the verdict, each a table of cases, no Firebird needed: what gbak's
// status, its words and the restored file together decide; what a header page says; what gbak's
// last words say of its end; which old-text switch its words name.
#include <gtest/gtest.h>

#include <string>

#include "restore/verdict/DatabaseHeader.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/verdict/RestoreVerdict.h"

namespace {

using restore::DatabaseHeader;
using restore::GbakEnd;
using restore::RestoreSigns;
using restore::Verdict;

// A good restore needs gbak's status, its words and the file's header to agree. Status 0 wants the
// closing words and an online database; status 2 wants the words about the indexes and a database
// that is offline. Any other pairing is refused, with a verdict that tells which sign was against
// it.
TEST(Verdict, NoOneSignDecides) {
    const DatabaseHeader online{8192, 12, true};
    const DatabaseHeader offline{8192, 12, false};
    // The signs stand in this order: whether gbak started, its exit status, how its words ended,
    // whether the file is there, its header if it has one, the system's error on reading it, and
    // damage, which counts as none when left out.
    const struct {
        const char* name;
        RestoreSigns signs;
        Verdict verdict;
    } cases[] = {
        {"notStarted", {false, -1, GbakEnd::Unsaid, false, std::nullopt, 0}, Verdict::GbakFailed},
        {"failed", {true, 1, GbakEnd::Failed, true, online, 0}, Verdict::GbakFailed},
        {"killed", {true, 137, GbakEnd::Unsaid, true, online, 0}, Verdict::GbakFailed},
        {"zeroButItsWordsFailed", {true, 0, GbakEnd::Failed, true, online, 0}, Verdict::WordsSayFailed},
        {"zeroWithoutItsClosingWords", {true, 0, GbakEnd::Unsaid, true, online, 0}, Verdict::WordsUnsaid},
        {"zeroWithNoFile", {true, 0, GbakEnd::Finished, false, std::nullopt, 0}, Verdict::NoDatabase},
        {"zeroWithAFileThatIsNoDatabase", {true, 0, GbakEnd::Finished, true, std::nullopt, 0},
         Verdict::NoDatabase},
        {"zeroWithAFileThatCannotBeRead", {true, 0, GbakEnd::Finished, true, std::nullopt, 13},
         Verdict::Unreadable},
        {"good", {true, 0, GbakEnd::Finished, true, online, 0}, Verdict::Good},
        {"zeroButShutDown", {true, 0, GbakEnd::Finished, true, offline, 0}, Verdict::Disagree},
        {"indexesNotActivated", {true, 2, GbakEnd::FinishedOffline, true, offline, 0},
         Verdict::GoodOffline},
        {"twoWithoutItsWordsOfIt", {true, 2, GbakEnd::Finished, true, offline, 0}, Verdict::Disagree},
        {"twoButItsWordsFailed", {true, 2, GbakEnd::Failed, true, offline, 0}, Verdict::WordsSayFailed},
        // Damage in its words or in the backup: whatever the rest says.
        {"zeroButDamaged", {true, 0, GbakEnd::Finished, true, online, 0, true}, Verdict::Damaged},
        {"offlineAndDamaged", {true, 2, GbakEnd::FinishedOffline, true, offline, 0, true},
         Verdict::Damaged},
        {"failedAndDamaged", {true, 1, GbakEnd::Failed, true, offline, 0, true}, Verdict::GbakFailed},
    };
    for (const auto& c : cases) {
        // The rows also fix which sign goes first. Status 1 with damage is GbakFailed, but status
        // 0 or 2 with damage is Damaged, even where the other signs are good.
        EXPECT_EQ(restore::judgeRestore(c.signs), c.verdict) << c.name;
        // Just two verdicts let the restored file take the old one's place, so a new verdict
        // replaces nothing until this line is changed too.
        EXPECT_EQ(restore::replaces(c.verdict), c.verdict == Verdict::Good || c.verdict == Verdict::GoodOffline)
            << c.name;
    }
}

// A header page as Firebird writes it: its type, its page size, its on-disk structure (Firebird's
// own mark on it), its flags.
std::string headerPage(unsigned type, unsigned pageSize, unsigned structure, unsigned flags) {
    // 64 zero bytes with four fields filled in, which is enough for the parser to accept the page.
    // The numbers of two bytes are written low byte first: page size 8192 is 0x2000, so byte 16
    // gets 0x00 and byte 17 gets 0x20.
    std::string bytes(64, '\0');
    bytes[0] = static_cast<char>(type);
    bytes[16] = static_cast<char>(pageSize & 0xff);
    bytes[17] = static_cast<char>(pageSize >> 8);
    // 0x800c is stored as 0x0c and then 0x80; the 0x80 is the high byte with Firebird's mark, and
    // the 0x0c is structure 12.
    bytes[18] = static_cast<char>(structure & 0xff);
    bytes[19] = static_cast<char>(structure >> 8);
    bytes[42] = static_cast<char>(flags & 0xff);
    bytes[43] = static_cast<char>(flags >> 8);
    return bytes;
}

// The refused pages of full length differ from the first row in one field each, so each shows that
// its field is checked. Either flag, 0x1000 or 0x80, means shut down, and so do both together as
// 0x1080; 0x0001 leaves the database online. The short page is built with its length given, since
// a plain literal would end at its first zero.
TEST(DatabaseHeader, IsADatabaseOnlyWhereEveryFieldIsOne) {
    const struct {
        const char* name;
        std::string bytes;
        bool database;
        bool online;
    } cases[] = {
        {"firebird3", headerPage(1, 8192, 0x800c, 0), true, true},
        {"firebird4", headerPage(1, 16384, 0x800d, 0), true, true},
        {"shutDownFull", headerPage(1, 8192, 0x800c, 0x1000), true, false},
        {"shutDownMulti", headerPage(1, 8192, 0x800c, 0x80), true, false},
        {"shutDownSingle", headerPage(1, 4096, 0x800c, 0x1080), true, false},
        {"otherFlags", headerPage(1, 8192, 0x800c, 0x0001), true, true},
        {"anotherPage", headerPage(5, 8192, 0x800c, 0), false, false},
        {"pageSizeNoPower", headerPage(1, 3000, 0x800c, 0), false, false},
        {"pageSizeTooSmall", headerPage(1, 512, 0x800c, 0), false, false},
        {"structureUnknown", headerPage(1, 8192, 0x8020, 0), false, false},
        {"empty", std::string(), false, false},
        {"tooShort", std::string("\x01\0\0", 3), false, false},
    };
    for (const auto& c : cases) {
        const auto header = restore::parseDatabaseHeader(c.bytes);
        EXPECT_EQ(header.has_value(), c.database) << c.name;
        // The check above does not stop the test, so a page refused by mistake must not be read
        // here. For pages rightly refused the online column is not looked at.
        if (header) {
            EXPECT_EQ(header->online, c.online) << c.name;
        }
    }
}

// gbak's end as its words tell it, over the whole of them.
TEST(GbakEnding, HeardOverEveryLine) {
    // An error line outweighs the closing words after it, with one exception: when gbak says that
    // the database is not online because of its indexes, the end is FinishedOffline. A prompt for
    // another volume counts as a failure although the closing words follow. Silence and a text cut
    // short are Unsaid, not Failed.
    const struct {
        const char* name;
        std::vector<const char*> lines;
        GbakEnd end;
    } cases[] = {
        {"finished", {"gbak:restoring data for table FIRMA", "gbak:finishing, closing, and going home"},
         GbakEnd::Finished},
        {"nothingSaid", {}, GbakEnd::Unsaid},
        {"cutShort", {"gbak:restoring data for table FIRMA"}, GbakEnd::Unsaid},
        {"error", {"gbak: ERROR:unexpected end of file", "gbak:Exiting before completion due to errors"},
         GbakEnd::Failed},
        {"errorThenClosing", {"gbak: ERROR:something", "gbak:finishing, closing, and going home"},
         GbakEnd::Failed},
        {"indexesFailed",
         {"gbak: ERROR:attempt to store duplicate value", "gbak:finishing, closing, and going home",
          "gbak:Database is not online due to failure to activate one or more indices."},
         GbakEnd::FinishedOffline},
        {"volumePrompt", {"gbak: Done with volume #1, \"x.gbk\"", "gbak:finishing, closing, and going home"},
         GbakEnd::Failed},
    };
    for (const auto& c : cases) {
        // A new one for each case, because it gathers what it hears from line to line and an
        // earlier error would colour the next case.
        restore::GbakEnding ending;
        for (const char* line : c.lines) ending.line(line);
        EXPECT_EQ(ending.end(), c.end) << c.name;
    }
}

// The flags are metadata, then data. "Malformed string" alone sets neither, because it does not
// name a switch. The name is found in any line of a longer text, and in capitals, as gbak writes
// it here.
TEST(OldText, EachSwitchOnlyWhereGbakNamesIt) {
    const struct {
        std::u16string said;
        restore::OldTextFix fix;
    } cases[] = {
        {u"gbak: ERROR:Malformed string\ngbak: ERROR:Invalid data detected. Use -FIX_FSS_DATA option.",
         {false, true}},
        {u"gbak: ERROR:Invalid metadata detected. Use -FIX_FSS_METADATA option.", {true, false}},
        {u"gbak: ERROR:Malformed string", {false, false}},
        {u"gbak:finishing, closing, and going home", {false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(restore::oldTextNamed(c.said), c.fix);
}

}  // namespace
