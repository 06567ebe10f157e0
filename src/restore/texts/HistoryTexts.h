#pragma once

// What the journal of a database says, in the operator's words: the whole of it newest first
// (obnova --history), and its last restore or undo under the dialog's target.
#include <optional>
#include <string>
#include <vector>

#include "restore/records/Journal.h"
#include "restore/texts/Notice.h"

namespace restore {

// "Historie databáze:", the database, then each entry newest first, its when, what and who on
// one line and what came of it below; where there is none, that there is none.
Lines historyLines(const std::u16string& database, const std::vector<JournalEntry>& journal);
// One entry: "2. 1. 2027 v 3:15 · obnova ze zálohy Firma.gbk · uživatel petr", then its lines.
Lines historyEntryLines(const JournalEntry& entry);

// Under the dialog's target: "Naposledy obnoveno 2. 1. 2027 ze zálohy Firma.gbk; předchozí
// databáze je v souboru zaltalux.gdb"; empty where the journal holds neither.
std::u16string lastRestoreNote(const std::vector<JournalEntry>& journal);

}  // namespace restore
