#pragma once

// What an undo says: a kept database put back in the database's place, or why it was not, and
// where every database is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restore/texts/Notice.h"
#include "restore/texts/OutcomeTexts.h"

namespace restore {

// The question before an undo: what comes back (the kept file, when it was last written) and
// what becomes of the database there now.
Lines undoQuestionLines(const std::u16string& database, const std::u16string& kept,
                        std::optional<std::int64_t> keptWritten);

// A refusal a restore would give (the database open, its lock, its folder), said of an undo: the
// restore's "Obnova neproběhla" becomes that the previous database did not come back.
Lines undoRefusedLines(Lines restoreWords);

// "Chyba": the database has no kept database to put back.
Lines nothingKeptLines(const std::u16string& database);
// "Chyba": the kept database is no Firebird database (its header says otherwise).
Lines keptNotADatabaseLines(const std::u16string& database, const std::u16string& kept,
                            const std::u16string& why);
// "Chyba": the database or the kept one was opened or cannot be looked at: nothing changed.
Lines undoOpenedLines(const std::u16string& database, const std::u16string& kept);
Lines undoNotCheckedLines(const std::u16string& database, const std::u16string& why,
                          const std::u16string& kept);
Lines keptOpenLines(const std::u16string& database, const std::u16string& kept);
Lines keptNotCheckedLines(const std::u16string& database, const std::u16string& kept,
                          const std::u16string& why);
// "CHYBA": the database as it is could not be given a second name, the lock was lost, or the
// rename was refused: nothing changed.
Lines undoKeepFailedLines(const std::u16string& database, const std::u16string& why,
                          const std::u16string& kept);
Lines undoLockLostLines(const std::u16string& database, const std::u16string& lockFile,
                        const std::u16string& kept);
Lines undoReplaceFailedLines(const std::u16string& database, const std::u16string& why,
                             const std::u16string& kept);
// "Chyba": put back, but shut down, and gfix did not bring it online.
Lines undoLeftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                           const std::u16string& gfixUser, bool gfixTimedOut);
// "V pořádku": put back; where the database that stood there is kept.
Lines undoneLines(const std::u16string& database, const std::u16string& kept,
                  std::optional<std::int64_t> keptWritten, const PreviousDatabase& previous);

// A kept database the operator let go: which, and what stays kept.
Lines forgottenLines(const std::u16string& kept, const std::vector<std::u16string>& left,
                     std::uint64_t leftBytes);
// "Chyba": the file named is no kept database of this database; it is open; it could not be
// removed. Nothing was removed.
Lines notAKeptLines(const std::u16string& database, const std::u16string& file);
Lines keptInUseLines(const std::u16string& kept);
Lines keptNotForgottenLines(const std::u16string& kept, const std::u16string& why);

// Kept databases the settings' [UCHOVAT] let go after a restore; one that stayed (open, or not
// removable: `why` empty for open); a setting that holds no number the program takes.
Lines releasedLines(std::int32_t limit, const std::vector<std::u16string>& released);
Lines releaseFailedLines(const std::u16string& kept, const std::u16string& why);
Lines keepLimitUnreadableLines(const std::u16string& settingsFile);

// The operator stopped an undo: before the rename nothing changed; after it, where everything is.
Lines undoStoppedLines(const std::u16string& database, bool replaced,
                       const PreviousDatabase& previous);

}  // namespace restore
