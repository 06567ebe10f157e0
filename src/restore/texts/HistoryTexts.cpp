/*
 * Renders the journal of a database as Czech text: the full history, a single entry, and a short
 * note on the last restore or undo. historyLines calls historyEntryLines for each entry, which
 * joins the heading from whatText with the result from outcomeText and adds the details that the
 * entry's kind and filled fields allow. outcomeText matches the journal's words exactly, so a new
 * outcome needs a branch there or falls into a general failure sentence. The journal must come
 * oldest first, since it is read backwards.
 */
#include "restore/texts/HistoryTexts.h"

#include "platform/Paths.h"
#include "restore/progress/RestoreProgress.h"
#include "restore/texts/TextParts.h"

namespace restore {

using namespace text_parts;

namespace {

std::u16string fileOf(const std::u16string& path) { return std::u16string(platform::lastName(path)); }

// The kinds are listed without a default, so a compiler that checks switches can point out a new
// JournalKind; a value outside them gives an empty text.
std::u16string whatText(const JournalEntry& entry) {
    switch (entry.kind) {
        case JournalKind::Restore:
            return u"obnova ze zálohy " + entry.backup;
        case JournalKind::Undo:
            return u"vrácení předchozí databáze";
        case JournalKind::Forget:
            return u"smazání uchované databáze";
        case JournalKind::Released:
            return u"smazání starší uchované databáze podle nastavení";
        case JournalKind::Verification:
            return u"ověření zálohy " + entry.backup;
    }
    return {};
}

// The order of the tests matters. Verifications come first and return in any case, since they have
// outcome words of their own, and an unknown one is told as a backup that cannot be restored
// without errors. Deletions come next and do not look at the outcome. What remains are restores
// and undos, where an unmatched outcome ends in the failure sentence.
std::u16string outcomeText(const JournalEntry& entry) {
    if (entry.kind == JournalKind::Verification) {
        if (entry.outcome == "whole") return u"Záloha je v pořádku, lze ji obnovit.";
        if (entry.outcome == "restorable") {
            return u"Zálohu lze obnovit, ale její indexy je třeba opravit.";
        }
        if (entry.outcome == "stopped") return u"Ověření bylo přerušeno.";
        if (entry.outcome == "not-verified") return u"Záloha nebyla ověřena.";
        return u"Zálohu nelze obnovit bez chyb.";
    }
    if (entry.kind == JournalKind::Forget || entry.kind == JournalKind::Released) {
        return u"Smazán soubor " + entry.file + u".";
    }
    if (entry.outcome == "restored") {
        return entry.kind == JournalKind::Undo ? u"Předchozí databáze byla vrácena." : u"Obnova se podařila.";
    }
    if (entry.outcome == "restored-warning") return u"Obnova se podařila, s upozorněním.";
    if (entry.outcome == "restored-offline") return u"Databáze je na místě, ale zůstala nepřístupná.";
    if (entry.outcome == "stopped") return u"Přerušeno; databáze zůstala beze změny.";
    // Looks at `reason`, not `outcome`, and stands after the successes and the stop, so the damage
    // is told only when none of those matched.
    if (entry.reason == "backup-damaged") {
        return u"Záloha je poškozená a neobnovila se celá; databáze zůstala beze změny.";
    }
    return entry.kind == JournalKind::Undo ? u"Předchozí databáze se nevrátila; databáze zůstala beze změny."
                                           : u"Obnova se nepodařila; databáze zůstala beze změny.";
}

}  // namespace

// `file` changes its meaning with the kind: for an undo it is the kept database that was put back,
// for a restore the description of what came back, and for a deletion the deleted file, which
// outcomeText has already named.
Lines historyEntryLines(const JournalEntry& entry) {
    std::u16string head = dateTimeText(entry.at) + u" · " + whatText(entry);
    if (!entry.account.empty()) head += u" · uživatel " + entry.account;
    Lines lines{head, u"  " + outcomeText(entry)};
    if (entry.kind == JournalKind::Undo && !entry.file.empty()) {
        lines.push_back(u"  Vrácena databáze uchovaná v souboru " + fileOf(entry.file) + u".");
    }
    if (entry.kind == JournalKind::Restore && !entry.file.empty()) {
        lines.push_back(u"  Co se ze zálohy obnovilo, je uloženo v souboru:");
        lines.push_back(u"  " + entry.file);
    }
    // rfind with position 0 can match only at the start, so this is a prefix test: "restored",
    // "restored-warning" and "restored-offline" pass, "stopped" does not. A run that left the
    // database unchanged has no previous one to speak of.
    if ((entry.kind == JournalKind::Restore || entry.kind == JournalKind::Undo) &&
        (entry.outcome.rfind("restored", 0) == 0)) {
        lines.push_back(entry.previous.empty()
                            ? u"  Předchozí databáze se neuchovala."
                            : u"  Předchozí databáze je v souboru " + fileOf(entry.previous) + u".");
    }
    if (entry.backupStamp && (entry.kind == JournalKind::Restore ||
                              entry.kind == JournalKind::Verification)) {
        lines.push_back(u"  Záloha: " + sizeText(entry.backupStamp->size) + u".");
    }
    // The three phases are preferred to the single total. `elapsedMs` is the fallback, and when it
    // is zero no duration is printed.
    if (entry.times) {
        lines.push_back(u"  Trvalo: data " + durationText(entry.times->dataMs) + u", indexy " +
                        durationText(entry.times->indexMs) + u", dokončení " +
                        durationText(entry.times->finishMs) + u".");
    } else if (entry.elapsedMs > 0) {
        lines.push_back(u"  Trvalo " + durationText(entry.elapsedMs) + u".");
    }
    return lines;
}

// An empty journal gets one sentence under the heading. Otherwise an empty line precedes each
// entry, which also sets the newest apart from the database's path.
Lines historyLines(const std::u16string& database, const std::vector<JournalEntry>& journal) {
    Lines lines{u"Historie databáze (nejnovější první):", u"  " + database};
    if (journal.empty()) {
        lines.push_back(u"Program o této databázi zatím nic nezaznamenal.");
        return lines;
    }
    for (auto entry = journal.rbegin(); entry != journal.rend(); ++entry) {
        lines.push_back(u"");
        // Held in a variable because insert needs both iterators from the same vector; two calls
        // would give two different ones.
        const Lines more = historyEntryLines(*entry);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

// Either opening gets the same ending about the previous database. Files are named without their
// folders to keep the note short; with no restore or undo in the journal it is empty.
std::u16string lastRestoreNote(const std::vector<JournalEntry>& journal) {
    const auto last = lastRestoreOrUndo(journal);
    if (!last) return {};
    std::u16string note = last->kind == JournalKind::Undo
                              ? u"Naposledy vrácena předchozí databáze " + dateText(last->at)
                              : u"Naposledy obnoveno " + dateText(last->at) + u" ze zálohy " +
                                    fileOf(last->backup);
    note += last->previous.empty()
                ? u"; předchozí databáze se neuchovala"
                : u"; předchozí databáze je v souboru " + fileOf(last->previous);
    return note;
}

}  // namespace restore
