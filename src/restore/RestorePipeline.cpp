#include "restore/RestorePipeline.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/plan/ConnectionString.h"
#include "restore/plan/SourceAnalysis.h"
#include "restore/progress/FolderProgress.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/KeptSteps.h"
#include "restore/steps/Steps.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/UndoTexts.h"
#include "restore/verify/VerifyBackup.h"

namespace restore {

RestorePipeline::RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                                 RestoreView& view)
    : state_(state), installation_(installation), ask_(&view), show_(view), job_(view) {}

RestorePipeline::RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                                 RunDisplay& display, JobRunner& runner)
    : state_(state), installation_(installation), ask_(nullptr), show_(display), job_(runner) {}

RestorePipeline::~RestorePipeline() = default;

void RestorePipeline::failWith(const std::u16string& caption, const Lines& lines) {
    allRestored_ = false;
    show_.showNotice(caption, lines);
}

void RestorePipeline::told(const BackupOutcome& outcome) {
    if (outcome.ending == Ending::RestoredWithWarning) warned_ = true;
    if (!outcome.restored()) allRestored_ = false;
}

void RestorePipeline::guarded(const std::function<void()>& work) {
    try {
        if (!installation_.settingsProblem.empty()) {
            // Working on guesses would put the database elsewhere, with other credentials.
            failWith(u"Chyba", settingsUnreadableLines(installation_.places.settingsFile,
                                                        installation_.settingsProblem));
            return;
        }
        work();
    } catch (const platform::OsError& error) {
        // The dialog has no way back to choosing: show why and close, rather than leave the
        // operator in a window whose every button is disabled.
        failWith(u"Chyba", notRestoredLines(error.lines()));
    } catch (const std::bad_alloc&) {
        failWith(u"Chyba", unexpectedErrorLines({}, true));
    } catch (const std::exception& error) {
        // Anything else (a window that could not be made) ends it the same way.
        failWith(u"Chyba", unexpectedErrorLines(platform::fromUtf8Lossy(error.what()), false));
    }
}

bool RestorePipeline::run() {
    show_.enterWorkingState();
    state_.cilsoub.clear();
    guarded([this] {
        if (state_.jeden == app::kOneFile) {
            if (restoreOne(platform::currentDirectory()).ending == Ending::Stopped) {
                notRestored_.insert(notRestored_.begin(), state_.ZdrojCestaSoubor);
            }
        } else if (state_.jeden == app::kFolder) {
            runFolder();
        }
        if (const RestoredNotes notes = shared_.notes(); !notes.empty()) {
            show_.showNotice(u"Upozornění", restoredNotesLines(notes));
        }
        if (stopped()) {
            show_.showNotice(u"Upozornění", stoppedLines(shared_.stops(), shared_.restoredBackups(),
                                                         notRestored_, state_.jeden == app::kFolder));
        } else if (state_.jeden == app::kFolder && folderCount_.backups > 0) {
            // Said once at the end, also where everything went well: the window would otherwise
            // vanish with nothing said.
            show_.folderEnded(folderCount_, state_.Adresar);
        }
    });
    show_.closeDialog();
    return allRestored_;
}

RestorePlan RestorePipeline::planForKept(const std::u16string& database) {
    const std::u16string working = platform::currentDirectory();
    return planKept(state_, installation_, working, toolsFor(working), database);
}

bool RestorePipeline::undo(const std::u16string& database) {
    show_.enterWorkingState();
    guarded([&] {
        BackupRun run(planForKept(databaseNamedBy(database)));
        StepContext context{run, job_, shared_, settings_};
        BackupOutcome outcome = undoDatabase(context);
        told(outcome);
        for (const Notice& notice : outcome.notices) show_.showNotice(notice.caption, notice.lines);
        if (stopped()) {
            const std::vector<KeptDatabase> kept = keptDatabases(run.plan.database);
            std::vector<std::u16string> names;
            for (const KeptDatabase& one : kept) names.push_back(one.path);
            show_.showNotice(u"Upozornění",
                             undoStoppedLines(run.plan.database, outcome.replaced,
                                              {run.previous, {}, run.databaseExisted, names,
                                               keptBytes(kept)}));
        }
    });
    show_.closeDialog();
    return allRestored_;
}

