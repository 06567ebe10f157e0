#include "restore/verify/VerifyBackup.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "restore/plan/ToolCommands.h"
#include "restore/records/Journal.h"
#include "restore/records/Verifications.h"
#include "restore/steps/Steps.h"
#include "restore/steps/Swap.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"

namespace restore {
namespace {

// How long Firebird's validation of a verified backup may take at least (it may take twice as
// long as the restore).
constexpr std::int64_t kValidateLimitMs = 5 * 60 * 1000;

// Told in the journal of the database a restore of this backup would replace, where that
// database's folder is there: the verification touches nothing else of it.
void remember(StepContext& c, const VerifyReport& report) {
    const BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    if (plan.targetDatabase.empty() ||
        !platform::directoryExists(std::u16string(platform::folderPart(plan.targetDatabase)))) {
        return;
    }
    JournalEntry entry;
    entry.kind = JournalKind::Verification;
    entry.at = secondsNow();
    entry.account = platform::accountName();
    entry.database = plan.targetDatabase;
    entry.backup = plan.backup;
    entry.backupStamp = run.backupStamp;
    entry.outcome = run.outcome.ending == Ending::Stopped ? "stopped"
                    : report.whole                       ? "whole"
                                                         : "not-whole";
    entry.reason = std::string(reasonName(run.outcome.reason));
    entry.times = report.times;
    entry.elapsedMs = report.restoreMs;
    appendJournal(entry, plan.sharedData);
}

}  // namespace

bool validate(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    platform::RunControl control(&c.runner.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.control = &control;
    options.keepOutput = true;
    options.timeLimitMs = std::max<std::int64_t>(kValidateLimitMs, 2 * run.job.elapsedMs);
    const std::u16string via = plan.gfixPassword.empty() ? std::u16string()
                                                         : std::u16string(kPasswordOnInput);
    if (!via.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
    const platform::RunResult gfix =
        c.runner.runTool(gfixValidateCommand(plan, run.beside.restored, via), options);
    if (c.stopTaken()) {
        run.outcome.ending = Ending::Stopped;
        return false;
    }
    const std::u16string said = platform::decodeToolOutput(gfix.outputTail);
    const bool foundErrors = said.find(u"validation error") != std::u16string::npos ||
                             said.find(u"ERROR") != std::u16string::npos;
    run.validated = gfix.started && gfix.exitCode == 0 && !gfix.timedOut && !foundErrors;
    if (!run.validated) {
        Lines why = gfix.started ? validationFailedLines(gbakWords(said, 6), gfix.timedOut)
                                 : validationNotRunLines(plan.gfixProgram);
        if (run.report.why.empty()) {
            run.report.why = std::move(why);
        } else {
            // After the indexes' words: one step, theirs, still ends the report.
            why.pop_back();
            run.report.why.insert(run.report.why.end() - 1, why.begin(), why.end());
        }
    }
    return true;
}

bool report(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    VerifyReport& report = run.report;
    report.restored = true;
    report.whole = run.verdict == Verdict::Good && run.validated;
    report.tables = run.job.tables;
    report.records = run.job.records;
    report.restoreMs = run.job.elapsedMs;
    report.databaseBytes = platform::fileSize(run.beside.restored).value_or(0);
    report.times = run.job.times;
    if (run.oldText.any()) report.convertedFrom = plan.oldTextCodePage;
    if (run.backupStamp) {
        rememberVerification(plan.verifications,
                             {plan.backup, *run.backupStamp, report.whole, secondsNow(),
                              report.restoreMs, report.databaseBytes, report.times});
    }
    run.outcome.ending = report.whole ? Ending::Restored : Ending::NotRestored;
    return true;
}

VerifyReport verifyBackup(StepContext& c) {
    BackupRun& run = c.run;
    try {
        // A stop is taken before each step; the verification's own records are the only thing it
        // leaves.
        const bool done = stepBeforeReplace(c, Step::Check, check) &&
                          stepBeforeReplace(c, Step::Room, checkRoom) &&
                          stepBeforeReplace(c, Step::Restore, restoreBeside) &&
                          stepBeforeReplace(c, Step::Verdict, judge) &&
                          stepBeforeReplace(c, Step::Validate, validate);
        if (done) {
            report(c);
            c.heard(Step::Report);
        }
    } catch (const platform::OsError& error) {
        run.fail(Reason::NotStarted, u"Chyba", notStartedLines(run.plan.backup, error.lines()));
    }
    // Whatever the outcome, nothing it made stays.
    run.privateFolder.reset();
    VerifyReport report = run.report;
    report.backup = run.plan.backup;
    if (run.outcome.ending != Ending::Restored) {
        report.whole = false;
        if (report.why.empty() && run.outcome.ending == Ending::Stopped) {
            report.why = {verifyStoppedLine()};
        }
        for (const Notice& notice : run.outcome.notices) {
            for (const std::u16string& line : notice.lines) {
                // A refusal's words are a restore's; here nothing was to be restored.
                report.why.push_back(line == u"Obnova neproběhla" ? u"Záloha nebyla ověřena." : line);
            }
        }
    }
    remember(c, report);
    return report;
}

}  // namespace restore
