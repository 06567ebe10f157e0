#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/StopToken.h"
#include "restore/steps/RestoreJob.h"

namespace restore {

struct VerifyReport;
class FolderProgress;

// What a restore asks of the operator: the choices made before it began.
class OperatorChoices {
public:
    virtual ~OperatorChoices() = default;
    virtual bool safetyCopyWanted() const = 0;
    // How the operator asks for a restore without a safety copy, in a notice's words (an
    // infinitive: "vypnout volbu …").
    virtual std::u16string safetyCopyOff() const {
        return u"vypnout volbu „Před obnovou zálohovat stávající databázi“";
    }
};

// What shows the operator how a run goes: its state, its notices, what it restored or verified.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    // Hides the choosing controls, shows "Obnovuji", repaints at once, disables both buttons.
    virtual void enterWorkingState() {}
    virtual void repaintNow() {}
    // A notice: centred over the dialog, one OK button.
    virtual void showNotice(const std::u16string& caption,
                            const std::vector<std::u16string>& lines) = 0;
    // A backup restored, for whoever keeps a log (folder mode shows no notice for it).
    virtual void restored(const std::u16string& source, const std::u16string& database) {
        (void)source;
        (void)database;
    }
    // A backup verified, as its verification ends; and all of them once the run has ended (by
    // default one notice with each backup's report, or a folder's lines and their summary).
    virtual void verified(const VerifyReport& report) { (void)report; }
    virtual void verifiedAll(const std::vector<VerifyReport>& reports, bool stopped);
    virtual void closeDialog() {}
};

// What runs gbak while its progress shows, and stops it on the operator's word.
class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Runs the job (the window: on its worker, the progress window shown modally); returns when
    // it has ended.
    virtual RestoreJobOutcome runProgress(const RestoreJobInput& input) = 0;
    // The run's stop, which the view gives on the operator's word (Přerušit, Ctrl+C, a signal):
    // no further backup is begun, and a restored one not yet put in place is not put there.
    virtual platform::StopToken& stopToken() = 0;
    // Several backups at once (a folder): shows the folder's progress while `work` runs, on a
    // thread of the runner's choosing, and returns when it has ended. By default it runs here.
    virtual void runFolder(FolderProgress& progress, const std::function<void()>& work) {
        (void)progress;
        work();
    }
    // One backup of such a folder has ended, told at once on the thread that restored it; its
    // notices are told with the others when the folder has ended.
    struct BackupEnd {
        std::u16string backup;
        std::u16string database;
        bool restored = false;
    };
    virtual void backupEnded(const BackupEnd& end) { (void)end; }
};

// All three, as the restore dialog and the console are.
class RestoreView : public OperatorChoices, public RunDisplay, public JobRunner {};

}  // namespace restore
