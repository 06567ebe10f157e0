#pragma once

#include <cstdint>
#include <functional>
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
    // How the operator asks for a restore without a safety copy, in a notice's words.
    virtual std::u16string safetyCopyOff() const {
        return u"vypněte volbu „Před obnovou zálohovat stávající databázi“";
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

    // The moments after gbak at which a stop is looked for: it costs nothing up to the replace;
    // after it, the step in hand finishes and the notice says where the databases are. An
    // observer hears each moment as it comes (a test stops the run there).
    enum class Step { GbakEnded, DatabaseHeld, SafetyCopyTaken, Replaced, GfixAbout };
    void setStepObserver(std::function<void(Step)> observer) { onStep_ = std::move(observer); }
    // How long gfix may run before it is ended.
    void setGfixTimeLimit(std::int64_t ms) { gfixLimitMs_ = ms; }
    static constexpr std::int64_t kGfixLimitMs = 5 * 60 * 1000;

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
    // Whether a run of this tool that still runs works on the database's folder.
    bool anotherRunRestores(const RestorePlan& plan) const;
    Outcome restoreBesideAndReplace(const RestorePlan& plan, Prepared& prepared);
    // A stop before the replace: what this backup made goes, the database is as it was.
    Outcome stoppedBeforeReplace(const RestorePlan& plan, const Prepared& prepared);
    // Tells the observer of the step, and whether the run is stopped.
    bool atStep(Step step);
    // gbak through the server's service manager where a server is named (falling back to the
    // plain form, said in ob.log, when the service manager cannot be reached), else gbak itself.
    RestoreJobOutcome runGbak(const RestorePlan& plan, const BesidePlaces& beside);
    RestoreJobOutcome runGbakOnce(const RestorePlan& plan, const BesidePlaces& beside,
                                  bool throughService, const std::string& logNote);
    // ob.BAT: the command with its password masked, and the file it reads on standard input.
    void record(const RestorePlan& plan, const platform::Command& gbak,
                std::u16string_view maskedSwitch, const std::u16string& input);
    platform::RunResult runGfix(const RestorePlan& plan);
    // `safetyCopyTrouble`: the notice to give instead of "V pořádku" when the previous database
    // could not take the safety copy's name.
    Outcome bringOnline(const RestorePlan& plan, int gbakStatus,
                        const std::optional<std::vector<std::u16string>>& safetyCopyTrouble,
                        bool keptEarlierSafetyCopy);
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
    // Where the stop found the database it was restoring; the backups not restored because of
    // it.
    StoppedAt stop_;
    std::vector<std::u16string> notRestored_;
    // Safety copies kept from before an earlier restore of the same backup (folder mode: told
    // once, at the end).
    std::vector<std::u16string> keptSafetyCopies_;
    std::function<void(Step)> onStep_;
    std::int64_t gfixLimitMs_ = kGfixLimitMs;
    // Databases this run has restored, with the backup each came from.
    std::vector<std::pair<std::u16string, std::u16string>> restoredDatabases_;
};

}  // namespace restore
