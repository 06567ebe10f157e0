#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/StopToken.h"
#include "cli/ProgressLine.h"
#include "restore/RestorePipeline.h"

namespace cli {

// The restore's own words for what a view is given.
using restore::FolderProgress;
using restore::RestoreJobInput;
using restore::RestoreJobOutcome;
using restore::RestoreView;
using restore::VerifyReport;

// The pipeline's view without a window (`obnova --batch`): every notice becomes lines on
// standard error, its caption first; each restored backup a line "Obnoveno: …". On a terminal
// one line, rewritten in place, follows a restore while gbak runs (ProgressLine).
class ConsoleView : public RestoreView {
public:
    ConsoleView(std::ostream& err, bool safetyCopy, bool progressLine);

    void enterWorkingState() override {}
    void repaintNow() override {}
    bool safetyCopyWanted() const override { return safetyCopy_; }
    RestoreJobOutcome runProgress(const RestoreJobInput& input) override;
    void showNotice(const std::u16string& caption,
                    const std::vector<std::u16string>& lines) override;
    void restored(const std::u16string& source, const std::u16string& database,
                  bool usable) override;
    // A verification: each backup's report as it ends (in a folder run one line, and why where it
    // is not whole), then the summary.
    void verified(const VerifyReport& report) override;
    void verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) override;
    // A folder's end: one line that counts what happened ("Obnoveno záloh: 3 z 5, …").
    void folderEnded(const restore::FolderCount& count, const std::u16string& folder) override;
    void setFolder(bool folder) { folder_ = folder; }
    // Lines as they are, one a line (what the program prints of itself, the history).
    void printLines(const std::vector<std::u16string>& lines);
    // Several backups at once: one progress line for the folder, each backup's end at once.
    void runFolder(FolderProgress& progress, const std::function<void()>& work) override;
    void backupEnded(const BackupEnd& end) override;
    void closeDialog() override {}
    std::u16string safetyCopyOff() const override {
        return u"spustit obnovu s přepínačem --no-safety-copy";
    }
    // Given from the thread that takes the console's stop requests.
    platform::StopToken& stopToken() override { return stop_; }

private:
public:
    // A notice as the console prints it, its lines broken between words to fit `columns`
    // (0: as they are).
    static std::u16string noticeText(const std::u16string& caption,
                                     const std::vector<std::u16string>& lines,
                                     std::size_t columns);

private:
    // Each line on a line of its own, indented, after a line break.
    static std::u16string indentedLines(const std::vector<std::u16string>& lines,
                                        std::size_t columns);
    static std::u16string restoredLine(const std::u16string& source, const std::u16string& database,
                                       bool usable);

    std::ostream& err_;
    bool safetyCopy_;
    bool progressLine_;
    bool folder_ = false;
    // The terminal's width where the notices go to one, else 0.
    std::size_t columns_ = 0;
    platform::StopToken stop_;
    // While a folder runs: its progress line, through which the backups' ends are printed; and
    // the backups whose "Obnoveno:" is said already.
    std::mutex mutex_;
    ProgressLine* folderLine_ = nullptr;
    std::vector<std::u16string> toldRestored_;
};

}  // namespace cli
