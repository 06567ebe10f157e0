#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "platform/FirebirdTools.h"
#include "restore/Views.h"
#include "restore/plan/RestorePlan.h"
#include "restore/steps/Outcome.h"
#include "restore/steps/Step.h"
#include "restore/steps/StepContext.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

// The run: one backup file (jeden 1) or every backup of a folder (jeden 2), then the dialog is
// closed; or their verification. Runs on the UI thread; blocks while gfix runs.
//
// Each backup goes through its steps (steps/RestoreBackup.cpp, by plain calls): nothing is
// touched until the checks are done, gbak restores beside the database into a folder of this
// run's own, the restored file replaces the database in one step only when gbak's status, its
// words and the file agree, the database as it was is kept (the safety copy, the one before it
// under a dated name), and it is brought online. The database leaves its name only by being
// replaced with a good restore. Whatever a backup held is let go before any of its notices waits
// for the operator.
class RestorePipeline {
public:
    RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                    RestoreView& view);
    // For a verification, which asks the operator nothing.
    RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                    RunDisplay& display, JobRunner& runner);
    ~RestorePipeline();

    // BtnOKClick. Returns true when every backup that was taken up was restored (some perhaps
    // with a warning, told by warned()).
    bool run();
    // Verifies the backup or every backup of the folder (jeden 1 or 2) instead: each restored
    // with the installed gbak into a folder of this run's own in the system's temporary folder
    // (or the one the settings name), never near a database, checked (gbak's status and words,
    // the file, every index active, Firebird's own validation), reported and removed. Returns
    // true when every backup restores whole. The dialog is not closed.
    bool verify();
    const std::vector<VerifyReport>& reports() const { return reports_; }
    // Puts the newest kept database of `database` (the database file or its folder) back in its
    // place, as safely as a restore puts a restored one there; the database there is kept under
    // a dated name, so that the undo can be undone. Returns true when it was put back. The
    // dialog is closed.
    bool undo(const std::u16string& database);
    // Lets the kept database `kept` of `database` go at the operator's word. Returns true when it
    // was removed.
    bool forget(const std::u16string& database, const std::u16string& kept);
    // Whether the operator stopped the run.
    bool stopped() const { return job_.stopToken().requested(); }
    // Whether a backup was restored but something of it needs the operator's attention (indexes
    // not activated, the previous database not under its kept name).
    bool warned() const { return warned_; }

    using Step = restore::Step;
    // Hears each step as it ends (a test stops the run there).
    void setStepObserver(std::function<void(Step)> observer) { settings_.onStep = std::move(observer); }
    // How long gfix may run before it is ended.
    void setGfixTimeLimit(std::int64_t ms) { settings_.gfixLimitMs = ms; }
    void setToolAnswerLimit(std::int64_t ms) { settings_.toolAnswerMs = ms; }

private:
    BackupOutcome restoreOne(const std::u16string& workingFolder);
    void runFolder();
    // Firebird's tools (and the server's account, where a server is named), found once a run.
    const platform::FirebirdTools& toolsFor(const std::u16string& workingFolder);
    // The plan for the backup the state names now (finding the tools, once a run).
    RestorePlan planCurrent(const std::u16string& workingFolder);
    // One backup's steps, on any thread; what to tell stays in its outcome.
    BackupOutcome restorePlanned(const RestorePlan& plan, FolderProgress* folder = nullptr,
                                 size_t slot = 0, std::optional<FolderPlace> place = std::nullopt);
    // Tells one backup's end.
    void showEnded(const RestorePlan& plan, const BackupOutcome& outcome);
    // How many backups of the folder are restored at once: every core (a server: one), or as
    // the settings say; one where the tools are not there.
    size_t jobsFor(const std::vector<RestorePlan>& plans);
    // The folder's backups `jobs` at a time, each with every guarantee it has alone; told
    // together at the end.
    void runConcurrently(const std::vector<RestorePlan>& plans, size_t jobs);
    // The backups of the chosen folder, each with the folder the tools run in; empty (and told)
    // where the folder cannot be used.
    std::vector<std::u16string> folderBackups(std::u16string& folder);
    Ending verifyOne(const std::u16string& workingFolder);
    // What ends the run whatever went wrong: a notice, and the run counts as failed.
    void failWith(const std::u16string& caption, const Lines& lines);
    // Runs `work` as the window's or the console's one action: a notice for any unexpected error,
    // and the run counts as failed.
    void guarded(const std::function<void()>& work);
    // The plan for a kept database of `database`, its tools found in the working folder.
    RestorePlan planForKept(const std::u16string& database);
    void told(const BackupOutcome& outcome);

    app::RestoreState& state_;
    const app::Installation installation_;
    // What asks the operator (none for a verification), what shows the run, what runs gbak.
    OperatorChoices* const ask_;
    RunDisplay& show_;
    JobRunner& job_;
    // Found once, for the first backup of the run.
    std::optional<platform::FirebirdTools> tools_;
    RunShared shared_;
    StepSettings settings_;
    std::atomic<bool> allRestored_ = true;
    std::atomic<bool> warned_ = false;
    // The backups not restored because of a stop.
    std::vector<std::u16string> notRestored_;
    // A folder run's backups as they ended, counted.
    FolderCount folderCount_;
    // What each verified backup came to, in order.
    std::vector<VerifyReport> reports_;
};

}  // namespace restore
