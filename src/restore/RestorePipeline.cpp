#include "restore/RestorePipeline.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/BackupRun.h"
#include "restore/plan/ConnectionString.h"
#include "restore/progress/FolderProgress.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/plan/SourceAnalysis.h"

namespace restore {

namespace {

std::u16string joinFolder(const std::u16string& folder, const std::u16string& entry) {
    if (!folder.empty() && folder.back() == platform::kSeparator) return folder + entry;
    return folder + platform::kSeparator + entry;
}

}  // namespace

RestorePipeline::RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                                 RestoreView& view)
    : state_(state), installation_(installation), ask_(&view), show_(view), job_(view) {}

RestorePipeline::RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                                 RunDisplay& display, JobRunner& runner)
    : state_(state), installation_(installation), ask_(nullptr), show_(display), job_(runner) {}

RestorePipeline::~RestorePipeline() = default;

bool RestorePipeline::run() {
    show_.enterWorkingState();
    state_.cilsoub.clear();
    try {
        if (!installation_.settingsProblem.empty()) {
            // Restoring on guesses would put the database elsewhere, with other credentials.
            allRestored_ = false;
            show_.showNotice(u"Chyba", settingsUnreadableLines(installation_.places.settingsFile,
                                                               installation_.settingsProblem));
        } else if (state_.jeden == app::kOneFile) {
            if (restoreOne(platform::currentDirectory()) == Outcome::Stopped) {
                notRestored_.insert(notRestored_.begin(), state_.ZdrojCestaSoubor);
            }
        } else if (state_.jeden == app::kFolder) {
            runFolder();
        }
        if (!notes_.empty()) show_.showNotice(u"Upozornění", restoredNotesLines(notes_));
        if (stopped()) {
            std::vector<std::u16string> restored;
            for (const auto& [database, backup] : restoredDatabases_) restored.push_back(backup);
            show_.showNotice(u"Upozornění", stoppedLines(stops_, restored, notRestored_,
                                                         state_.jeden == app::kFolder));
        }
    } catch (const platform::OsError& error) {
        // The dialog has no way back to choosing: show why and close, rather than leave the
        // operator in a window whose every button is disabled.
        allRestored_ = false;
        show_.showNotice(u"Chyba", notRestoredLines(error.lines()));
    } catch (const std::bad_alloc&) {
        allRestored_ = false;
        show_.showNotice(u"Chyba", unexpectedErrorLines({}, true));
    } catch (const std::exception& error) {
        // Anything else (a window that could not be made) ends it the same way.
        allRestored_ = false;
        show_.showNotice(u"Chyba",
                         unexpectedErrorLines(platform::fromUtf8Lossy(error.what()), false));
    }
    show_.closeDialog();
    return allRestored_;
}

std::vector<std::u16string> RestorePipeline::folderBackups(std::u16string& folder) {
    // The tools run in the source folder, and a relative data root leads from there; the
    // backups are listed and named from the same absolute folder.
    folder = platform::absolutePath(state_.Adresar);
    const std::vector<std::u16string> entries = platform::listEntries(folder, u".gbk");
    if (entries.empty()) return {};
    if (const int error = platform::folderEntryError(folder)) {
        allRestored_ = false;
        show_.showNotice(u"Chyba", workingFolderLines(folder, platform::reasonText(error)));
        return {};
    }
    return entries;
}

void RestorePipeline::runFolder() {
    std::u16string folder;
    const std::vector<std::u16string> entries = folderBackups(folder);
    if (entries.empty()) return;
    // Every backup's plan made here, on this thread, in the folder's order.
    std::vector<RestorePlan> plans;
    for (const std::u16string& entry : entries) {
        state_.ZdrojCestaSoubor = joinFolder(folder, entry);
        RozeberZdroj(state_, state_.ZdrojCestaSoubor);
        plans.push_back(planCurrent(folder));
    }
    const size_t jobs = jobsFor(plans);
    if (jobs > 1) {
        runConcurrently(plans, jobs);
        return;
    }
    for (size_t i = 0; i < plans.size(); ++i) {
        if (stopped()) {
            allRestored_ = false;
            for (size_t j = i; j < plans.size(); ++j) notRestored_.push_back(plans[j].backup);
            break;
        }
        show_.repaintNow();
        BackupRun run(plans[i]);
        const Outcome outcome = restorePlanned(run);
        showEnded(run);
        if (outcome == Outcome::Stopped) {
            // The stopped one first, then those never begun.
            for (size_t j = i; j < plans.size(); ++j) notRestored_.push_back(plans[j].backup);
            break;
        }
        if (outcome == Outcome::AbortAll) break;
    }
}

