/*
 * Reduces the signs of one restore to a single verdict through early returns, so the first sign
 * that fails names the outcome; exit status, words and header are compared with one another only
 * once a database header has been read.
 */
#include "restore/verdict/RestoreVerdict.h"

namespace restore {

Verdict judgeRestore(const RestoreSigns& signs) {
    if (!signs.started || (signs.exitCode != 0 && signs.exitCode != kGbakRestoredOffline)) {
        return Verdict::GbakFailed;
    }
    if (signs.damaged) return Verdict::Damaged;
    if (signs.words == GbakEnd::Failed) return Verdict::WordsSayFailed;
    if (signs.words == GbakEnd::Unsaid) return Verdict::WordsUnsaid;
    if (!signs.fileThere) return Verdict::NoDatabase;
    // With headerError at zero nothing stopped the reading, so a missing header means no database
    // came back.
    if (!signs.header) return signs.headerError != 0 ? Verdict::Unreadable : Verdict::NoDatabase;
    if (signs.exitCode == 0) {
        return signs.words == GbakEnd::Finished && signs.header->online ? Verdict::Good
                                                                         : Verdict::Disagree;
    }
    // Left offline: the header may since say either; gfix is judged by the header after it.
    return signs.words == GbakEnd::FinishedOffline ? Verdict::GoodOffline : Verdict::Disagree;
}

}  // namespace restore
