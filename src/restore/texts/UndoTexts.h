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

}  // namespace restore
