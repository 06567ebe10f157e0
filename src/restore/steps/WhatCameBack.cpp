// What came back of a backup: counted in the restored database, and where it cannot replace the
// database, kept aside so that it can be opened and looked at.
#include <algorithm>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/plan/ToolCommands.h"
#include "restore/records/Journal.h"
#include "restore/steps/Steps.h"
#include "restore/texts/DamageTexts.h"
#include "restore/verdict/DatabaseHeader.h"

namespace restore {
namespace {

// How long a count may take at least (it may take twice as long as the restore): one read of
// every table, which a restore has just written.
constexpr std::int64_t kCountLimitMs = 5 * 60 * 1000;

constexpr std::u16string_view kCountScriptName = u"obnova-pocty.sql";
constexpr std::u16string_view kKeptReportName = u"co-se-obnovilo.txt";

std::string textFile(const Lines& lines) {
    std::string text = "\xEF\xBB\xBF";  // UTF-8, as Notepad then reads it
    for (const std::u16string& line : lines) {
        text += platform::toUtf8Lossy(line);
        text += platform::kTextLineEnd;
    }
    return text;
}

}  // namespace

std::optional<DatabaseCounts> countRecords(StepContext& c, const std::u16string& database) {
    const RestorePlan& plan = c.plan();
    if (plan.tools.isql.empty()) return std::nullopt;
    const std::u16string script =
        std::u16string(platform::folderPart(database)) + std::u16string(kCountScriptName);
    platform::removeFile(script);
    if (platform::appendToFile(script, countScript()) != 0) return std::nullopt;
    platform::RunControl control(&c.runner.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.control = &control;
    options.keepOutput = true;
    options.timeLimitMs = std::max<std::int64_t>(kCountLimitMs, 2 * c.run.job.elapsedMs);
    const std::u16string via =
        plan.gfixPassword.empty() ? std::u16string() : std::u16string(kPasswordOnInput);
    if (!via.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
    std::string output;
    options.onOutput = [&output](std::string_view piece) {
        // Two lines a table: enough for every table a database holds.
        if (output.size() < (8u << 20)) output.append(piece);
    };
    const platform::RunResult isql =
        c.runner.runTool(isqlCountCommand(plan, database, script, via), options);
    platform::removeFile(script);
    if (!isql.started || isql.timedOut) return std::nullopt;
    return parseCounts(output);
}

void keepWhatCameBack(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const std::u16string file(platform::lastName(run.beside.restored));
    run.keptAt = run.privateFolder->keep(file);
    bool timedOut = false;
    run.keptOnline = onlineOrBroughtOnline(c, run.keptAt, timedOut);
    run.counts = countRecords(c, run.keptAt);
    run.tables = reportTables(run.job.words, run.counts);
    if (run.damageUnplaced) doubtEveryWhole(run.tables);
    run.keptReport =
        std::u16string(platform::folderPart(run.keptAt)) + std::u16string(kKeptReportName);
    platform::removeFile(run.keptReport);
    if (platform::appendToFile(run.keptReport,
                               textFile(keptReportLines(plan.backup, plan.database, secondsNow(),
                                                        run.notWhole, run.tables))) != 0) {
        run.keptReport.clear();
    }
}

}  // namespace restore