bool RestorePipeline::forget(const std::u16string& database, const std::u16string& kept) {
    guarded([&] {
        BackupRun run(planForKept(databaseNamedBy(database)));
        StepContext context{run, job_, shared_, settings_};
        const BackupOutcome outcome = forgetKept(context, kept);
        told(outcome);
        for (const Notice& notice : outcome.notices) show_.showNotice(notice.caption, notice.lines);
    });
    return allRestored_;
}

std::vector<std::u16string> RestorePipeline::folderBackups(std::u16string& folder) {
    // The tools run in the source folder, and a relative data root leads from there; the
    // backups are listed and named from the same absolute folder.
    folder = platform::absolutePath(state_.Adresar);
    const std::vector<std::u16string> entries = platform::listEntries(folder, u".gbk");
    if (entries.empty()) return {};
    if (const int error = platform::folderEntryError(folder)) {
        failWith(u"Chyba", workingFolderLines(folder, platform::reasonText(error)));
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
        state_.ZdrojCestaSoubor = platform::joinPath(folder, entry);
        RozeberZdroj(state_, state_.ZdrojCestaSoubor);
        plans.push_back(planCurrent(folder));
    }
    const size_t jobs = jobsFor(plans);
    if (jobs > 1) {
        runConcurrently(plans, jobs);
        return;
    }
    // One at a time, each shows the folder's progress: its place among the backups' bytes.
    std::vector<std::uint64_t> sizes;
    std::uint64_t all = 0;
    for (const RestorePlan& plan : plans) {
        sizes.push_back(platform::fileSize(plan.backup).value_or(0));
        all += sizes.back();
    }
    const std::int64_t began = steadyMs();
    std::uint64_t before = 0;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (stopped()) {
            allRestored_ = false;
            for (size_t j = i; j < plans.size(); ++j) notRestored_.push_back(plans[j].backup);
            break;
        }
        show_.repaintNow();
        std::optional<FolderPlace> place;
        if (plans.size() > 1) {
            place = FolderPlace{i, plans.size(), before, all - before - sizes[i], steadyMs() - began};
        }
        before += sizes[i];
        const BackupOutcome outcome = restorePlanned(plans[i], nullptr, 0, place);
        showEnded(plans[i], outcome);
        if (outcome.ending == Ending::Stopped) {
            // The stopped one first, then those never begun.
            for (size_t j = i; j < plans.size(); ++j) notRestored_.push_back(plans[j].backup);
            break;
        }
        if (outcome.ending == Ending::AbortAll) break;
    }
}

