// Restore and verdict: gbak restores the backup into a folder of this run's own beside the
// database, and its status, its words and the restored file decide whether that file may take the
// database's place.
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/plan/ToolCommands.h"
#include "restore/progress/FolderProgress.h"
#include "restore/records/Journal.h"
#include "restore/records/Verifications.h"
#include "restore/steps/SplitRoute.h"
#include "restore/steps/Steps.h"
#include "restore/texts/DamageTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/SplitTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/verdict/DatabaseHeader.h"

namespace restore {
namespace {

// How long a password file for gbak through a server lives at most, where the system does not
// tell when gbak has read it.
constexpr std::int64_t kPasswordFileLimitMs = 15 * 1000;

// What the restore's phases will take, as far as this machine has measured it: the database's
// last good restore here (its journal), else what a verification of this very backup measured.
std::optional<PhaseTimes> expectedTimes(const RestorePlan& plan) {
    if (!plan.verifyOnly) {
        if (auto times = lastRestoreTimes(readJournal(plan.database))) return times;
    }
    if (const auto verified = lastVerificationOf(plan.verifications, plan.backup)) {
        return verified->times;
    }
    return std::nullopt;
}

// A gbak job: shown by the view, or, for one of several at once, run on this thread with its
// progress the folder's.
RestoreJobOutcome runJob(StepContext& c, const RestoreJobInput& job) {
    if (!c.run.folder) return c.runner.runProgress(job);
    platform::RunControl control(job.stop);
    const std::shared_ptr<RestoreProgress> progress =
        c.run.folder->begin(c.run.slot, &control, job.history);
    NullJobSink sink;
    return runRestoreJob(job, sink, &control, progress.get());
}

RestoreJobOutcome runGbakOnce(StepContext& c, bool throughService, std::string logNote,
                              bool plainOnly = false) {
    const RestorePlan& plan = c.plan();
    const std::string notesBefore = logNote;
    // The indexes built at once after gbak where this restore can have them so; else gbak
    // builds them itself, and the log's first line says why.
    std::unique_ptr<SplitRoute> split;
    std::u16string routeNote;
    if (!plainOnly) {
        PlainRouteWhy why = PlainRouteWhy::ThroughServer;
        std::u16string detail;
        if (!throughService) split = SplitRoute::prepare(c, why, detail);
        routeNote = split ? splitRouteNote(split->builders()) : plainRouteNote(why, detail);
    }
    const BesidePlaces& beside = c.run.beside;
    const OldTextFix oldText = c.run.oldText;
    // Through a server gbak streams the backup to it on its standard input; on Windows gbak
    // reads it so locally too, so that the part read is what this process fed it.
    const bool backupOnInput = throughService || platform::kFeedBackupToTools;
    // The password never stands on a command line. gbak reads it on its standard input where
    // that is free, so that it stands in no file either; where standard input carries the
    // backup, the password goes in a file of this account's alone, removed the moment gbak has
    // opened it (Linux), at gbak's first words, and in any case soon after gbak started.
    std::optional<platform::SecretFile> secret;
    std::u16string passwordFile;
    std::string passwordBytes;
    if (!plan.gbakPassword.empty()) {
        if (backupOnInput) {
            secret.emplace(plan.gbakPassword);
            passwordFile = secret->path();
        } else {
            passwordFile = std::u16string(kPasswordOnInput);
            passwordBytes = passwordInput(plan.gbakPassword);
        }
    }
    const platform::Command gbak =
        throughService
            ? gbakServiceCommand(plan, beside.restoredOnServer, passwordFile, oldText)
            : gbakCommand(plan, beside.restoredLogical, passwordFile, oldText, backupOnInput,
                          split ? GbakPart::DataWithIndexesInactive : GbakPart::Whole);
    // The record is the plain restore, which gives the same database by hand.
    const platform::Command byHand =
        split ? gbakCommand(plan, beside.restoredLogical, passwordFile, oldText, backupOnInput) : gbak;
    if (!routeNote.empty()) logNote = platform::toUtf8Lossy(routeNote + u"\n") + logNote;
    if (oldText.any()) {
        // Said first in the log: whoever reads it learns why the text may differ from the backup.
        std::u16string switches;
        for (const platform::Argument& argument : gbak.arguments) {
            if (argument.text.rfind(u"-fix_fss_", 0) == 0) {
                switches += (switches.empty() ? u"" : u" ") + argument.text + u" " + plan.oldTextCodePage;
            }
        }
        logNote = platform::toUtf8Lossy(oldTextLogNote(plan.oldTextCodePage, switches) + u"\n") + logNote;
    }
    // The record runs by hand as it stands: the backup comes on standard input where gbak reads
    // it there.
    const std::u16string input = backupOnInput ? plan.backup : std::u16string();
    // One that cannot be written ends this backup (OsError) with the database untouched. It is
    // written for the command interpreter that would run it as it stands; a password file's name
    // (gone after the run) is masked.
    prompt::ZapisPrikaz(plan.record,
                        platform::renderRecordLine(byHand, passwordSwitch(passwordFile), input));
    // Fed from the file held since the check: gbak reads the very file that was looked at.
    const platform::HeldFile* held =
        backupOnInput && c.run.backup.held() ? &c.run.backup.file() : nullptr;
    c.run.gbakReadHeld = held != nullptr;
    // The bar names the database a restore makes, and a verification's trial file where it
    // really is (in its private folder).
    RestoreJobInput job{plan.backup,
                        plan.verifyOnly ? c.run.beside.restored : plan.databaseLogical,
                        gbak,
                        plan.log,
                        plan.workingFolder,
                        input,
                        held,
                        passwordBytes,
                        &c.runner.stopToken(),
                        logNote,
                        {},
                        expectedTimes(plan),
                        plan.verifyOnly,
                        c.run.folderPlace,
                        {},
                        {}};
    if (secret) secret->removeOnceOpened(kPasswordFileLimitMs);
    // gbak has opened its backup by its first words: where it reads it by its name, the name
    // then still leading to the file held since the check means that gbak reads that file.
    job.onFirstOutput = [&secret, &run = c.run] {
        if (secret) secret->remove();
        if (!run.gbakReadHeld) run.gbakReadHeld = run.backup.nameLeadsHere();
    };
    if (split) {
        job.environment = split->environment();
        split->startCatalog(c, backupOnInput, held);
        job.afterGbak = [&c, &split](RestoreJobOutcome& done, RestoreProgress* progress) {
            split->build(c, done, progress);
        };
    }
    RestoreJobOutcome outcome = runJob(c, job);
    if (split && split->fallBack() && !c.stopTaken()) {
        // The route failed where a plain restore would not: restored again, as always.
        const std::u16string why = *split->fallBack();
        split.reset();
        return runGbakOnce(c, throughService, platform::toUtf8Lossy(why + u"\n") + notesBefore,
                           true);
    }
    // gbak had not opened the file by then (a machine too busy to start it): the notice says
    // why the server was not given the password, not that the password is wrong.
    outcome.passwordNotRead = secret && secret->removedAtLimit() && outcome.run.exitCode != 0;
    return outcome;
}

// gbak through the server's service manager where a server is named (falling back to the plain
// form, said in ob.log, when the service manager cannot be reached), else gbak itself.
RestoreJobOutcome runGbak(StepContext& c) {
    const RestorePlan& plan = c.plan();
    if (plan.serviceManager.empty()) return runGbakOnce(c, false, {});
    // The server restores at its own speed; gbak here only streams it the backup.
    RestoreJobOutcome job = runGbakOnce(c, true, {});
    const bool failedToReachTheService =
        job.run.started && job.run.exitCode != 0 &&
        platform::entryKind(c.run.beside.restored) == platform::EntryKind::Missing &&
        serviceUnreachable(platform::decodeToolOutput(job.run.outputTail));
    if (!failedToReachTheService || c.runner.stopToken().requested()) return job;
    // Said first in the log, where whoever reads it looks first.
    return runGbakOnce(c, false,
                       platform::toUtf8Lossy(serviceFallbackNote(plan.serviceManager) + u"\n"));
}

}  // namespace

// Old backups often hold text an older Firebird stored in a code page of its own, which gbak
// refuses and names the switch that converts it: the restore starts again with that switch,
// from the settings' code page (by default Windows-1250), without asking. gbak names one at a
// time (the metadata first), so a backup may take three attempts; a backup that restores as it
// is never gets a switch.
bool restoreBeside(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    if (!makePrivateFolder(c)) return false;
    // Read once more meanwhile, on a thread of its own, for damage gbak reads past in silence.
    run.backup.startScan();
    run.job = runGbak(c);
    for (int again = 0; again < 2; ++again) {
        const OldTextFix named = oldTextNamed(platform::decodeToolOutput(run.job.run.outputTail));
        const OldTextFix next{run.oldText.metadata || named.metadata, run.oldText.data || named.data};
        if (next == run.oldText || c.stopTaken()) break;
        if (!isCodePageName(plan.oldTextCodePage)) {
            run.codePageUnusable = true;
            break;
        }
        run.oldText = next;
        // The attempt's folder goes before the next begins: it holds half a database.
        run.privateFolder.reset();
        if (!makePrivateFolder(c)) return false;
        run.job = runGbak(c);
    }
    return true;
}

namespace {

// Why the restore is not whole whatever gbak's status says: its own words of damage, what the
// backup's bytes show, the backup written or replaced while it was read, words nobody knows.
Lines notWholeWhy(BackupRun& run) {
    const GbakOutput& words = run.job.words;
    Lines why;
    const auto add = [&why](const Lines& more) { why.insert(why.end(), more.begin(), more.end()); };
    if (words.damageCount() > 0) add(damageWordsLines(words.damageLines(), words.damageCount()));
    if (const auto scan = run.backup.scanEnd()) {
        if (scan->flaw) {
            add(backupFlawLines(*scan->flaw));
            run.damageUnplaced = true;
            run.scanFlawed = true;
        }
        if (scan->readError != 0) {
            add(backupReadFailedLines(scan->readErrorAt, platform::reasonText(scan->readError)));
        }
    }
    run.backupNow = run.backup.now();
    switch (run.backupNow) {
        case HeldBackup::Now::AsItWas:
            break;
        case HeldBackup::Now::Written:
            add(backupWrittenLines());
            run.damageUnplaced = true;
            run.scanFlawed = true;
            break;
        case HeldBackup::Now::NameLeadsElsewhere:
            // gbak read the file that was looked at (fed it, or its name still led to it when
            // gbak opened it): that is what the records name. Otherwise it read either.
            if (run.gbakReadHeld) {
                run.backupReplaced = true;
            } else {
                add(backupReplacedLines());
            }
            break;
    }
    if (words.unknownCount() > 0) {
        add(unknownWordsLines(words.unknownLines(), words.unknownCount()));
        run.damageUnplaced = true;
    }
    return why;
}

// Whether the only sign against the restore is words nobody here knows.
bool onlyUnknownWords(const BackupRun& run) {
    return run.job.words.unknownCount() > 0 && run.job.words.damageCount() == 0 && !run.scanFlawed;
}

// Whether what came back is the backup's fault, so that a second restore would give no more: the
// backup damaged, cut, or gbak stopped by an error in the middle of its data. What a full disk,
// a refused login or a missing folder cut short, the backup still holds whole.
bool backupToBlame(const BackupRun& run, GbakFailure failure) {
    if (!run.notWhole.empty() || failure == GbakFailure::BackupCut) return true;
    return run.verdict == Verdict::GbakFailed && run.job.end == GbakEnd::Failed &&
           failure == GbakFailure::Unknown && run.job.words.tables() > 0;
}

}  // namespace

// A gbak that ends with 0 after writing an empty or half file, or whose status was lost on the
// way, replaces nothing; nor does one whose words, or the backup's bytes, tell of damage.
bool judge(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    RestoreSigns signs;
    signs.started = run.job.run.started;
    signs.exitCode = run.job.run.exitCode;
    signs.words = run.job.end;
    signs.fileThere = platform::entryKind(run.beside.restored) == platform::EntryKind::File;
    if (signs.fileThere) signs.header = readDatabaseHeader(run.beside.restored, signs.headerError);
    run.notWhole = notWholeWhy(run);
    signs.damaged = !run.notWhole.empty();
    run.verdict = judgeRestore(signs);
    // Read to its end and looked at: nobody needs it held any more.
    run.backup.release();
    if (plan.verifyOnly && run.verdict == Verdict::GoodOffline) {
        // Restored, but a real restore would leave the database shut down: told, and the file is
        // still validated.
        run.report.why = indexesNotActivatedLines(plan.log);
        return true;
    }
    if (replaces(run.verdict)) return true;

    const std::u16string said = platform::decodeToolOutput(run.job.run.outputTail);
    const bool logWritten = run.job.run.started && run.job.run.outputFileError == 0;
    GbakFailure failure = gbakFailureOf(said);
    if (run.job.passwordNotRead &&
        (failure == GbakFailure::LoginRefused || failure == GbakFailure::Unknown)) {
        failure = GbakFailure::PasswordNotRead;
    }
    const std::u16string log = logWritten ? plan.log : std::u16string();
    const bool cameBack = signs.fileThere && signs.header.has_value();
    run.outcome.reason = signs.damaged ? Reason::BackupDamaged : Reason::GbakFailed;
    if (cameBack && backupToBlame(run, failure)) {
        if (plan.verifyOnly) {
            bool timedOut = false;
            onlineOrBroughtOnline(c, run.beside.restored, timedOut);
            run.counts = countRecords(c, run.beside.restored);
            run.tables = reportTables(run.job.words, run.counts);
            if (run.damageUnplaced) doubtEveryWhole(run.tables);
            run.privateFolder->remove();
            run.report.restored = true;
            run.report.tableReports = run.tables;
            run.report.why = notWholeVerifyLines(
                notWholeCause(failure, !run.notWhole.empty(), onlyUnknownWords(run)), run.notWhole,
                gbakWords(said), log, run.tables);
            return false;
        }
        keepWhatCameBack(c);
        run.fail(run.outcome.reason, u"CHYBA",
                 notWholeLines(plan.backup, plan.database, run.databaseExisted,
                               notWholeCause(failure, !run.notWhole.empty(), onlyUnknownWords(run)),
                               run.notWhole.empty() ? gbakCauseLines(GbakFailure::Unknown, gbakWords(said))
                                                    : run.notWhole,
                               run.tables, run.keptAt, run.keptOnline, run.keptReport, log));
        return false;
    }
    Lines ownWords = run.job.error;
    for (const Lines& more :
         {run.notWhole, oldTextLines(plan.oldTextCodePage, run.oldText.any(), run.codePageUnusable),
          verdictLines(run.verdict, platform::reasonText(signs.headerError))}) {
        ownWords.insert(ownWords.end(), more.begin(), more.end());
    }
    // What gbak made is of no use: the backup itself holds all of it. Gone before the notice,
    // which may wait long for the operator.
    run.privateFolder->remove();
    if (plan.verifyOnly) {
        run.report.restored = run.job.run.started;
        run.report.why =
            verifyFailedLines(ownWords, gbakWords(said), log, failure, plan.settingsFile);
        return false;
    }
    run.fail(run.outcome.reason, u"CHYBA",
             restoreFailedLines(plan.backup, plan.database, run.databaseExisted, ownWords,
                                gbakWords(said), log, failure, plan.settingsFile));
    return false;
}

}  // namespace restore