size_t RestorePipeline::jobsFor(const std::vector<RestorePlan>& plans) {
    // Several at once only where every one of them can run: the tools are there, and gbak runs.
    if (plans.size() < 2 || !tools_ || !tools_->complete()) return 1;
    if (!gbak_) gbak_ = checkGbak(plans.front());
    if (!gbak_->runs) return 1;
    size_t jobs = static_cast<size_t>(std::max(state_.GlSoubezne, 0));
    if (jobs == 0) {
        // A server restores what it is given at its own pace: one at a time, unless the settings
        // say otherwise. Here every core.
        const bool server = std::any_of(plans.begin(), plans.end(), [](const RestorePlan& plan) {
            return !plan.serviceManager.empty();
        });
        jobs = server ? 1 : platform::usableCores();
    }
    return std::min(jobs, plans.size());
}

void RestorePipeline::runConcurrently(const std::vector<RestorePlan>& plans, size_t jobs) {
    // The backups of one database go one after the other, in the folder's order: never two
    // restores of one database at once (the second is then refused, as in a run one by one).
    std::vector<std::vector<size_t>> tasks;
    for (size_t i = 0; i < plans.size(); ++i) {
        const auto same = std::find_if(tasks.begin(), tasks.end(), [&](const auto& task) {
            return platform::sameFileName(plans[task.front()].database, plans[i].database);
        });
        if (same == tasks.end()) {
            tasks.push_back({i});
        } else {
            same->push_back(i);
        }
    }
    std::vector<FolderProgress::Backup> backups;
    for (const RestorePlan& plan : plans) {
        backups.push_back({plan.backup, platform::fileSize(plan.backup).value_or(0)});
    }
    FolderProgress progress(std::move(backups), steadyMs);
    std::vector<std::vector<Notice>> notices(plans.size());
    std::vector<Outcome> outcomes(plans.size(), Outcome::Stopped);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        const auto worker = [&] {
            for (size_t task; (task = next++) < tasks.size();) {
                for (const size_t i : tasks[task]) {
                    if (stopped()) {
                        progress.end(i, false);
                        continue;
                    }
                    BackupRun run(plans[i]);
                    run.folder = &progress;
                    run.slot = i;
                    outcomes[i] = restorePlanned(run);
                    const bool restored = outcomes[i] == Outcome::Restored ||
                                          outcomes[i] == Outcome::RestoredWithWarning;
                    progress.end(i, restored);
                    notices[i] = run.notices;
                    job_.backupEnded({plans[i].backup, plans[i].database, restored});
                }
            }
        };
        std::vector<std::thread> workers;
        for (size_t j = 1; j < jobs; ++j) workers.emplace_back(worker);
        worker();
        for (std::thread& thread : workers) thread.join();
    };
    job_.runFolder(progress, work);
    // Told together at the end, each with its own log, in the folder's order.
    for (size_t i = 0; i < plans.size(); ++i) {
        if (outcomes[i] == Outcome::Restored || outcomes[i] == Outcome::RestoredWithWarning) {
            show_.restored(plans[i].backup, plans[i].database);
        }
        if (outcomes[i] == Outcome::Stopped) {
            allRestored_ = false;
            notRestored_.push_back(plans[i].backup);
        }
        for (const Notice& notice : notices[i]) show_.showNotice(notice.caption, notice.lines);
    }
}

bool RestorePipeline::verify() {
    state_.cilsoub.clear();
    try {
        if (!installation_.settingsProblem.empty()) {
            allRestored_ = false;
            show_.showNotice(u"Chyba", settingsUnreadableLines(installation_.places.settingsFile,
                                                               installation_.settingsProblem));
            return false;
        }
        if (state_.jeden == app::kOneFile) {
            verifyOne(platform::currentDirectory());
        } else if (state_.jeden == app::kFolder) {
            std::u16string folder;
            for (const std::u16string& entry : folderBackups(folder)) {
                state_.ZdrojCestaSoubor = joinFolder(folder, entry);
                RozeberZdroj(state_, state_.ZdrojCestaSoubor);
                const Outcome outcome = verifyOne(folder);
                // One bad backup does not stop the others; the operator's stop does.
                if (outcome == Outcome::Stopped || outcome == Outcome::AbortAll) break;
            }
        }
    } catch (const platform::OsError& error) {
        allRestored_ = false;
        show_.showNotice(u"Chyba", notRestoredLines(error.lines()));
        return false;
    } catch (const std::bad_alloc&) {
        allRestored_ = false;
        show_.showNotice(u"Chyba", unexpectedErrorLines({}, true));
        return false;
    } catch (const std::exception& error) {
        allRestored_ = false;
        show_.showNotice(u"Chyba",
                         unexpectedErrorLines(platform::fromUtf8Lossy(error.what()), false));
        return false;
    }
    if (!reports_.empty()) show_.verifiedAll(reports_, stopped());
    return allRestored_ && !stopped();
}

