// What tells a damaged backup without Firebird: each line gbak writes as what it says, a whole
// restore's words table by table, the backup's own bytes, and what isql counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/records/Verifications.h"
#include "restore/verdict/BackupScan.h"
#include "restore/verdict/GbakLines.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/verdict/TableReport.h"

namespace {

using restore::BackupFlaw;
using restore::GbakLine;
using restore::TableReport;
using State = restore::TableReport::State;

// Lines as Firebird 3's and 4's gbak wrote them here, restoring good and damaged backups.
TEST(GbakLines, EveryLineIsWhatItSays) {
    // The prefix alone decides nothing: "gbak: ERROR:" opens samples of Damage, IndexTrouble,
    // Offline and Error alike, so the words after it must be read. A new wording belongs here
    // beside its kind, with its tabs and leading blanks exactly as gbak prints them.
    const struct {
        const char* line;
        GbakLine kind;
    } cases[] = {
        {"gbak:opened file /zalohy/Firma.gbk", GbakLine::Progress},
        {"gbak:transportable backup -- data in XDR format", GbakLine::Progress},
        {"gbak:\t\tbackup file is compressed", GbakLine::Progress},
        {"gbak:backup version is 10", GbakLine::Progress},
        {"gbak:created database /data/Firma/talux.gdb, page_size 8192 bytes", GbakLine::Progress},
        {"gbak:restoring domain RDB$1", GbakLine::Progress},
        {"gbak:    restoring column NAZEV", GbakLine::Progress},
        {"gbak:restoring data for table FIRMA", GbakLine::Progress},
        {"gbak:   10000 records restored", GbakLine::Progress},
        {"gbak:    activating and creating deferred index RDB$PRIMARY1", GbakLine::Progress},
        {"gbak:adjusting the ONLINE and FORCED WRITES flags", GbakLine::Progress},
        {"gbak:use up to 4 parallel workers", GbakLine::Progress},
        {"gbak:finishing, closing, and going home", GbakLine::Closing},
        {"", GbakLine::Blank},
        {"   ", GbakLine::Blank},
        // Damage gbak reads past, with or without an error.
        {"gbak:do not recognize table attribute 0 -- continuing", GbakLine::Damage},
        {"gbak:do not recognize trigger type attribute 51 -- continuing", GbakLine::Damage},
        {"gbak:adjusting an invalid decompression length from 17 to 2", GbakLine::Damage},
        {"gbak:adjusting an invalid decompression length from -127 to -52", GbakLine::Damage},
        {"gbak: ERROR:warning -- record could not be restored", GbakLine::Damage},
        {"gbak: ERROR:validation error for column \"FIRMA\".\"ID\", value \"*** null ***\"",
         GbakLine::Damage},
        {"gbak: ERROR:expected record length", GbakLine::Damage},
        {"gbak: ERROR:Expected XDR record length", GbakLine::Damage},
        {"gbak: ERROR:string truncated", GbakLine::Damage},
        {"gbak:skipped 12 bytes after reading a bad attribute 99", GbakLine::Damage},
        {"gbak:error accessing BLOB column POZNAMKA -- continuing", GbakLine::Damage},
        {"Done with volume #1, \"/zalohy/Firma.gbk\"\tPress return to reopen that file, or type a new",
         GbakLine::Damage},
        {"ERROR: Backup incomplete", GbakLine::Damage},
        {"gbak: ERROR:unexpected end of file on backup file", GbakLine::Damage},
        // An index it could not activate: the data came back.
        {"gbak:cannot commit index FIRMA_KLIC", GbakLine::IndexTrouble},
        {"gbak: ERROR:attempt to store duplicate value (visible to active transactions) in unique "
         "index \"FIRMA_KLIC\"",
         GbakLine::IndexTrouble},
        {"gbak: ERROR:    Problematic key value is (<expression> = 0)", GbakLine::IndexTrouble},
        {"gbak:Database is not online due to failure to activate one or more indices.",
         GbakLine::Offline},
        {"gbak:Run gfix -online to bring database online without active indices.", GbakLine::Offline},
        // Firebird 4 says the same as errors.
        {"gbak: ERROR:Database is not online due to failure to activate one or more indices.",
         GbakLine::Offline},
        {"gbak: ERROR:    Run gfix -online to bring database online without active indices.",
         GbakLine::Offline},
        {"\tname followed by return to open a different file.  Name: ", GbakLine::Prompt},
        {"gbak: ERROR:Invalid metadata detected. Use -FIX_FSS_METADATA option.", GbakLine::Error},
        {"gbak:Exiting before completion due to errors", GbakLine::Error},
        {"gbak: ERROR:database format 8 is too old to restore to", GbakLine::Error},
        // Words nobody here has read.
        {"gbak:something Firebird 6 may say", GbakLine::Unknown},
        {"gbak: WARNING:text nobody here knows", GbakLine::Unknown},
        {"Segmentation fault", GbakLine::Unknown},
    };
    // EXPECT, not ASSERT, so one misjudged line does not hide the others; the line itself is
    // printed because the loop gives no other clue which case failed.
    for (const auto& c : cases) EXPECT_EQ(restore::classifyGbakLine(c.line), c.kind) << c.line;
}

// Plays a whole run of gbak into a fresh GbakOutput, one line at a time and in the given order.
// The order matters: damage and record counts carry no table name, so they belong to the table
// whose data was announced last.
restore::GbakOutput heard(const std::vector<std::string>& lines) {
    restore::GbakOutput output;
    for (const std::string& line : lines) output.line(line, 0);
    return output;
}

// The tables are made in the order FIRMA, OSOBY, PRAZDNA, while the tests below send OSOBY's data
// before FIRMA's and none for PRAZDNA. That keeps the order of making apart from the order of
// data, and leaves one table that is known only from its making.
const std::vector<std::string> kTablesMade = {
    "gbak:restoring table FIRMA", "gbak:    restoring column ID", "gbak:restoring table OSOBY",
    "gbak:restoring table PRAZDNA", "gbak:committing metadata"};

// Each table's data as gbak's words tell it: the records it said, whether damage came while it
// read them, whether it went on past them; and what it made without data.
TEST(GbakOutput, TellsEachTablesDataAndItsDamage) {
    std::vector<std::string> whole = kTablesMade;
    // gbak's counts are running totals, and the last one may be repeated: 10000, 50000, 50000
    // means 50000 records, not their sum of 110000.
    for (const char* line :
         {"gbak:restoring data for table OSOBY", "gbak:   10000 records restored",
          "gbak:   50000 records restored", "gbak:   50000 records restored",
          "gbak:    restoring index RDB$PRIMARY1", "gbak:restoring data for table FIRMA",
          "gbak:   200000 records restored", "gbak:    restoring privilege for user SYSDBA",
          "gbak:creating indexes", "gbak:finishing, closing, and going home"}) {
        whole.emplace_back(line);
    }
    const restore::GbakOutput good = heard(whole);
    // ASSERT, because the lines below index into the vector and would read past its end if a table
    // were missing. PRAZDNA is not among the two: it had no data line.
    ASSERT_EQ(good.tableWords().size(), 2u);
    // After the name and the records come two flags: damage heard while the data was read, and
    // gbak having gone on past it. OSOBY is passed once FIRMA's data has begun.
    EXPECT_EQ(good.tableWords()[0], (restore::TableWords{"OSOBY", 50000, false, true}));
    EXPECT_EQ(good.tableWords()[1], (restore::TableWords{"FIRMA", 200000, false, true}));
    // Kept in the order of making, and with PRAZDNA in it; this list is how a table without any
    // data can still be reported.
    EXPECT_EQ(good.tablesMade(), (std::vector<std::string>{"FIRMA", "OSOBY", "PRAZDNA"}));
    EXPECT_TRUE(good.dataEnded());
    EXPECT_EQ(good.damageCount(), 0u);
    // Guards the sample as well: an ordinary line that fell to Unknown would show here, though the
    // tables' own figures were still right.
    EXPECT_EQ(good.unknownCount(), 0u);

    // Damage in the middle of FIRMA's data, its counter starting again after it; then the backup
    // ends in the middle of it.
    std::vector<std::string> damaged = kTablesMade;
    // The last two lines are a single question of gbak's broken in two. The first half counts as
    // damage, as the backup ended too early; the second is a Prompt and adds nothing.
    for (const char* line :
         {"gbak:restoring data for table OSOBY", "gbak:   50000 records restored",
          "gbak:restoring data for table FIRMA", "gbak:   30000 records restored",
          "gbak:do not recognize table attribute 0 -- continuing",
          "gbak:do not recognize table attribute 0 -- continuing",
          "gbak:adjusting an invalid decompression length from 17 to 2",
          "gbak:   10000 records restored", "gbak:something nobody knows",
          "Done with volume #1, \"x.gbk\"\tPress return to reopen that file, or type a new",
          "\tname followed by return to open a different file.  Name: "}) {
        damaged.emplace_back(line);
    }
    const restore::GbakOutput cut = heard(damaged);
    ASSERT_EQ(cut.tableWords().size(), 2u);
    EXPECT_EQ(cut.tableWords()[0], (restore::TableWords{"OSOBY", 50000, false, true}));
    // The last count heard stands: 10000, neither the 30000 said before the damage nor the sum of
    // both. This is why the records counted in the database are needed beside gbak's words.
    EXPECT_EQ(cut.tableWords()[1], (restore::TableWords{"FIRMA", 10000, true, false}));
    EXPECT_FALSE(cut.dataEnded());
    // Two equal attribute lines, one decompression length and the "Done with volume" line make 4.
    // The list below holds 3, since equal lines share one entry with its number of times.
    EXPECT_EQ(cut.damageCount(), 4u);
    ASSERT_EQ(cut.damageLines().size(), 3u);
    EXPECT_EQ(cut.damageLines()[0].line, "gbak:do not recognize table attribute 0 -- continuing");
    EXPECT_EQ(cut.damageLines()[0].times, 2u);
    // The unknown line came in the middle of FIRMA's data, yet it is kept apart and does not raise
    // the damage count.
    EXPECT_EQ(cut.unknownCount(), 1u);
    EXPECT_EQ(cut.unknownLines()[0].line, "gbak:something nobody knows");
}

TEST(GbakOutput, KeepsAFewDifferentLinesAndCountsThemAll) {
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) {
        // The remainder by 12 gives 12 different lines among the 50, each heard four or five
        // times. The test needs kLinesKept to be at most 12; with a higher limit there would be
        // too few different lines to fill the list.
        lines.push_back("gbak:do not recognize table attribute " + std::to_string(i % 12) +
                        " -- continuing");
    }
    const restore::GbakOutput output = heard(lines);
    EXPECT_EQ(output.damageCount(), 50u);
    EXPECT_EQ(output.damageLines().size(), restore::GbakOutput::kLinesKept);
}

