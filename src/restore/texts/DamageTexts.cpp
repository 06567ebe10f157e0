/*
 * Turns what is known about a backup that did not come back whole into Czech lines for the
 * operator. Small builders word a single finding (gbak's messages, a flaw in the bytes, a backup
 * changed while it was read, the tables), and the larger reports take such lines ready-made as
 * `why` and put them in order: what happened, why, what came back, where things lie, what to do.
 * No state is kept between calls. In the notices an empty path or table list leaves out the
 * passage that would need it.
 */
#include "restore/texts/DamageTexts.h"

#include <algorithm>

#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/texts/TextParts.h"

namespace restore {

using namespace text_parts;

namespace {

// `lines` holds different messages with their repeat counts, while `count` is a total of messages,
// so the remainder is worked out from the sum of `times`, not from the number of lines. With
// messages that came 13 times and once and a count of 20, `told` is 14 and the last line speaks of
// 6 more.
Lines shownLines(const std::vector<GbakOutput::Said>& lines, std::size_t count) {
    Lines shown;
    std::size_t told = 0;
    for (const GbakOutput::Said& said : lines) {
        // gbak's bytes are decoded before the repeat count is added, since that suffix is already
        // UTF-16.
        std::u16string line = platform::decodeToolOutput(said.line);
        if (said.times > 1) line += u" (" + withThousands(said.times) + u"krát)";
        shown.push_back(std::move(line));
        told += said.times;
    }
    // Both numbers are unsigned: without this test a count below `told` would wrap to a huge
    // remainder, and an equal one would announce zero more.
    if (count > told) {
        shown.push_back(u"… a " +
                        counted(count - told, u"další hlášení", u"další hlášení", u"dalších hlášení") +
                        u".");
    }
    return shown;
}

std::u16string tableName(const std::string& name) { return platform::fromUtf8Lossy(name); }

// One sentence a table, its ending chosen by `state`. `records` is the count shown; gbak's own
// figure `said` is added just where it tells something more.
std::u16string tableLine(const TableReport& table) {
    const std::u16string name = u"Tabulka " + tableName(table.name) + u": ";
    const std::u16string records = counted(table.records, u"záznam", u"záznamy", u"záznamů");
    switch (table.state) {
        case TableReport::State::Whole:
            return name + u"celá, " + records + u".";
        case TableReport::State::Partly:
            // gbak's figure is quoted when it differs from the count and is not zero. With 900
            // records and 1000 said, both appear; with 900 and 900, or 900 and 0, the shorter
            // sentence below is used.
            if (table.said != table.records && table.said != 0) {
                return name + u"jen část, " + records + u" (program gbak hlásil " +
                       withThousands(table.said) + u").";
            }
            return name + u"jen část, " + records + u".";
        case TableReport::State::NotReached:
            return name + u"neobnovena: program gbak k jejím datům nedošel.";
        case TableReport::State::Empty:
            return name + u"bez dat (v záloze byla prázdná).";
        case TableReport::State::Doubtful:
            return name + records + u" (zda je celá, nelze říct).";
        // There is no count to show, so `records` is left out and gbak's figure stands alone, even
        // when it is zero.
        case TableReport::State::Uncounted:
            return name + u"záznamy nelze spočítat (program gbak hlásil " +
                   withThousands(table.said) + u").";
    }
    // Reached only if `state` holds a value outside the cases above; the table's name alone is
    // then returned, so every path ends with a value.
    return name;
}

}  // namespace

// The heading is added whatever the list holds: with no lines and a zero count it would stand
// alone, so call this when there is something to report.
Lines damageWordsLines(const std::vector<GbakOutput::Said>& lines, std::size_t count) {
    return Lines{u"Program gbak při obnově hlásil poškozená data zálohy:"} +
           shownLines(lines, count);
}

Lines unknownWordsLines(const std::vector<GbakOutput::Said>& lines, std::size_t count) {
    // A word nobody here has read may report damage: the restore is not taken for whole.
    return Lines{u"Program gbak uvedl hlášení, které program nezná:"} + shownLines(lines, count) +
           Lines{u"Dokud hlášení neposoudí správce databáze, nelze obnovu považovat za celou."};
}

// Every kind other than SecondBackup gets the text about a run of zeros, so a new kind needs a
// branch of its own. `length` is read for the zeros alone; for a second backup the offset `at` is
// enough.
Lines backupFlawLines(const BackupFlaw& flaw) {
    if (flaw.kind == BackupFlaw::Kind::SecondBackup) {
        return {u"Soubor zálohy je poškozený: asi " + preciseSizeText(flaw.at) +
                u" od jeho začátku začíná další záloha (soubor nejspíš vznikl spojením dvou "
                u"souborů). Program gbak obnovil jen tu první a zbytek souboru nepřečetl."};
    }
    return {u"Soubor zálohy je poškozený: asi " + preciseSizeText(flaw.at) +
            u" od jeho začátku obsahuje " + preciseSizeText(flaw.length) +
            u" samých nul, jaké program gbak nikdy nezapisuje (nejspíš vada disku nebo neúplná "
            u"kopie). Program gbak je přečetl bez hlášení a data v tom místě vynechal."};
}

// split divides `why` into a cause and a step. The step is dropped here, as notWholeLines and
// notWholeVerifyLines, which take lines like these as `why`, end with a step of their own.
Lines backupReadFailedLines(std::uint64_t at, const std::u16string& why) {
    const ReasonParts reason = split(why);
    return {u"Soubor zálohy nelze přečíst celý (asi " + preciseSizeText(at) + u" od začátku):",
            reason.cause};
}

Lines backupWrittenLines() {
    return {
        u"Do souboru zálohy během obnovy někdo zapisoval: obnovená data nemusí odpovídat "
        u"žádné celé záloze."};
}

Lines backupReplacedLines() {
    return {
        u"Soubor zálohy byl během obnovy nahrazen jiným souborem: nelze říct, který z nich "
        u"program gbak četl."};
}

Lines backupReplacedButReadLines(const std::u16string& backup) {
    return {u"Během obnovy byl jiným souborem nahrazen soubor zálohy:", backup,
            u"Obnovila se záloha, která na jeho místě byla při spuštění obnovy."};
}

// Works on pointers, so the reports are neither copied nor reordered for the caller. Once `most`
// lines are filled, the remaining tables are folded into one closing line, which makes at most
// `most` + 1 lines. With 15 tables and a limit of 12, twelve get a line and the last one sums up 3
// tables and their records.
Lines tableLines(const std::vector<TableReport>& tables, std::size_t most) {
    std::vector<const TableReport*> order;
    for (const TableReport& table : tables) order.push_back(&table);
    // A stable partition, not a sort: both groups keep the order they came in. Partly, NotReached,
    // Doubtful and Uncounted move to the front, Whole and Empty to the back, so the limit cuts the
    // uneventful tables first.
    std::stable_partition(order.begin(), order.end(), [](const TableReport* t) {
        return t->state != TableReport::State::Whole && t->state != TableReport::State::Empty;
    });
    Lines lines;
    std::size_t whole = 0;
    std::uint64_t wholeRecords = 0;
    for (const TableReport* table : order) {
        if (lines.size() < most) {
            lines.push_back(tableLine(*table));
        } else {
            // Counts whatever lies past the limit, not just whole tables: with 14 incomplete ones
            // and a limit of 12, two of them end up here.
            ++whole;
            wholeRecords += table->records;
        }
    }
    if (whole > 0) {
        lines.push_back(u"… a " +
                        counted(whole, u"další tabulka", u"další tabulky", u"dalších tabulek") +
                        u" (" + counted(wholeRecords, u"záznam", u"záznamy", u"záznamů") + u").");
    }
    return lines;
}

// The first test that holds decides, so the order is part of the meaning: a cut backup wins over
// both flags, and unknown words win over `damaged`.
std::u16string notWholeCause(GbakFailure failure, bool damaged, bool onlyUnknownWords) {
    // The sentence comes from causeAndStep, which gbakCauseLines uses too, so a cut backup is
    // worded in one place.
    if (failure == GbakFailure::BackupCut) return causeAndStep(failure, true, {}).cause;
    if (onlyUnknownWords) {
        return u"Program gbak při obnově uvedl hlášení, které program nezná, a obnovu proto nelze "
               u"považovat za celou.";
    }
    if (damaged) return u"Soubor zálohy je poškozený: celý se z něj obnovit nedá.";
    return u"Program gbak obnovu nedokončil.";
}

// The cause, the backup and the fate of the database come first, then the evidence, and the
// operator's step is pushed last so that it ends the notice. `reportFile` is used just when
// `keptAt` is set, because it describes the data kept there.
Lines notWholeLines(const std::u16string& backup, const std::u16string& database, bool existed,
                    const std::u16string& cause, const Lines& why,
                    const std::vector<TableReport>& tables, const std::u16string& keptAt,
                    bool keptOnline, const std::u16string& reportFile,
                    const std::u16string& logPath) {
    Lines lines = Lines{u"Obnova se nepodařila", cause, u"Soubor zálohy:", backup} +
                  unchanged(database, existed) + why;
    // Twelve table lines and a summary keep the notice short; keptReportLines lists the tables
    // without a limit.
    if (!tables.empty()) {
        lines = lines + Lines{u"Co se ze zálohy obnovilo:"} + tableLines(tables, 12);
    }
    if (!keptAt.empty()) {
        lines = lines + keptAside(keptAt);
        lines.push_back(keptOnline ? u"Obnovená data lze otevřít jako samostatnou databázi; co se "
                                     u"obnovilo, popisuje soubor:"
                                   : u"Obnovená data se nepodařilo zpřístupnit; co se obnovilo, "
                                     u"popisuje soubor:");
        lines.push_back(reportFile);
    }
    if (!logPath.empty()) lines = lines + Lines{u"Podrobnosti jsou v souboru:", logPath};
    lines.push_back(u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší "
                    u"zálohu), a zkuste obnovu znovu.");
    return lines;
}

// causeAndStep is told whether gbak left words at all, besides the kind of failure. Its step is
// not used here, and an empty cause is skipped rather than left as a blank line. With no cause and
// no words the result is empty.
Lines gbakCauseLines(GbakFailure failure, const std::vector<std::u16string>& gbakWords) {
    const CauseAndStep said = causeAndStep(failure, !gbakWords.empty(), {});
    Lines lines;
    if (!said.cause.empty()) lines.push_back(said.cause);
    if (!gbakWords.empty()) lines = lines + Lines{u"Hlášení programu gbak:"} + gbakWords;
    return lines;
}

// `gbakWords` is a fallback: it is read only when `why` is empty, and then under
// GbakFailure::Unknown. With a `why` given, gbak's words appear only if `why` already holds them.
Lines notWholeVerifyLines(const std::u16string& cause, const Lines& why,
                          const std::vector<std::u16string>& gbakWords,
                          const std::u16string& logPath, const std::vector<TableReport>& tables) {
    Lines lines =
        Lines{cause} + (why.empty() ? gbakCauseLines(GbakFailure::Unknown, gbakWords) : why);
    if (!tables.empty()) {
        lines = lines + Lines{u"Co se ze zálohy obnovilo:"} + tableLines(tables, 12);
    }
    if (!logPath.empty()) lines = lines + Lines{u"Podrobnosti jsou v souboru:", logPath};
    lines.push_back(
        u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší "
        u"zálohu), a ověřte ji znovu.");
    return lines;
}

// Passing tables.size() as the limit gives each table its own line and leaves no summary. The time
// goes into the first line, since a report lying beside the data may be read long after the
// restore.
Lines keptReportLines(const std::u16string& backup, const std::u16string& database, std::int64_t at,
                      const Lines& why, const std::vector<TableReport>& tables) {
    Lines lines{u"Obnova " + dateTimeText(at) + u" ze zálohy:", backup,
                u"Záloha se neobnovila celá, a proto nenahradila databázi:", database};
    lines = lines + why;
    lines.push_back(u"Co se ze zálohy obnovilo:");
    return lines + tableLines(tables, tables.size());
}

}  // namespace restore
