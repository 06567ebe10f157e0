/*
 * The default endings of a run build a caption and lines from its results and pass both to the
 * virtual showNotice, so a view that implements only showNotice still reports them.
 */
#include "restore/Views.h"

#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

void RunDisplay::folderEnded(const FolderCount& count, const std::u16string& folder) {
    showNotice(folderEndedCaption(count), folderEndedLines(count, folder));
}

void RunDisplay::verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) {
    showNotice(verifyCaption(reports, stopped), verifyNoticeLines(reports, stopped));
}

}  // namespace restore