// The offline words arrive after the closing line and with an ERROR prefix. Taken as plain errors
// they would turn a finished restore with one inactive index into a failed one.
TEST(GbakEnding, Firebird4sOfflineWordsAreNoErrorOfItsOwn) {
    restore::GbakEnding ending;
    for (const char* line :
         {"gbak:cannot commit index FIRMA_KLIC",
          "gbak: ERROR:attempt to store duplicate value (visible to active transactions) in "
          "unique index \"FIRMA_KLIC\"",
          "gbak:finishing, closing, and going home",
          "gbak: ERROR:Database is not online due to failure to activate one or more indices.",
          "gbak: ERROR:    Run gfix -online to bring database online without active indices."}) {
        ending.line(line);
    }
    EXPECT_EQ(ending.end(), restore::GbakEnd::FinishedOffline);
}

std::string backupStart(unsigned char format = 10) {
    // A backup's first record as gbak 3 writes it: its format, its attributes, when it was made.
    std::string start("\0\2\4", 3);
    start.push_back(static_cast<char>(format));
    // The length is given because the bytes hold zeros: built from the bare literal, the string
    // would end at the first of them. The text appended next has no zero inside, so its closing
    // zero is pushed on its own.
    start += std::string("\0\0\0\4\4\1\0\0\0\5\4\1\0\0\0\6\4\0\0\4\0\10\4\1\0\0\0", 27);
    start += "\7\7src.fdb\1\30Sat Jan  2 04:01:22 2027";
    start.push_back('\0');
    return start;
}

