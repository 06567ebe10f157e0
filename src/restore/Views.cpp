/*
 * Shows the end of a verification run as one notice, built from its reports.
 */
#include "restore/Views.h"

#include "restore/PipelineTexts.h"
#include "restore/Verification.h"

namespace restore {

void RunDisplay::verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) {
    showNotice(verifyCaption(reports, stopped), verifyNoticeLines(reports, stopped));
}

}  // namespace restore