size_t RestorePipeline::jobsFor(const std::vector<RestorePlan>& plans) {
    // Several at once only where every one of them can run: the tools are there, and gbak runs.
    if (plans.size() < 2 || !tools_ || !tools_->complete()) return 1;
    const RestorePlan& first = plans.front();
    if (!shared_.gbakCheck([&] { return askGbak(first, job_, settings_.toolAnswerMs); }).runs) return 1;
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
    std::vector<BackupOutcome> outcomes(plans.size());
    for (BackupOutcome& outcome : outcomes) outcome.ending = Ending::Stopped;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        const auto worker = [&] {
            for (size_t task; (task = next++) < tasks.size();) {
                for (const size_t i : tasks[task]) {
                    if (stopped()) {
                        progress.end(i, false);
                        continue;
                    }
                    outcomes[i] = restorePlanned(plans[i], &progress, i);
                    progress.end(i, outcomes[i].restored());
                    job_.backupEnded({plans[i].backup, plans[i].database, outcomes[i].ending,
                                      outcomes[i].replaced});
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
        if (outcomes[i].ending == Ending::Stopped && !outcomes[i].replaced) {
            allRestored_ = false;
            notRestored_.push_back(plans[i].backup);
        }
        showEnded(plans[i], outcomes[i]);
    }
}

bool RestorePipeline::verify() {
    state_.cilsoub.clear();
    guarded([this] {
        if (state_.jeden == app::kOneFile) {
            verifyOne(platform::currentDirectory());
        } else if (state_.jeden == app::kFolder) {
            std::u16string folder;
            for (const std::u16string& entry : folderBackups(folder)) {
                state_.ZdrojCestaSoubor = platform::joinPath(folder, entry);
                RozeberZdroj(state_, state_.ZdrojCestaSoubor);
                const Ending ending = verifyOne(folder);
                // One bad backup does not stop the others; the operator's stop does.
                if (ending == Ending::Stopped || ending == Ending::AbortAll) break;
            }
        }
        if (!reports_.empty()) show_.verifiedAll(reports_, stopped());
    });
    return allRestored_ && !stopped();
}

Ending RestorePipeline::verifyOne(const std::u16string& workingFolder) {
    if (stopped()) {
        allRestored_ = false;
        return Ending::Stopped;
    }
    BackupRun run(planVerification(state_, installation_, workingFolder, toolsFor(workingFolder)));
    StepContext context{run, job_, shared_, settings_};
    VerifyReport report = verifyBackup(context);
    if (!report.whole) allRestored_ = false;
    show_.verified(report);
    reports_.push_back(std::move(report));
    return run.outcome.ending;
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
    RestorePlan plan = planRestore(state_, installation_, workingFolder, toolsFor(workingFolder),
                                   ask_ && ask_->safetyCopyWanted());
    if (ask_) plan.safetyCopyOff = ask_->safetyCopyOff();
    return plan;
}

BackupOutcome RestorePipeline::restoreOne(const std::u16string& workingFolder) {
    if (stopped()) {
        allRestored_ = false;
        BackupOutcome outcome;
        outcome.ending = Ending::Stopped;
        return outcome;
    }
    show_.repaintNow();
    if (!isBackupExtension(state_.pripona)) {
        failWith(u"Chyba", notABackupExtensionLines(state_.ZdrojCestaSoubor));
        return {};
    }
    const RestorePlan plan = planCurrent(workingFolder);
    const BackupOutcome outcome = restorePlanned(plan);
    showEnded(plan, outcome);
    return outcome;
}

BackupOutcome RestorePipeline::restorePlanned(const RestorePlan& plan, FolderProgress* folder,
                                              size_t slot, std::optional<FolderPlace> place) {
    BackupRun run(plan);
    run.folder = folder;
    run.slot = slot;
    run.folderPlace = place;
    StepContext context{run, job_, shared_, settings_};
    BackupOutcome outcome = restoreBackup(context);
    told(outcome);
    return outcome;
}

void RestorePipeline::showEnded(const RestorePlan& plan, const BackupOutcome& outcome) {
    if (plan.folderMode) {
        ++folderCount_.backups;
        if (outcome.restored()) ++folderCount_.restored;
        if (outcome.ending == Ending::RestoredWithWarning) ++folderCount_.withWarning;
    }
    // The database is the restored file: said so, whatever else its notices say.
    if (outcome.replaced) show_.restored(plan.backup, plan.database, outcome.restored());
    for (const Notice& notice : outcome.notices) {
        // Of a folder's several notices each says which backup it is about: a warning that
        // names only the database is headed by its backup (the failures name it already, the
        // locked-file notice keeps the design's lines).
        if (plan.folderMode && notice.caption == u"Upozornění" &&
            std::find(notice.lines.begin(), notice.lines.end(), plan.backup) == notice.lines.end()) {
            Lines headed{u"Soubor zálohy:", plan.backup};
            headed.insert(headed.end(), notice.lines.begin(), notice.lines.end());
            show_.showNotice(notice.caption, headed);
        } else {
            show_.showNotice(notice.caption, notice.lines);
        }
    }
}

}  // namespace restore
