#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/StopToken.h"
#include "restore/steps/JobRunner.h"
#include "restore/steps/RestoreJob.h"

namespace restore {

struct VerifyReport;
struct FolderCount;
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
    // A backup whose database is now the restored file, for whoever keeps a log (folder mode
    // shows no notice for it); `usable`: online too (else its notice says why not).
    virtual void restored(const std::u16string& source, const std::u16string& database,
                          bool usable) {
        (void)source;
        (void)database;
        (void)usable;
    }
    // A backup verified, as its verification ends; and all of them once the run has ended (by
    // default one notice with each backup's report, or a folder's lines and their summary).
    virtual void verified(const VerifyReport& report) { (void)report; }
    virtual void verifiedAll(const std::vector<VerifyReport>& reports, bool stopped);
    // A folder run has ended (not stopped): what it did, counted (by default one closing notice,
    // after the notices of the backups that were not restored).
    virtual void folderEnded(const FolderCount& count, const std::u16string& folder);
    virtual void closeDialog() {}
};

// All three, as the restore dialog and the console are.
class RestoreView : public OperatorChoices, public RunDisplay, public JobRunner {};

}  // namespace restore
