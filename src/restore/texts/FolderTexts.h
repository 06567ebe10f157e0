#pragma once

// What a run of several backups says at its end: what the restores did beside the restore, and
// where a stop found the databases.
#include <cstdint>
#include <string>
#include <vector>

#include "restore/texts/Notice.h"
#include "restore/texts/OutcomeTexts.h"

namespace restore {

// Where a stop found the database it was restoring.
struct StoppedAt {
    // Made: restored where no database was before.
    enum At { Unchanged, NotMade, Replaced, Made };
    std::u16string database;  // empty: none was being restored
    At at = Unchanged;
    std::u16string previous;  // Replaced: where the database as it was is; empty: nowhere
    bool offline = false;     // Replaced: gfix did not bring it online
    std::u16string gfixUser;
    // Replaced: where the earlier safety copy went under a name of its own.
    std::u16string earlierAside;
    // Replaced: the database's kept databases now, their names newest first, and their size.
    std::vector<std::u16string> kept = {};
    std::uint64_t keptBytes = 0;
};

// What a folder run did with its backups, counted at its end.
struct FolderCount {
    std::size_t backups = 0;
    std::size_t restored = 0;     // in place and online (with a warning too)
    std::size_t withWarning = 0;  // of those, with something for the operator to do
    std::size_t notRestored() const { return backups - restored; }
};
// "Obnoveno záloh: 3 z 5, nepodařilo se: 2." (", s upozorněním: 1" where some were).
std::u16string folderCountLine(const FolderCount& count);
// The folder's closing notice: the count and the folder, and where some were not restored, that
// their notices said why.
Lines folderEndedLines(const FolderCount& count, const std::u16string& folder);
// Its caption: good news only where every backup was restored without a warning.
std::u16string folderEndedCaption(const FolderCount& count);

// The operator stopped the restore: where the database is, truthfully; in folder mode the
// backups restored before and those not restored, and what starting the folder again does.
Lines stoppedLines(const std::vector<StoppedAt>& stops, const std::vector<std::u16string>& restored,
                   const std::vector<std::u16string>& notRestored, bool folderMode);

inline Lines stoppedLines(const StoppedAt& stop, const std::vector<std::u16string>& restored,
                          const std::vector<std::u16string>& notRestored, bool folderMode) {
    return stoppedLines(std::vector<StoppedAt>{stop}, restored, notRestored, folderMode);
}

}  // namespace restore