RestorePipeline::Outcome RestorePipeline::verifyOne(const std::u16string& workingFolder) {
    if (stopped()) {
        allRestored_ = false;
        return Outcome::Stopped;
    }
    BackupRun run(planVerification(state_, installation_, workingFolder, toolsFor(workingFolder)));
    static constexpr StepEntry kVerifySteps[] = {
        {Step::Check, &RestorePipeline::check},
        {Step::Room, &RestorePipeline::checkRoom},
        {Step::Restore, &RestorePipeline::restoreBeside},
        {Step::Verdict, &RestorePipeline::judge},
        {Step::Validate, &RestorePipeline::validate},
        {Step::Report, &RestorePipeline::report},
    };
    try {
        for (const StepEntry& step : kVerifySteps) {
            if (stopTaken()) {
                run.outcome = Outcome::Stopped;
                break;
            }
            const bool goOn = (this->*step.run)(run);
            if (onStep_) onStep_(step.step);
            if (!goOn) break;
        }
    } catch (const platform::OsError& error) {
        run.fail(u"Chyba", notStartedLines(run.plan.backup, error.lines()));
    }
    // Whatever the outcome, nothing it made stays.
    run.privateFolder.reset();
    VerifyReport report = run.report;
    report.backup = run.plan.backup;
    if (run.outcome != Outcome::Restored) {
        allRestored_ = false;
        report.whole = false;
        if (report.why.empty() && run.outcome == Outcome::Stopped) report.why = {verifyStoppedLine()};
        for (const Notice& notice : run.notices) {
            for (const std::u16string& line : notice.lines) {
                // A refusal's words are a restore's; here nothing was to be restored.
                report.why.push_back(line == u"Obnova neproběhla" ? u"Záloha nebyla ověřena." : line);
            }
        }
    }
    show_.verified(report);
    reports_.push_back(std::move(report));
    return run.outcome;
}

bool RestorePipeline::stopTaken() {
    platform::takeStopsAlreadySent();
    return stopped();
}

const platform::FirebirdTools& RestorePipeline::toolsFor(const std::u16string& workingFolder) {
    // Once a run: the tools do not move between the backups of a folder, nor the server.
    if (!tools_) {
        tools_ = platform::findFirebirdTools(toolPlaces(state_, workingFolder));
        if (parseConnectionString(state_.GlLogCestaData).namesAServer()) {
            tools_->serverAccount = platform::databaseServerAccount();
        }
    }
    return *tools_;
}

RestorePlan RestorePipeline::planCurrent(const std::u16string& workingFolder) {
    state_.cilsoub = cilsoubFor(state_.Soubor);
    return planRestore(state_, installation_, workingFolder, toolsFor(workingFolder),
                       ask_ && ask_->safetyCopyWanted());
}

RestorePipeline::Outcome RestorePipeline::restoreOne(const std::u16string& workingFolder) {
    if (stopped()) {
        allRestored_ = false;
        return Outcome::Stopped;
    }
    show_.repaintNow();
    if (!isBackupExtension(state_.pripona)) {
        allRestored_ = false;
        show_.showNotice(u"Chyba", notABackupExtensionLines(state_.ZdrojCestaSoubor));
        return Outcome::Failed;
    }
    BackupRun run(planCurrent(workingFolder));
    const Outcome outcome = restorePlanned(run);
    showEnded(run);
    return outcome;
}

void RestorePipeline::showEnded(const BackupRun& run) {
    if (run.outcome == Outcome::Restored || run.outcome == Outcome::RestoredWithWarning) {
        show_.restored(run.plan.backup, run.plan.database);
    }
    for (const Notice& notice : run.notices) show_.showNotice(notice.caption, notice.lines);
}

