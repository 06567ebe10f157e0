#pragma once

// What a restore or a verification says of a backup that did not come back whole: gbak's words
// of damage, damage found in the backup's bytes, a backup changed while it was read, words nobody
// here knows, and what came back table by table.
#include <cstdint>
#include <string>
#include <vector>

#include "restore/texts/Notice.h"
#include "restore/verdict/BackupScan.h"
#include "restore/verdict/TableReport.h"

namespace restore {

// "Program gbak při obnově hlásil poškozená data zálohy:" and its lines (the first of them, and
// how many more).
// Each different line once, with how often it came ("… (13krát)").
Lines damageWordsLines(const std::vector<GbakOutput::Said>& lines, std::size_t count);
// "Program gbak uvedl hlášení, které program nezná:" and its lines.
Lines unknownWordsLines(const std::vector<GbakOutput::Said>& lines, std::size_t count);
Lines backupFlawLines(const BackupFlaw& flaw);
Lines backupReadFailedLines(std::uint64_t at, const std::u16string& why);
// Someone wrote the backup while gbak read it.
Lines backupWrittenLines();
// Its name led to another file at the end, and gbak reads it by its name.
Lines backupReplacedLines();
// Said where the name led elsewhere but gbak read the file that was looked at.
Lines backupReplacedButReadLines(const std::u16string& backup);

// What came back, a line a table: the tables that did not come back whole first. At most `most`
// lines of tables; the rest are summed up.
Lines tableLines(const std::vector<TableReport>& tables, std::size_t most);

// The first sentence of a restore that is not whole: a cut backup, a damaged one, words nobody
// knows, or gbak stopped by an error of its own.
std::u16string notWholeCause(GbakFailure failure, bool damaged, bool onlyUnknownWords);
// A restore that is not whole: it replaced nothing. `why` says what is wrong with the backup,
// `tables` what came back, `keptAt` where it lies (`keptOnline`: brought online; empty: nothing
// kept), `reportFile` the description beside it.
Lines notWholeLines(const std::u16string& backup, const std::u16string& database, bool existed,
                    const std::u16string& cause, const Lines& why,
                    const std::vector<TableReport>& tables, const std::u16string& keptAt,
                    bool keptOnline, const std::u16string& reportFile,
                    const std::u16string& logPath);
// Why a restore that is not whole failed, where no damage was found but gbak's words tell: the
// cause they name, and the words.
Lines gbakCauseLines(GbakFailure failure, const std::vector<std::u16string>& gbakWords);
// A verification's report of a backup that does not come back whole: its first sentence, why,
// what came back, gbak's words, its log, one step.
Lines notWholeVerifyLines(const std::u16string& cause, const Lines& why,
                          const std::vector<std::u16string>& gbakWords,
                          const std::u16string& logPath, const std::vector<TableReport>& tables);

// The report beside restored data kept aside: when, from which backup, why not whole, and every
// table.
Lines keptReportLines(const std::u16string& backup, const std::u16string& database, std::int64_t at,
                      const Lines& why, const std::vector<TableReport>& tables);

}  // namespace restore
