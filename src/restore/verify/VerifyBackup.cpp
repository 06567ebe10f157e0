#include "restore/verify/VerifyBackup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Files.h"
#include "platform/FirebirdTools.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "restore/plan/ToolCommands.h"
#include "restore/records/Journal.h"
#include "restore/records/Verifications.h"
#include "restore/steps/Steps.h"
#include "restore/steps/Swap.h"
#include "restore/texts/DamageTexts.h"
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
    entry.outcome = report.stopped      ? "stopped"
                    : !report.restored  ? "not-verified"
                    : report.whole      ? "whole"
                    : report.restorable ? "restorable"
                                        : "not-whole";
    entry.reason = std::string(reasonName(run.outcome.reason));
    entry.times = report.times;
    entry.elapsedMs = report.restoreMs;
    appendJournal(entry, plan.sharedData);
}

// A refusal's step as a verification's: verify, not restore.
std::u16string forVerification(std::u16string line) {
    static constexpr std::pair<std::u16string_view, std::u16string_view> kWords[] = {
        {u"zkuste obnovu znovu", u"zkuste ověření znovu"},
        {u"Zkuste obnovu znovu", u"Zkuste ověření znovu"},
        {u"a obnovte soubor zálohy", u"a ověřte soubor zálohy"},
        {u"Obnovte místo něj", u"Ověřte místo něj"},
        {u"a zkuste obnovu", u"a zkuste ověření"},
    };
    for (const auto& [restore, verify] : kWords) {
        for (size_t at; (at = line.find(restore)) != std::u16string::npos;) {
            line.replace(at, restore.size(), verify);
        }
    }
    return line;
}

// Every verdict on a backup, remembered with the stamp of the file it is on: what gbak read.
// Nothing where the operator stopped it, where it said nothing of the backup (no room, no tools),
// or where the name now leads to another file than the one read.
void rememberVerdict(StepContext& c, const VerifyReport& report) {
    const BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const bool onTheBackup = report.restored || run.outcome.reason == Reason::NotABackup;
    if (report.stopped || !onTheBackup || !run.backupStamp ||
        run.backupNow != HeldBackup::Now::AsItWas) {
        return;
    }
    rememberVerification(plan.verifications,
                         {plan.backup, *run.backupStamp, report.whole, secondsNow(),
                          report.restoreMs, report.databaseBytes, report.times, report.restorable});
}

}  // namespace

namespace {

// A validation of a damaged file can run away: the same errors again and again, each written into
// Firebird's own log (gigabytes on the system's disk) until its time is up. It is ended at the
// first sign of that: one line of its words many times, or Firebird's log grown by this much.
constexpr std::size_t kSameLineAgain = 200;
constexpr std::uint64_t kRunawayLogBytes = 32ull << 20;

// Firebird's logs as they stood before the validation, and whether one has grown past the mark.
class LogWatch {
public:
    explicit LogWatch(std::vector<std::u16string> logs) : logs_(std::move(logs)) {
        for (const std::u16string& log : logs_)
            sizes_.push_back(platform::fileSize(log).value_or(0));
    }
    // The log that grew past the mark, if any.
    std::optional<std::u16string> runaway() const {
        for (size_t i = 0; i < logs_.size(); ++i) {
            const auto now = platform::fileSize(logs_[i]);
            if (now && *now > sizes_[i] && *now - sizes_[i] > kRunawayLogBytes) return logs_[i];
        }
        return std::nullopt;
    }

private:
    std::vector<std::u16string> logs_;
    std::vector<std::uint64_t> sizes_;
};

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
    // Its words, a line at a time: the same line over and over is a validation going round.
    std::map<std::string, std::size_t> seen;
    LineAssembler lines;
    std::atomic<bool> wentRound{false};
    options.onOutput = [&](std::string_view piece) {
        lines.feed(piece, [&](std::string_view line) {
            if (line.empty() || wentRound) return;
            if (seen.size() < 10000 && ++seen[std::string(line)] >= kSameLineAgain) {
                wentRound = true;
                control.end();
            }
        });
    };
    // Firebird's log, looked at while gfix runs.
    const LogWatch watch(platform::firebirdLogFiles(plan.tools));
    std::optional<std::u16string> grownLog;
    std::mutex watching;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock lock(watching);
        while (!ended.wait_for(lock, std::chrono::milliseconds(250), [&done] { return done; })) {
            if (auto log = watch.runaway()) {
                grownLog = std::move(log);
                control.end();
                return;
            }
        }
    });
    const platform::RunResult gfix =
        c.runner.runTool(gfixValidateCommand(plan, run.beside.restored, via), options);
    {
        const std::lock_guard lock(watching);
        done = true;
    }
    ended.notify_all();
    watcher.join();
    if (c.stopTaken()) {
        run.outcome.ending = Ending::Stopped;
        return false;
    }
    const std::u16string said = platform::decodeToolOutput(gfix.outputTail);
    const bool foundErrors = said.find(u"validation error") != std::u16string::npos ||
                             said.find(u"ERROR") != std::u16string::npos ||
                             said.find(u"I/O error") != std::u16string::npos;
    const bool cut = wentRound || grownLog.has_value();
    run.validated = gfix.started && gfix.exitCode == 0 && !gfix.timedOut && !foundErrors && !cut;
    if (!run.validated) {
        const Lines why =
            !gfix.started ? validationNotRunLines(plan.gfixProgram)
            : cut ? validationRunawayLines(grownLog.value_or(std::u16string()), plan.log)
                  : validationFailedLines(gbakWords(said, 6), gfix.timedOut, plan.log);
        // After the indexes' words: one step, theirs, still ends the report.
        run.report.why = furtherCause(run.report.why, why);
    }
    return true;
}

