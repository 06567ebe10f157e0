#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/StopToken.h"
#include "restore/RestorePipeline.h"

namespace restore {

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
    void restored(const std::u16string& source, const std::u16string& database) override;
    // A verification: each backup's report as it ends (in a folder run one line, and why where it
    // is not whole), then the summary.
    void verified(const VerifyReport& report) override;
    void verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) override;
    void setFolder(bool folder) { folder_ = folder; }
    void closeDialog() override {}
    std::u16string safetyCopyOff() const override {
        return u"spusťte obnovu s přepínačem --no-safety-copy";
    }
    // Given from the thread that takes the console's stop requests.
    platform::StopToken& stopToken() override { return stop_; }

private:
    std::ostream& err_;
    bool safetyCopy_;
    bool progressLine_;
    bool folder_ = false;
    platform::StopToken stop_;
};

}  // namespace restore