RestorePipeline::Outcome RestorePipeline::restorePlanned(BackupRun& run) {
    // The order of a restore.
    static constexpr StepEntry kBeforeReplace[] = {
        {Step::Check, &RestorePipeline::check},
        {Step::Hold, &RestorePipeline::hold},
        {Step::Restore, &RestorePipeline::restoreBeside},
        {Step::Verdict, &RestorePipeline::judge},
        {Step::Probe, &RestorePipeline::probe},
        {Step::SafetyCopy, &RestorePipeline::takeSafetyCopy},
        {Step::Replace, &RestorePipeline::replace},
    };
    static constexpr StepEntry kAfterReplace[] = {
        {Step::StoreSafetyCopy, &RestorePipeline::storeSafetyCopy},
        {Step::Online, &RestorePipeline::bringOnline},
        {Step::Record, &RestorePipeline::keepRecord},
    };
    try {
        bool goOn = true;
        // Until the database is replaced a stop costs nothing, and is taken before each step.
        for (const StepEntry& step : kBeforeReplace) {
            if (stopTaken()) {
                stoppedBeforeReplace(run);
                goOn = false;
                break;
            }
            goOn = (this->*step.run)(run);
            if (onStep_) onStep_(step.step);
            if (!goOn) break;
        }
        // After it every step runs (each does less on a stop), so that the notice is true.
        for (const StepEntry& step : kAfterReplace) {
            if (!goOn || !run.replaced) break;
            (this->*step.run)(run);
            if (onStep_) onStep_(step.step);
        }
    } catch (const platform::OsError& error) {
        // One backup's trouble (its record, its password) before the replace is that backup's
        // outcome, with the database untouched; the others of a folder still go.
        run.fail(u"Chyba", notStartedLines(run.plan.backup, error.lines()));
    }
    return conclude(run);
}

void RestorePipeline::stoppedBeforeReplace(BackupRun& run) {
    // The operator's word: whatever this run made goes, the database stays as it was.
    if (run.safetyCopyTaken) platform::removeFile(run.beside.safetyCopy);
    run.outcome = Outcome::Stopped;
    const bool exists = platform::entryKind(run.plan.database) != platform::EntryKind::Missing;
    const std::lock_guard lock(shared_);
    stops_.push_back({run.plan.database, exists ? StoppedAt::Unchanged : StoppedAt::NotMade, {},
                      false, run.plan.gfixUser, {}, {}});
}

RestorePipeline::Outcome RestorePipeline::conclude(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    // The hold ends with the work, before any notice can keep the operator waiting: the
    // previous database's handle, the restored one's, the lock and its file, the working folder
    // (unless kept).
    run.held.lock.reset();
    run.restoredHeld.lock.reset();
    run.lock.reset();
    run.privateFolder.reset();
    if (run.madeDatabaseFolder && !run.replaced) platform::removeEmptyFolder(plan.databaseFolder);

    if (run.replaced) {
        RestoredNotes notes;
        if (run.keepEarlier) notes.kept.push_back(plan.safetyCopy);
        if (!run.earlierAside.empty()) notes.aside.push_back({plan.safetyCopy, run.earlierAside});
        if (run.oldText.any()) notes.converted.push_back({plan.backup, plan.oldTextCodePage});
        if (run.safetyCopyTrouble) run.notices.push_back({u"Upozornění", *run.safetyCopyTrouble});
        // What the probe found at the database's name just before the replace.
        const bool hadOne = !run.held.missing;
        const PreviousDatabase previous{run.previous,
                                        run.keepEarlier ? plan.safetyCopy : std::u16string(),
                                        run.earlierAside, hadOne};
        if (stopped()) {
            // The stop's notice says it all: where both databases are, and whether it is online.
            {
                const std::lock_guard lock(shared_);
                stops_.push_back({plan.database, hadOne ? StoppedAt::Replaced : StoppedAt::Made,
                                  run.previous, !run.online,
                                  plan.gfixUser, run.keepEarlier ? plan.safetyCopy : std::u16string(),
                                  run.earlierAside});
            }
            run.outcome = run.online ? Outcome::Restored : Outcome::Failed;
        } else if (!run.online) {
            run.fail(u"Chyba", leftOfflineLines(plan.database, previous, plan.gfixUser, plan.log,
                                                run.gfixTimedOut));
        } else {
            const bool indexesFailed = run.verdict == Verdict::GoodOffline;
            if (indexesFailed) {
                run.notices.push_back(
                    {u"Upozornění", onlineWithoutIndexesLines(plan.database, previous, plan.log)});
            }
            run.outcome = indexesFailed || run.safetyCopyTrouble ? Outcome::RestoredWithWarning
                                                                 : Outcome::Restored;
            if (plan.folderMode || run.outcome != Outcome::Restored) {
                // Told once for the folder, or beside the warning.
                const std::lock_guard lock(shared_);
                notes_.add(notes);
            } else {
                run.notices.push_back({u"V pořádku", successLines(notes)});
            }
        }
    }
    if (run.outcome == Outcome::RestoredWithWarning) warned_ = true;
    if (run.outcome != Outcome::Restored && run.outcome != Outcome::RestoredWithWarning) {
        allRestored_ = false;
    }
    return run.outcome;
}

}  // namespace restore
