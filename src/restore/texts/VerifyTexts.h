#pragma once

// What a verification says of a backup, and of a folder of them.
#include <cstdint>
#include <string>
#include <vector>

#include "restore/texts/Notice.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/verdict/TableReport.h"

namespace restore {

// A verification. What went wrong with a backup, as its report says it (gbak's words, its log and
// the step; the cause first where gbak's words tell it).
struct VerifyReport;

Lines verifyFailedLines(const Lines& ownWords, const std::vector<std::u16string>& gbakWords,
                        const std::u16string& logPath, GbakFailure failure,
                        const std::u16string& settingsFile);

// Indexes gbak could not activate; Firebird's validation found errors or did not end. Each ends
// with where the verification's record (`log`) is and the one step, which sends it on.
Lines indexesNotActivatedLines(const std::u16string& log);

Lines validationFailedLines(const std::vector<std::u16string>& gfixWords, bool timedOut,
                            const std::u16string& log);
// The validation went round the same errors (its words again and again, or Firebird's log, named
// where it grew, growing fast) and was ended.
Lines validationRunawayLines(const std::u16string& firebirdLog, const std::u16string& log);
// A report that found a second cause: the first's lines, the second's, then the first's closing
// lines (the record's place, its step): one step still ends it.
Lines furtherCause(const Lines& first, const Lines& second);
// The records the restored database holds differ from what gbak said it restored; they could
// not be counted at all (isql missing or failing).
Lines countsDisagreeLines(const std::vector<TableReport>& tables);
Lines countsNotReadLines(const std::u16string& isql, const std::u16string& log);
// The backup's name led to another file by the end: what was verified is not remembered.
std::u16string verifiedOtherFileLine();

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

// "Záloha ověřena 12. 12. 2026, zkušební obnova trvala 3 min" (local date), or that it did not pass.
struct VerifyRecord;
std::u16string verifiedNote(const VerifyRecord& record);

}  // namespace restore