// Repeatable filler: the same seed gives the same bytes, so a failure can be run again. The
// remainder is 0 to 254 and the added 1 makes it 1 to 255, so the only runs of zeros in a test
// file are those a case puts there.
std::string someBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(1 + (seed >> 16) % 255);  // never a zero
    }
    return bytes;
}

// Feeds the file in pieces of the given size, the last one shorter where it does not divide
// evenly, since substr stops at the end. The piece must be above zero, or the loop would not move
// on. The verdict is asked for only after the last piece.
std::optional<BackupFlaw> scanned(const std::string& file, std::size_t piece) {
    restore::BackupScan scan;
    for (std::size_t at = 0; at < file.size(); at += piece) {
        scan.feed(std::string_view(file).substr(at, piece));
    }
    return scan.finish();
}

// The backup's own bytes: holes of zeros longer than gbak ever writes, a second backup inside it,
// found wherever the pieces it is read in happen to end.
TEST(BackupScan, FindsHolesAndASecondBackupWhateverThePieces) {
    const std::string body = someBytes(400000, 7);
    // The start is 67 bytes, so this file has 67 + 400000 + 401 = 400468. In the joined case the
    // second backup must be found at exactly that offset, although the padding's zeros run
    // straight into the zero that begins it.
    const std::string good = backupStart() + body + std::string(401, '\0');
    const struct {
        const char* name;
        std::string file;
        // A flaw's offset is counted from the start of the whole file, not of a piece. The limit
        // is exact: 65535 zeros pass and 65536 are a flaw, but a run that reaches the end of the
        // file is taken for padding, even at 1 MiB.
        std::optional<BackupFlaw> flaw;
    } cases[] = {
        {"good, its last block padded", good, std::nullopt},
        {"a blob's longest zeros", backupStart() + body.substr(0, 1000) + std::string(65535, '\0') +
                                       body.substr(1000),
         std::nullopt},
        {"64 KiB zeroed", backupStart() + body.substr(0, 1000) + std::string(65536, '\0') +
                              body.substr(1000),
         BackupFlaw{BackupFlaw::Kind::ZeroRun, backupStart().size() + 1000, 65536}},
        {"4 MiB zeroed", backupStart() + body.substr(0, 5) + std::string(4 << 20, '\0') + body,
         BackupFlaw{BackupFlaw::Kind::ZeroRun, backupStart().size() + 5, 4u << 20}},
        {"zeros to the end", backupStart() + body + std::string(1 << 20, '\0'), std::nullopt},
        {"two joined", good + good, BackupFlaw{BackupFlaw::Kind::SecondBackup, good.size(), 0}},
        {"half of one before another", good.substr(0, 200000) + good,
         BackupFlaw{BackupFlaw::Kind::SecondBackup, 200000, 0}},
        {"a start without its time", backupStart().substr(0, 30) + body, std::nullopt},
    };
    for (const auto& c : cases) {
        // With 1 MiB most of the files fit in one piece; with 4096 and 777 the 64 KiB hole is
        // spread over many, so its length has to be carried from one feed to the next.
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{777}}) {
            EXPECT_EQ(scanned(c.file, piece), c.flaw) << c.name << ", pieces of " << piece;
        }
    }
}