bool count(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    run.counts = countRecords(c, run.beside.restored);
    if (c.stopTaken()) {
        run.outcome.ending = Ending::Stopped;
        return false;
    }
    run.tables = reportTables(run.job.words, run.counts);
    run.report.tableReports = run.tables;
    run.counted = run.counts.has_value() && everyTableWhole(run.tables);
    if (run.counts) run.report.inactiveInBackup = inactiveInTheBackup(run.job.words, *run.counts);
    if (!run.counted) {
        run.report.why = furtherCause(run.report.why, run.counts ? countsDisagreeLines(run.tables)
                                                      : countsNotReadLines(plan.tools.isql, plan.log));
    }
    return true;
}

bool report(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    VerifyReport& report = run.report;
    report.restored = true;
    const bool checked = run.validated && run.counted;
    report.whole = run.verdict == Verdict::Good && checked;
    report.restorable = report.whole || (run.verdict == Verdict::GoodOffline && checked);
    // The database's own counts where it was counted: gbak's counter starts again after damage.
    report.tables = run.job.tables;
    report.records = run.job.records;
    if (run.counts) {
        report.tables = 0;
        report.records = 0;
        for (const DatabaseCounts::Table& table : run.counts->tables) {
            if (table.records > 0) {
                ++report.tables;
                report.records += static_cast<std::uint64_t>(table.records);
            }
        }
    }
    report.restoreMs = run.job.elapsedMs;
    report.databaseBytes = platform::fileSize(run.beside.restored).value_or(0);
    report.times = run.job.times;
    if (run.oldText.any()) report.convertedFrom = plan.oldTextCodePage;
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
                          stepBeforeReplace(c, Step::Validate, validate) &&
                          stepBeforeReplace(c, Step::Count, count);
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
    if (run.outcome.ending == Ending::Stopped) {
        // Nothing is said of the backup: its verification did not end.
        report = VerifyReport{};
        report.backup = run.plan.backup;
        report.stopped = true;
        report.why = {verifyStoppedLine()};
    } else if (run.outcome.ending != Ending::Restored) {
        report.whole = false;
        for (const Notice& notice : run.outcome.notices) {
            for (const std::u16string& line : notice.lines) {
                // A refusal's words are a restore's: here nothing was to be restored (the report
                // says first that the backup was not verified), and its step is to verify again.
                if (line != u"Obnova neproběhla") report.why.push_back(forVerification(line));
            }
        }
    }
    if (run.backupReplaced || run.backupNow == HeldBackup::Now::NameLeadsElsewhere) {
        report.why.push_back(verifiedOtherFileLine());
    }
    rememberVerdict(c, report);
    remember(c, report);
    return report;
}

}  // namespace restore
