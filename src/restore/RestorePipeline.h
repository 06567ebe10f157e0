#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "platform/StopToken.h"
#include "platform/FirebirdTools.h"
#include "restore/BackupFile.h"
#include "restore/PipelineTexts.h"
#include "restore/RestoreJob.h"
#include "restore/RestorePlan.h"

namespace restore {

// What the pipeline needs of the restore dialog.
class RestoreView {
public:
    virtual ~RestoreView() = default;
    // Hides the choosing controls, shows "Obnovuji", repaints at once, disables both buttons.
    virtual void enterWorkingState() = 0;
    virtual void repaintNow() = 0;
    virtual bool safetyCopyWanted() const = 0;
    // Shows the progress window modally while its worker runs the job; returns when it closed.
    virtual RestoreJobOutcome runProgress(const RestoreJobInput& input) = 0;
    // A notice: warning icon, centred over the dialog, one OK button.
    virtual void showNotice(const std::u16string& caption,
                            const std::vector<std::u16string>& lines) = 0;
    // A backup restored, for whoever keeps a log (folder mode shows no notice for it).
    virtual void restored(const std::u16string& source, const std::u16string& database) {
        (void)source;
        (void)database;
    }
    virtual void closeDialog() = 0;
    // The run's stop, which the view gives on the operator's word (Přerušit, Ctrl+C, a signal):
    // no further backup is begun, and a restored one not yet put in place is not put there.
    virtual platform::StopToken& stopToken() = 0;
};

// The restore: one backup file (jeden 1) or every backup of a folder (jeden 2), then the
// dialog is closed. Runs on the UI thread; blocks while gfix runs.
//
// For each backup: check everything before anything is touched (and take the database's lock),
// restore beside the database into a folder of this run's own, replace the database with the
// restored file in one step (a hard link keeping the previous one as the safety copy), bring it
// online. The database leaves its name only by being replaced with a good restore.
class RestorePipeline {
public:
    RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                    RestoreView& view);

    // BtnOKClick. Returns true when every backup that was taken up was restored.
    bool run();
    // Whether the operator stopped the run.
    bool stopped() const { return view_.stopToken().requested(); }

    // How one backup ended.
    enum class Outcome { Restored, Failed, AbortAll, Stopped };

private:
    struct Refusal;
    struct Prepared;
    // What gbak said of itself when asked (gbak -z), once a run.
    struct GbakCheck {
        bool runs = false;
        std::optional<GbakVersion> version;
        Lines why;  // why it does not run
    };
    GbakCheck checkGbak(const RestorePlan& plan);

    Outcome restoreOne(const std::u16string& workingFolder);
    void runFolder();
    // Checks that change nothing: the backup, its name, gbak and gfix.
    std::optional<Refusal> refusalBeforeTouching(const RestorePlan& plan);
    // Makes the database folder and the state folder, takes the database's lock (its file is
    // made beside the database), finishes what interrupted runs left (removing their working
    // folders), and checks the database's name and that nobody has it open.
    std::optional<Refusal> prepareDatabaseFolder(const RestorePlan& plan, Prepared& prepared);
    void finishInterruptedRuns(const RestorePlan& plan);
    Outcome restoreBesideAndReplace(const RestorePlan& plan, Prepared& prepared);
    // gbak through the server's service manager where a server is named (falling back to the
    // plain form, said in ob.log, when the service manager cannot be reached), else gbak itself.
    RestoreJobOutcome runGbak(const RestorePlan& plan, const BesidePlaces& beside);
    // ob.BAT: the command with its password masked, and the file it reads on standard input.
    void record(const RestorePlan& plan, const platform::Command& gbak,
                std::u16string_view maskedSwitch, const std::u16string& input);
    platform::RunResult runGfix(const RestorePlan& plan);
    // `safetyCopyTrouble`: the notice to give instead of "V pořádku" when the previous database
    // could not take the safety copy's name.
    Outcome bringOnline(const RestorePlan& plan, int gbakStatus,
                        const std::optional<std::vector<std::u16string>>& safetyCopyTrouble);
    // Shows the notice and counts the backup as not restored.
    Outcome fail(const std::u16string& caption, const std::vector<std::u16string>& lines,
                 Outcome outcome = Outcome::Failed);
    Outcome fail(const Refusal& refusal);

    app::RestoreState& state_;
    const app::Installation installation_;
    RestoreView& view_;
    // Found once, for the first backup of the run, and asked once.
    std::optional<platform::FirebirdTools> tools_;
    std::optional<GbakCheck> gbak_;
    bool allRestored_ = true;
    // The database whose restore was stopped; the backups not restored because of the stop.
    std::u16string stoppedDatabase_;
    bool stoppedDatabaseExisted_ = false;
    std::vector<std::u16string> notRestored_;
    // Databases this run has restored, with the backup each came from.
    std::vector<std::pair<std::u16string, std::u16string>> restoredDatabases_;
};

}  // namespace restore