// What isql prints for the count script (set list on), and what it means.
TEST(DatabaseCounts, ReadFromWhatIsqlPrinted) {
    // The second name holds a quote, a blank and a two-byte UTF-8 letter: the value is all that
    // follows the blanks after the label, not just its next word. The -1 is a table that could not
    // be read.
    const std::string printed =
        "\nOBNOVA_TABULKA                  FIRMA\nOBNOVA_ZAZNAMU                  198628\n\n"
        "OBNOVA_TABULKA                  Ta\"b \xC5\xBE\nOBNOVA_ZAZNAMU                  1\n\n"
        "OBNOVA_TABULKA                  POSKOZENA\nOBNOVA_ZAZNAMU                  -1\n\n\n"
        "OBNOVA_NEAKTIVNI                FIRMA_NAZEV\n\n";
    const auto counts = restore::parseCounts(printed);
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->tables, (std::vector<restore::DatabaseCounts::Table>{
                                  {"FIRMA", 198628}, {"Ta\"b \xC5\xBE", 1}, {"POSKOZENA", -1}}));
    EXPECT_EQ(counts->inactiveIndexes, std::vector<std::string>{"FIRMA_NAZEV"});
    // An error text must give nullopt and not an empty set of counts: reportTables then knows that
    // nothing was counted, instead of finding every table missing.
    EXPECT_FALSE(restore::parseCounts("Statement failed, SQLSTATE = 08001\n").has_value());
    EXPECT_FALSE(restore::parseCounts("").has_value());
}

