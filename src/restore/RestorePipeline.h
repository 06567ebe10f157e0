#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/RestoreState.h"
#include "restore/RestoreJob.h"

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
    // An error that ends the pipeline early.
    virtual void showError(const std::u16string& text) = 0;
    // A backup restored, for whoever keeps a log (folder mode shows no notice for it).
    virtual void restored(const std::u16string& source, const std::u16string& database) {
        (void)source;
        (void)database;
    }
    virtual void closeDialog() = 0;
};

// The nine lines of the notice for a database that is open: which file, why, and how to
// restart the Firebird service on this system.
std::vector<std::u16string> lockedFileLines(const std::u16string& path);

// The restore: one backup file (jeden 1) or every backup of a folder (jeden 2), then the
// dialog is closed. Runs on the UI thread; blocks while the delete command and gfix run.
class RestorePipeline {
public:
    RestorePipeline(app::RestoreState& state, RestoreView& view);

    // BtnOKClick. Returns true when every backup that was taken up was restored.
    bool run();

    // How one backup ended.
    enum class Outcome { Skipped, Restored, Failed, AbortAll };

private:
    Outcome restoreOne();
    void runFolder();
    // Shows the notice and counts the backup as not restored.
    Outcome fail(const std::u16string& caption, const std::vector<std::u16string>& lines,
                 Outcome outcome = Outcome::Failed);

    app::RestoreState& state_;
    RestoreView& view_;
    bool allRestored_ = true;
    // Databases this run has restored, with the backup each came from.
    std::vector<std::pair<std::u16string, std::u16string>> restoredDatabases_;
};

}  // namespace restore