// Table by table, what came back against what gbak said: whole only where it read the data to
// its end without a word of damage and the database holds what it said.
TEST(TableReport, EachTableAsItCameBack) {
    std::vector<std::string> lines = kTablesMade;
    for (const char* line :
         {"gbak:restoring data for table OSOBY", "gbak:   50000 records restored",
          "gbak:restoring data for table FIRMA",
          "gbak:do not recognize table attribute 0 -- continuing",
          "gbak:   82189 records restored"}) {
        lines.emplace_back(line);
    }
    const restore::GbakOutput words = heard(lines);
    const restore::DatabaseCounts counts{
        {{"FIRMA", 132327}, {"OSOBY", 50000}, {"PRAZDNA", 0}}, {}};
    // FIRMA is Partly though the database holds more than gbak said, 132327 against 82189: its
    // counter had started again. PRAZDNA is NotReached because no line shows gbak past the data.
    // The order is that of the data, then the rest by name, whatever the order in the counts.
    EXPECT_EQ(restore::reportTables(words, counts),
              (std::vector<TableReport>{{"OSOBY", State::Whole, 50000, 50000},
                                        {"FIRMA", State::Partly, 132327, 82189},
                                        {"PRAZDNA", State::NotReached, 0, 0}}));
    // Without counts nothing is vouched for; gbak past every table's data: an empty one is empty.
    lines.emplace_back("gbak:creating indexes");
    const restore::GbakOutput ended = heard(lines);
    // With no counts the records are gbak's own figures. Damage outweighs the missing count, so
    // FIRMA stays Partly, and PRAZDNA needs no count to be Empty once the data has ended.
    EXPECT_EQ(restore::reportTables(ended, std::nullopt),
              (std::vector<TableReport>{{"OSOBY", State::Uncounted, 50000, 50000},
                                        {"FIRMA", State::Partly, 82189, 82189},
                                        {"PRAZDNA", State::Empty, 0, 0}}));
    // One the database holds fewer records of than gbak said, one it could not count.
    const restore::DatabaseCounts fewer{{{"FIRMA", 82189}, {"OSOBY", 49999}, {"PRAZDNA", -1}}, {}};
    std::vector<TableReport> report = restore::reportTables(ended, fewer);
    // Entry 0 is OSOBY, first by data though second in the counts: 49999 against 50000, so a
    // single missing record is enough.
    EXPECT_EQ(report[0].state, State::Partly);
    // A count of -1 makes even a table without data Uncounted; compare Empty above, where there
    // were no counts at all.
    EXPECT_EQ(report[2].state, State::Uncounted);
    EXPECT_FALSE(restore::everyTableWhole(report));
    // Here FIRMA's count equals what gbak said, 82189, so only the damage heard can keep it from
    // being Whole.
    const restore::DatabaseCounts right{{{"FIRMA", 82189}, {"OSOBY", 50000}, {"PRAZDNA", 0}}, {}};
    report = restore::reportTables(ended, right);
    EXPECT_EQ(report[0].state, State::Whole);
    EXPECT_EQ(report[1].state, State::Partly);  // damage came while gbak read it
    restore::doubtEveryWhole(report);
    EXPECT_EQ(report[0].state, State::Doubtful);
}

TEST(TableReport, IndexesInactiveInTheBackupAreThoseGbakDidNotFail) {
    const restore::GbakOutput words =
        heard({"gbak:    activating and creating deferred index FIRMA_KLIC",
               "gbak:cannot commit index FIRMA_KLIC"});
    // Both indexes are inactive in the database, but gbak reported failing on FIRMA_KLIC; taking
    // that one away leaves FIRMA_NAZEV as inactive before the backup was made.
    const restore::DatabaseCounts counts{{{"FIRMA", 2}}, {"FIRMA_KLIC", "FIRMA_NAZEV"}};
    EXPECT_EQ(restore::inactiveInTheBackup(words, counts), std::vector<std::string>{"FIRMA_NAZEV"});
}

TEST(Verifications, ARestorableVerdictIsRememberedAsSuch) {
    // Filled by position: the first false is whole, the closing true is restorable, and nullopt
    // stands for phase times that were not measured.
    restore::VerifyRecord record{u"/zalohy/Index.gbk", {{1, 2}, 3, 4, 5}, false, 1767322800, 1200,
                                 4096,                 std::nullopt,      true};
    EXPECT_EQ(restore::verifyRecordOf(restore::verifyRecordEntry(record)), record);
    record.restorable = false;
    EXPECT_EQ(restore::verifyRecordOf(restore::verifyRecordEntry(record)), record);
    record.whole = true;
    // Whole is set while restorable is still false, and the record read back says true: a whole
    // backup is restorable by definition. It therefore differs from what was written, so only that
    // field is compared here, not the whole record.
    const auto whole = restore::verifyRecordOf(restore::verifyRecordEntry(record));
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->restorable);
}

}  // namespace
